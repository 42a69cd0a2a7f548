#pragma once
// The installation step after a verified download: the installation's own script unpacks
// the package, the package goes, and the updated program starts again.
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

}  // namespace tovan::updater
