// The desktop pieces that need no display: placement values read from real settings files.
#include "keyboard/PlacementValues.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace tovan {
namespace {

// Holds the text of one settings file and the two numbers that must be read from it.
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
  // Points system-wide native settings at the temporary folder, so the machine's real settings
  // cannot affect the result. It has to come before the first read.
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, folder.path());
  if (GetParam().file != nullptr) {
    // Opening a file for writing does not create its directory. The file object ends with this
    // block, which closes it and flushes the text before the values are read.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Morlak")));
    QFile file(folder.filePath(QStringLiteral("Morlak/Velbrin4.0.conf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().file);
  }
  EXPECT_EQ(readPlacementValue("KeyboardXPos"), GetParam().x);
  EXPECT_EQ(readPlacementValue("KeyboardYPos"), GetParam().y);
}

// 4294967396 is 2^32 + 100, so cutting it to 32 bits would give 100; the expected 0 shows that
// out-of-range values are rejected, while 2147483647 still fits.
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

}  // namespace
}  // namespace tovan
