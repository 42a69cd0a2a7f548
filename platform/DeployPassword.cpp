/*
 * Checks a typed password against a stored Argon2id string through libsodium.
 */
#include "platform/DeployPassword.h"

#include <sodium.h>

namespace tovan::platform {

bool VerifyDeployPassword(const QString &argon2idHash, const QString &typed) {
    // sodium_init returns 1 when the library is already initialised, so only a negative result
    // counts as failure.
    if (sodium_init() < 0 || !argon2idHash.startsWith(QStringLiteral("$argon2id$")))
        return false;
    const QByteArray hash = argon2idHash.toLatin1();
    const QByteArray password = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size())) == 0;
}

}  // namespace tovan::platform
