#pragma once
// The installation step after a verified download. A till whose programs belong to root hands the
// package to the root-side installer through its spool folder; elsewhere the installation's own
// script unpacks it and the updated program starts again.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tovan::updater {

struct InstallPlan {
    QString programFolder;
    QString packagePath;
    QString programToStart;
};

struct ScriptCommand {
    QString program;
    QStringList arguments;
};

// The script that ships with the installation: "rar.bat" on Windows, "rar.sh" run by
// /bin/sh elsewhere.
QString InstallScriptName();
ScriptCommand InstallScriptCommand(const QString &scriptPath);

// The single argument of the restarted program: "/w:" and the process id in decimal.
QString RestartArgument(qint64 processId);

// The script may take this long; one that runs longer is stopped so the restart still comes.
constexpr int kInstallScriptLimitMs = 120000;

// Runs the script hidden in the program folder and waits for its end, deletes the package
// and starts the program with RestartArgument(own process id). A failure in any of these
// is passed over: the download itself has succeeded.
void InstallAndRestart(const InstallPlan &plan);

// The packaged till's spool folder in the program folder ("update-spool", which the package makes
// and the till user may write); empty when there is none and the script installs.
QString HandOverSpool(const QString &programFolder);

// The names in the spool that the root-side installer watches for: the signature is put there
// first, then the package is moved in whole.
inline const QString kSpoolPackageName = QStringLiteral("tovan.deb");
inline const QString kSpoolSignatureName = QStringLiteral("tovan.deb.minisig");

// Puts the signature and then the package into the spool; false when either can't be put there
// (the package is then deleted).
bool HandOverPackage(const QString &spool, const QString &packagePath, const QByteArray &signature);

enum class InstallerResult {
    Pending,    // no word from the installer since the hand-over yet
    Installed,  // the package is installed; the kiosk session starts the terminal again
    Refused,    // the installer's own check refused it (signature, version, not a tovan package)
    Failed,     // the package tools could not install it
};

// The root-side installer's last word, "update-result/result" in the program folder (a folder only
// root writes): "installed", "refused" or "failed" as the first word of a file written since `since`.
InstallerResult ReadInstallerResult(const QString &programFolder, const QDateTime &since);

// The installer gets this long (the package tools may be slow) before the Upgrader gives up waiting.
constexpr int kInstallerLimitMs = 10 * 60 * 1000;

}  // namespace tovan::updater
