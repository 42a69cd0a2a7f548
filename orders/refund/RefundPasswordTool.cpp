// tovan-refund-password FOLDER: reads the refund password from the first line of standard
// input and writes the program folder's TKMM.KVX in the protected form the settings page
// writes, for the user who runs it. The demo and the end-to-end runs set their refund password
// with it; at a till the settings page sets it.
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#include "platform/ProgramFolder.h"
#include "platform/SecretStore.h"
#include "session/LocalFiles.h"

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: tovan-refund-password FOLDER < password\n";
        return 2;
    }
    const QString password = QTextStream(stdin).readLine();
    if (password.isEmpty()) {
        err << "no password on standard input\n";
        return 2;
    }
    const QString stored = tovan::platform::SecretStore().Protect(password);
    if (stored.isEmpty()) {
        err << "the secret key could not be made; nothing written\n";
        return 1;
    }
    const tovan::ProgramFolder folder(QString::fromLocal8Bit(argv[1]));
    if (!tovan::WriteLines(folder.FilePath(QStringLiteral("TKMM.KVX")), {stored})) {
        err << "TKMM.KVX could not be written in " << folder.Path() << "\n";
        return 1;
    }
    return 0;
}
