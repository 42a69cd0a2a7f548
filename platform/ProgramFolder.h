#pragma once

#include <QString>

#include <optional>

namespace tovan {

// The folder that holds the program's local files: the folder of the running executable, or the
// folder named by TOVAN_HOME. File names in it are matched without regard to case.
class ProgramFolder {
public:
    // The folder of this process (TOVAN_HOME when set).
    static ProgramFolder Current();

    explicit ProgramFolder(QString path);

    const QString &Path() const { return path_; }

    // The path of the file whose name matches `name` case-insensitively; when none exists, the
    // path under the given spelling (where the program writes it).
    QString FilePath(const QString &name) const;

    // True when a file of that name exists (any case). Marker files are tested this way when needed.
    bool Has(const QString &name) const;

    // The path of the file whose name matches `name` case-insensitively, or nothing.
    std::optional<QString> Find(const QString &name) const;

private:
    QString existing(const QString &name) const;

    QString path_;
};

}  // namespace tovan
