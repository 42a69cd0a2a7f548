#include "session/ProgramRestart.h"

#include "platform/ProcessStart.h"
#include "session/tF_dialogbox.h"

#include <QApplication>
#include <QFile>

namespace tovan {

void RestartAfterSaving(const QString &program, const ProgramFolder &folder) {
    ShowMessageBox(QStringLiteral("保存程序设置成功,程序将自动重启！！"), 1, 1);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("ABC123"));
    // The new run works in the program's own folder: a TOVAN_HOME named relative to this run's
    // working folder is handed on as the folder it named here.
    if (qEnvironmentVariableIsSet("TOVAN_HOME"))
        qputenv("TOVAN_HOME", QFile::encodeName(folder.Path()));
    platform::StartDetached(program);
    QApplication::quit();
}

}  // namespace tovan
