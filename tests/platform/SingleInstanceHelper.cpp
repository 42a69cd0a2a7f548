// A second real process for the single-instance tests: registers under the name given as its
// argument, says "ready" and ends as soon as another process asks it to close. With "--ask NAME"
// it asks the instance under NAME to close instead and ends with 0 when one answered.
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    if (QByteArray(argv[1]) == "--ask")
        return argc > 2 && tovan::platform::SingleInstance::askRunningToClose(QString::fromLocal8Bit(argv[2]), 5000) ? 0 : 1;
    tovan::platform::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (!instance.listen())
        return 3;
    QObject::connect(&instance, &tovan::platform::SingleInstance::closeRequested, &app, [] {
        QCoreApplication::exit(0);
    });
    QTextStream(stdout) << "ready" << Qt::endl;
    return app.exec();
}
