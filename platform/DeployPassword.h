#pragma once

#include <QString>

namespace tovan::platform {

// True when `typed` matches the Argon2id string of the deployment settings ("$argon2id$...").
// An empty or malformed hash never matches.
bool VerifyDeployPassword(const QString &argon2idHash, const QString &typed);

}  // namespace tovan::platform
