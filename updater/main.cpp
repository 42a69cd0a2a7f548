#include <QApplication>

#include "platform/ProgramFolder.h"
#include "updater/UpgraderStart.h"

// Started by the terminal without arguments (and hidden); any arguments are passed over.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Upgrader"));
    tovan::updater::UpgraderStart start(tovan::ProgramFolder::Current().Path());
    if (start.Run() == tovan::updater::StartEnd::ManualWindow)
        return QApplication::exec();
    return 0;
}
