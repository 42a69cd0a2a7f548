#pragma once
// The decisions of the start: which version the service offers and whether to fetch it.
// Versions are compared as byte strings, never as numbers: "1.2" is newer than "1.10".
#include <string>

#include "updater/PackageSignature.h"

namespace tovan::updater {

// The kept reply text of a version check that could not be made.
inline const std::string kNotChecked = "0";

// The installed version assumed for the second check of the start.
inline const std::string kSecondCheckVersion = "1.01";

// True when `latest` is greater than `installed`, byte by byte.
bool IsNewerVersion(const std::string &latest, const std::string &installed);

// The `version` field of a version reply (UTF-8 text, BOM already removed); empty when the
// text is not a JSON object or carries no version.
std::string LatestVersionFromReply(const std::string &replyText);

// The start goes on to download when the offered version is newer and there is an address.
bool ShouldDownload(const std::string &latest, const std::string &installed, const std::string &downloadUrl);

// The second check passes when its kept text is greater than "1.01": any JSON reply does,
// the "0" of a failed request does not.
bool PassesSecondCheck(const std::string &keptText);

// The `sha256` field of a version reply, lower-case; empty when missing or not 64 hex digits.
std::string ExpectedSha256FromReply(const std::string &replyText);

enum class PackageVerdict {
    Accepted,
    BadSignature,    // no valid signature of the pinned key
    VersionDiffers,  // signed for another version than the version reply announced
    NotNewer,        // signed for a version that is not newer than the installed one
};

// A package passes when the pinned key signed it for exactly the announced version and that
// version is newer than the installed one (byte-wise, as the start compares): an old package,
// validly signed long ago, is never installed again.
PackageVerdict JudgeSignedPackage(const SignatureResult &signature, const std::string &announcedVersion,
                                  const std::string &installedVersion);

}  // namespace tovan::updater
