#include "updater/VersionRules.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "request/JsonLimits.h"

namespace tovan::updater {

namespace {

// std::string compares through char_traits<char>, which orders bytes as unsigned char.
bool ByteGreater(const std::string &a, const std::string &b) { return a.compare(b) > 0; }

// Arrays, numbers and other non-objects become null, so the callers need just one is_object() test
// before they look up a field.
nlohmann::json ParseObject(const std::string &text) {
    auto json = tovan::ParseOutsideJson<nlohmann::json>(text);
    return json.is_object() ? json : nlohmann::json();
}

}  // namespace

bool IsNewerVersion(const std::string &latest, const std::string &installed) {
    // Equal strings give false, and a prefix is the smaller one: "1.10" is newer than "1.1".
    return ByteGreater(latest, installed);
}

std::string LatestVersionFromReply(const std::string &replyText) {
    const auto reply = ParseObject(replyText);
    if (!reply.is_object())
        return {};
    const auto version = reply.find("version");
    if (version == reply.end())
        return {};
    if (version->is_string())
        return version->get<std::string>();
    // A JSON number is turned back into text, which drops trailing zeros: 1.10 becomes "1.1",
    // while the string "1.10" stays as it is.
    if (version->is_number())
        return version->dump();
    return {};
}

bool ShouldDownload(const std::string &latest, const std::string &installed, const std::string &downloadUrl) {
    return IsNewerVersion(latest, installed) && !downloadUrl.empty();
}

// The first byte usually decides: "{" is 0x7B and beats the "1" (0x31) of "1.01", while "0" is
// 0x30 and loses.
bool PassesSecondCheck(const std::string &keptText) { return ByteGreater(keptText, kSecondCheckVersion); }

std::string ExpectedSha256FromReply(const std::string &replyText) {
    const auto reply = ParseObject(replyText);
    if (!reply.is_object())
        return {};
    const auto field = reply.find("sha256");
    if (field == reply.end() || !field->is_string())
        return {};
    std::string hex = field->get<std::string>();
    // The lambda takes unsigned char because isxdigit is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    if (hex.size() != 64 || !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return {};
    // FileSha256 yields lower-case hex, so an upper-case hash from the service has to be folded
    // before the two can be equal.
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return std::tolower(c); });
    return hex;
}

PackageVerdict JudgeSignedPackage(const SignatureResult &signature, const std::string &announcedVersion,
                                  const std::string &installedVersion) {
    if (signature.check != SignatureCheck::Valid)
        return PackageVerdict::BadSignature;
    const std::string version = SignedVersion(signature.trustedComment);
    if (version.empty() || version != announcedVersion)
        return PackageVerdict::VersionDiffers;
    if (!IsNewerVersion(version, installedVersion))
        return PackageVerdict::NotNewer;
    return PackageVerdict::Accepted;
}

}  // namespace tovan::updater
