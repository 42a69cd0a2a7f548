#include "platform/ProcessStart.h"

#include <QFileInfo>
#include <QProcess>

namespace tovan::platform {

bool StartDetached(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    // Detached programs write to nowhere: no console is shown for them either.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

}  // namespace tovan::platform
