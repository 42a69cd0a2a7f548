/*
 * Determines the program folder and finds or builds paths inside it, taking and returning them as
 * UTF-8 strings.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tovan::updater {

std::string ProgramFolder() {
    const QString home = qEnvironmentVariable("TOVAN_HOME");
    const QString folder = home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
    return QDir::cleanPath(folder).toStdString();
}

std::optional<std::string> FindInProgramFolder(const std::string &folder, const std::string &name) {
    const QDir dir(QString::fromStdString(folder));
    const QString wanted = QString::fromStdString(name);
    // Hidden files are searched too, subfolders are not; if names differ only in case, the first
    // one listed wins.
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (entry.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            return entry.filePath().toStdString();
    }
    return std::nullopt;
}

std::string InProgramFolder(const std::string &folder, const std::string &relative) {
    std::string base = folder;
    // Avoids doubled separators: "/opt/app//" and "a.txt" give "/opt/app/a.txt".
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    return base + "/" + relative;
}

}  // namespace tovan::updater
