#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace tovan {

// One keyboard per user: a lock file in the user's runtime folder. A lock left by a
// keyboard that died is taken over, and the lock goes when the holder ends.
class SingleInstance {
public:
  explicit SingleInstance(const QString &folder);
  bool claim();

  // The user's runtime folder.
  static QString defaultFolder();

private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace tovan
