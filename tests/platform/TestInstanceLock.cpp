// The one-holder lock on real lock files: a second claim fails while the first holds it, and the
// lock of a process that died is taken over.
#include "platform/InstanceLock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace tovan {
namespace {

TEST(InstanceLock, SecondClaimFailsUntilTheFirstEnds) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  auto first = std::make_unique<platform::InstanceLock>(folder.path(), QStringLiteral("OneInstanceMutex"));
  EXPECT_TRUE(first->claim());
  platform::InstanceLock second(folder.path(), QStringLiteral("OneInstanceMutex"));
  EXPECT_FALSE(second.claim());
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("OneInstanceMutex.lock"))));
  first.reset();
  EXPECT_TRUE(second.claim());
}

TEST(InstanceLock, LockOfAHolderThatDiedIsTakenOver) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::InstanceLock dying(folder.path(), QStringLiteral("OneInstanceMutex"));
    _exit(dying.claim() ? 0 : 1);  // ends without releasing the lock
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(QFile::exists(folder.filePath(QStringLiteral("OneInstanceMutex.lock"))));
  platform::InstanceLock next(folder.path(), QStringLiteral("OneInstanceMutex"));
  EXPECT_TRUE(next.claim());
}

}  // namespace
}  // namespace tovan
