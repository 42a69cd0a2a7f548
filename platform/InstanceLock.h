#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace tovan::platform {

// One holder per user and name: a lock file "<name>.lock" in a folder (the user's runtime folder
// by default). A lock left by a process that died is taken over, and the lock goes when the
// holder ends; age alone never makes it stale.
class InstanceLock {
public:
    InstanceLock(const QString &folder, const QString &name);

    // True when this process holds the lock, waiting at most waitMs for another holder to let go.
    bool claim(int waitMs = 0);
    void release();
    const QString &path() const { return path_; }

    // The user's runtime folder, else the temporary folder.
    static QString defaultFolder();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace tovan::platform
