/*
 * Wraps a QLockFile so that a repeated claim succeeds at once and a release drops the lock object.
 */
#include "platform/InstanceLock.h"

#include <QDir>
#include <QStandardPaths>

namespace tovan::platform {

InstanceLock::InstanceLock(const QString &folder, const QString &name)
    : path_(QDir(folder).filePath(name + QStringLiteral(".lock"))) {}

bool InstanceLock::claim(int waitMs) {
    if (lock_ && lock_->isLocked())
        return true;
    auto lock = std::make_unique<QLockFile>(path_);
    // Zero turns off QLockFile's age limit, so a long-running holder keeps its lock.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(waitMs))
        return false;
    // Stored only after success, so a failed claim leaves lock_ as it was.
    lock_ = std::move(lock);
    return true;
}

void InstanceLock::release() {
    lock_.reset();
}

QString InstanceLock::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace tovan::platform
