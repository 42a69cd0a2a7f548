/*
 * Unpacks a downloaded package by running the installation's script, then deletes the package and
 * starts the program again. The steps run strictly in this order, because the script needs the
 * package and the restart needs the unpacked files.
 */
#include "updater/PackageInstaller.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include "platform/ProcessStart.h"
#include "platform/ProgramFolder.h"

namespace tovan::updater {

QString InstallScriptName() {
#ifdef Q_OS_WIN
    return QStringLiteral("rar.bat");
#else
    return QStringLiteral("rar.sh");
#endif
}

ScriptCommand InstallScriptCommand(const QString &scriptPath) {
#ifdef Q_OS_WIN
    return {QStringLiteral("cmd.exe"), {QStringLiteral("/c"), scriptPath}};
#else
    return {QStringLiteral("/bin/sh"), {scriptPath}};
#endif
}

QString RestartArgument(qint64 processId) { return QStringLiteral("/w:") + QString::number(processId); }

namespace {

void RunInstallScript(const QString &programFolder) {
    // Without a script the unpacking is skipped, yet InstallAndRestart still goes on to the later
    // steps.
    const auto script = ProgramFolder(programFolder).Find(InstallScriptName());
    if (!script)
        return;
    const ScriptCommand command = InstallScriptCommand(*script);
    QProcess process;
    process.setWorkingDirectory(programFolder);
    // With null devices the script cannot wait for typed input, and its output needs no reader.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(command.program, command.arguments);
    if (!process.waitForStarted())
        return;
    if (!process.waitForFinished(kInstallScriptLimitMs)) {
        process.kill();
        // Waits for the killed process to be gone before the package is deleted.
        process.waitForFinished();
    }
}

}  // namespace

void InstallAndRestart(const InstallPlan &plan) {
    RunInstallScript(plan.programFolder);
    QFile::remove(plan.packagePath);
    platform::StartDetached(plan.programToStart, {RestartArgument(QCoreApplication::applicationPid())});
}

}  // namespace tovan::updater
