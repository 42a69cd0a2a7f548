#include "updater/PackageInstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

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

QString HandOverSpool(const QString &programFolder) {
    const QString spool = QDir(programFolder).filePath(QStringLiteral("update-spool"));
    return QFileInfo(spool).isDir() ? spool : QString();
}

bool HandOverPackage(const QString &spool, const QString &packagePath, const QByteArray &signature) {
    const QDir folder(spool);
    QSaveFile signatureFile(folder.filePath(kSpoolSignatureName));
    const QString spooled = folder.filePath(kSpoolPackageName);
    const bool handed = signatureFile.open(QIODevice::WriteOnly) && signatureFile.write(signature) == signature.size() &&
                        signatureFile.commit() && (!QFile::exists(spooled) || QFile::remove(spooled)) &&
                        QFile::rename(packagePath, spooled);
    if (!handed)
        QFile::remove(packagePath);
    return handed;
}

InstallerResult ReadInstallerResult(const QString &programFolder, const QDateTime &since) {
    QFile file(QDir(programFolder).filePath(QStringLiteral("update-result/result")));
    if (!file.open(QIODevice::ReadOnly) || QFileInfo(file).lastModified() < since)
        return InstallerResult::Pending;
    const QString word = QString::fromUtf8(file.readLine()).section(QLatin1Char(' '), 0, 0).trimmed();
    if (word == QLatin1String("installed"))
        return InstallerResult::Installed;
    if (word == QLatin1String("refused"))
        return InstallerResult::Refused;
    if (word == QLatin1String("failed"))
        return InstallerResult::Failed;
    return InstallerResult::Pending;
}

}  // namespace tovan::updater
