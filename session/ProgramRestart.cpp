#include "session/ProgramRestart.h"

#include "platform/ProcessStart.h"
#include "session/tF_dialogbox.h"

#include <QApplication>

namespace tovan {

void RestartAfterSaving(const QString &program) {
    ShowMessageBox(QStringLiteral("保存程序设置成功,程序将自动重启！！"), 1, 1);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("ABC123"));
    platform::StartDetached(program);
    QApplication::quit();
}

}  // namespace tovan
