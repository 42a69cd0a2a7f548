/*
 * Resolves file names inside one folder without regard to case. FilePath, Find and Has all go
 * through existing() and differ in how they report its result, an empty string meaning no match.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tovan {

ProgramFolder ProgramFolder::Current() {
    const QString home = qEnvironmentVariable("TOVAN_HOME");
    if (!home.isEmpty())
        return ProgramFolder(home);
    return ProgramFolder(QCoreApplication::applicationDirPath());
}

// A relative path is resolved against the working directory here, once, so a later change of
// directory does not move the folder.
ProgramFolder::ProgramFolder(QString path) : path_(QDir(path).absolutePath()) {}

QString ProgramFolder::existing(const QString &name) const {
    const QDir dir(path_);
    const QString exact = dir.filePath(name);
    // The exact spelling wins over other spellings and saves listing the folder.
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

QString ProgramFolder::FilePath(const QString &name) const {
    const QString found = existing(name);
    return found.isEmpty() ? QDir(path_).filePath(name) : found;
}

std::optional<QString> ProgramFolder::Find(const QString &name) const {
    const QString found = existing(name);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

bool ProgramFolder::Has(const QString &name) const {
    return !existing(name).isEmpty();
}

}  // namespace tovan
