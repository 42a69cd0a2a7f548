// The desktop pieces that need no display: placement values read from real settings files
// and the one-instance lock on real lock files.
#include "PlacementValues.h"
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace tovan {
namespace {

struct SettingsCase {
  const char *name;
  const char *file;  // nullptr: no settings file at all
  std::int32_t x;
  std::int32_t y;
};

class PlacementSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(PlacementSettings, ReadsTheMachineWideValuesAndCountsBadOnesAsZero) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, folder.path());
  if (GetParam().file != nullptr) {
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Morlak")));
    QFile file(folder.filePath(QStringLiteral("Morlak/Velbrin4.0.conf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().file);
  }
  EXPECT_EQ(readPlacementValue("KeyboardXPos"), GetParam().x);
  EXPECT_EQ(readPlacementValue("KeyboardYPos"), GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlacementSettings,
    ::testing::Values(SettingsCase{"BothSet", "[Navigator]\nKeyboardXPos=100\nKeyboardYPos=50\n", 100, 50},
                      SettingsCase{"NoFile", nullptr, 0, 0},
                      SettingsCase{"OneMissing", "[Navigator]\nKeyboardYPos=7\n", 0, 7},
                      SettingsCase{"Negative", "[Navigator]\nKeyboardXPos=-10\nKeyboardYPos=-20\n", -10, -20},
                      SettingsCase{"NotANumber", "[Navigator]\nKeyboardXPos=abc\nKeyboardYPos=12px\n", 0, 0},
                      SettingsCase{"Beyond32Bits", "[Navigator]\nKeyboardXPos=4294967396\nKeyboardYPos=2147483647\n",
                                   0, 2147483647},
                      SettingsCase{"OutsideTheGroup", "KeyboardXPos=100\nKeyboardYPos=50\n", 0, 0}),
    [](const ::testing::TestParamInfo<SettingsCase> &info) { return std::string(info.param.name); });

TEST(KeyboardInstance, SecondClaimFailsUntilTheFirstEnds) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  auto first = std::make_unique<SingleInstance>(folder.path());
  EXPECT_TRUE(first->claim());
  SingleInstance second(folder.path());
  EXPECT_FALSE(second.claim());
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("OneInstanceMutex.lock"))));
  first.reset();
  EXPECT_TRUE(second.claim());
}

TEST(KeyboardInstance, LockOfAKeyboardThatDiedIsTakenOver) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SingleInstance dying(folder.path());
    _exit(dying.claim() ? 0 : 1);  // ends without releasing the lock
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(QFile::exists(folder.filePath(QStringLiteral("OneInstanceMutex.lock"))));
  SingleInstance next(folder.path());
  EXPECT_TRUE(next.claim());
}

}  // namespace
}  // namespace tovan
