/*
 * Holds a lock file for as long as the object lives, so a second claimant is refused.
 */
#include "SingleInstance.h"

#include "KeyboardTexts.h"

#include <QDir>
#include <QStandardPaths>

namespace tovan {

SingleInstance::SingleInstance(const QString &folder)
    : path_(QDir(folder).filePath(QString::fromUtf8(keyboard_texts::instanceLockName) + QStringLiteral(".lock"))) {}

// Claiming again while holding the lock succeeds without touching the file.
bool SingleInstance::claim() {
  if (lock_ && lock_->isLocked())
    return true;
  auto lock = std::make_unique<QLockFile>(path_);
  // Zero means no waiting: a held lock fails at once.
  if (!lock->tryLock(0))
    return false;
  lock_ = std::move(lock);
  return true;
}

QString SingleInstance::defaultFolder() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace tovan
