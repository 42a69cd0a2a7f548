/*
 * Checks how secrets are protected with a key file and how a deploy password is verified against
 * its Argon2id hash. Each store test puts its key into a temporary folder, so no test touches a
 * real user's key. A second folder stands for another user, whose values this store cannot open.
 * Password verification takes only the hash and the typed text and needs no store.
 */
#include "platform/DeployPassword.h"
#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using tovan::platform::SecretStore;

namespace {
QString keyPath(const QTemporaryDir &dir) {
    return QDir(dir.path()).filePath(QStringLiteral("config/tovan/secret.key"));
}
}  // namespace

TEST(SecretStore, RoundTripWithAKeyFileOnlyTheUserCanRead) {
    QTemporaryDir dir;
    const SecretStore store(keyPath(dir));
    const QString plain = QString::fromUtf8("密码-123 !");
    const QString stored = store.Protect(plain);
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("123")));
    EXPECT_FALSE(stored.contains(u'\n'));
    EXPECT_EQ(store.Unprotect(stored), plain);
    EXPECT_NE(store.Protect(plain), stored);   // a fresh nonce every time

    struct stat info {};
    // The config/tovan folders did not exist beforehand, so the store has created them along with
    // the key.
    ASSERT_EQ(::stat(QFile::encodeName(keyPath(dir)).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SecretStore, ValuesThatCannotBeOpenedAreTakenAsTheyStand) {
    QTemporaryDir dir;
    const SecretStore store(keyPath(dir));
    EXPECT_EQ(store.Unprotect(QStringLiteral("123456")), QStringLiteral("123456"));   // an earlier version's plain value
    EXPECT_EQ(store.Unprotect(QString()), QString());

    QTemporaryDir otherUser;
    const QString foreign = SecretStore(keyPath(otherUser)).Protect(QStringLiteral("secret"));
    // A value made with another key comes back unchanged and raises no error, so the caller gets
    // the protected text itself.
    EXPECT_EQ(store.Unprotect(foreign), foreign);
    // Overwriting the last four characters keeps the length, so only the content is wrong.
    const QString damaged = store.Protect(QStringLiteral("secret")).chopped(4) + QStringLiteral("AAAA");
    EXPECT_EQ(store.Unprotect(damaged), damaged);
}

TEST(DeployPassword, Argon2idStringsAreVerified) {
    // The demo maintenance password's hash.
    const QString hash = QStringLiteral(
        "$argon2id$v=19$m=65536,t=2,p=1$9u9fPs2PYRS1iiKtbqYwYQ$50rizVZVkwZSe3/+Vu3mbv6UjoPAxvZ8YDSNDgNEzgo");
    EXPECT_TRUE(tovan::platform::VerifyDeployPassword(hash, QStringLiteral("weihu2026")));
    EXPECT_FALSE(tovan::platform::VerifyDeployPassword(hash, QStringLiteral("weihu2027")));
    EXPECT_FALSE(tovan::platform::VerifyDeployPassword(QString(), QString()));
    // A stored text that is not a hash never matches, even when it equals the typed password.
    EXPECT_FALSE(tovan::platform::VerifyDeployPassword(QStringLiteral("weihu2026"), QStringLiteral("weihu2026")));
}
