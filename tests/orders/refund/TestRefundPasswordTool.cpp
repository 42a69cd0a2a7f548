// The installer's refund password: written protected, read back by the refund guard as typed.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "session/AppSettings.h"

TEST(RefundPasswordTool, WritesTheProtectedFileTheGuardReads) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This must be set before the tool starts, because the child process inherits the environment.
    // Both sides then use the same configuration folder, and the user's own stays untouched.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    QProcess tool;
    tool.start(QStringLiteral(TOVAN_REFUND_PASSWORD_TOOL), {dir.path()});
    tool.write("8866\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QFile file(dir.filePath(QStringLiteral("TKMM.KVX")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The typed password must not be readable anywhere in the file's bytes.
    EXPECT_FALSE(file.readAll().contains("8866"));
    const auto password = tovan::RefundPassword(tovan::ProgramFolder(dir.path()));
    ASSERT_TRUE(password.has_value());
    EXPECT_EQ(password->toStdString(), "8866");
}
