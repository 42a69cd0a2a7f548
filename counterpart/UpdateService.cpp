/*
 * Holds one current release in memory and answers three fixed paths from it. Publish settles the
 * hash and signature once and swaps them in together with the release under the mutex; Serve reads
 * all three under the same mutex, so an answer never mixes two releases. PublishFromAdmin turns a
 * JSON body into a release and hands it to Publish. A signature comes from the release itself or
 * is made with the key file; with neither, the signature path answers 404.
 */
#include "counterpart/UpdateService.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "counterpart/ServiceContext.h"

namespace tovan::counterpart {

namespace {

constexpr const char *kVersionPath = "/update/version.php";
constexpr const char *kPackagePath = "/update/package.php";
constexpr const char *kSignaturePath = "/update/package.php.minisig";
constexpr const char *kTextType = "text/html; charset=utf-8";

std::string Sha256Hex(const std::string &data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
    static const char *hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::optional<std::string> Base64Decode(const std::string &text) {
    std::string clean;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
    // Whitespace is dropped first, so wrapped base64 is accepted; what remains must be whole
    // groups of four.
    if (clean.size() % 4 != 0) return std::nullopt;
    std::string out(clean.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    size_t size = static_cast<size_t>(n);
    // EVP_DecodeBlock counts three bytes for every group, padding included, so each '=' takes one
    // off: "TWE=" returns 3 and is cut to the 2 bytes "Ma".
    if (!clean.empty() && clean.back() == '=') --size;
    if (clean.size() > 1 && clean[clean.size() - 2] == '=') --size;
    out.resize(size);
    return out;
}

std::string ToBase64(const unsigned char *bytes, size_t size) {
    // The encoded length from libsodium includes the terminating NUL, which the resize below
    // removes again.
    std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The secret key of a minisign key file made without a password (minisign -G -W): "Ed", no key
// derivation, then key id and the Ed25519 secret key in the clear.
struct SigningKey {
    unsigned char keyId[8];
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
};

// Reads the second line of the file, the first being a comment; a missing file, a wrong length or
// a different header gives nothing, and Publish then goes on without a signature.
std::optional<SigningKey> LoadSigningKey(const std::string &path) {
    std::ifstream in(path);
    std::string comment, line;
    if (!std::getline(in, comment) || !std::getline(in, line)) return std::nullopt;
    // A key file with CRLF line ends leaves a '\r' that the base64 decoder would reject.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    constexpr size_t kKeyFileBytes = 2 + 2 + 2 + 32 + 8 + 8 + 8 + crypto_sign_SECRETKEYBYTES + 32;
    std::vector<unsigned char> bytes(kKeyFileBytes);
    size_t length = 0;
    // The two zero bytes after "Ed" mean no key derivation, so a password-protected key is turned
    // away here.
    if (sodium_base642bin(bytes.data(), bytes.size(), line.data(), line.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != kKeyFileBytes || std::memcmp(bytes.data(), "Ed\0\0", 4) != 0)
        return std::nullopt;
    SigningKey key;
    // The fields before the key id take 2 + 2 + 2 + 32 + 8 + 8 = 54 bytes; the 8-byte id then puts
    // the secret key at 62.
    std::memcpy(key.keyId, bytes.data() + 54, sizeof key.keyId);
    std::memcpy(key.secret, bytes.data() + 62, sizeof key.secret);
    return key;
}

// minisign's prehashed form: the signature of the package's BLAKE2b-512 hash, then the global
// signature over that signature and the trusted comment "version:<version>".
std::string Sign(const SigningKey &key, const std::string &package, const std::string &version) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(package.data()), package.size(),
                       nullptr, 0);
    unsigned char line[2 + 8 + crypto_sign_BYTES];
    // Upper-case "ED" marks a signature over the hash, unlike the "Ed" in the key file; a verifier
    // tells the two forms apart by it.
    std::memcpy(line, "ED", 2);
    std::memcpy(line + 2, key.keyId, 8);
    crypto_sign_detached(line + 10, nullptr, digest, sizeof digest, key.secret);
    const std::string trusted = "version:" + version;
    // The global signature covers only the 64 raw signature bytes and the comment text, without
    // the algorithm, the key id or the "trusted comment: " label.
    std::vector<unsigned char> global(line + 10, line + 10 + crypto_sign_BYTES);
    global.insert(global.end(), trusted.begin(), trusted.end());
    unsigned char globalSignature[crypto_sign_BYTES];
    crypto_sign_detached(globalSignature, nullptr, global.data(), global.size(), key.secret);
    return "untrusted comment: signature from the demo-only update key\n" + ToBase64(line, sizeof line) +
           "\ntrusted comment: " + trusted + "\n" + ToBase64(globalSignature, sizeof globalSignature) + "\n";
}

}  // namespace

UpdateService::UpdateService(const std::string &deployPath)
    : signingKeyPath_((std::filesystem::path(deployPath).parent_path() / kDemoSigningKeyName).string()) {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

void UpdateService::Publish(UpdateRelease release) {
    std::string signature;
    // A signature that is present but empty still counts as given: it suppresses signing, and
    // Serve then answers 404 for it.
    if (release.signature) {
        signature = *release.signature;
    } else if (const auto key = LoadSigningKey(signingKeyPath_)) {
        signature = Sign(*key, release.package, release.version);
    }
    // Reading the key and signing happen before the lock, so requests wait only for the hash and
    // the swap.
    std::lock_guard lock(mutex_);
    // The hash must be taken before release is moved from below.
    hash_ = release.sha256 ? *release.sha256 : Sha256Hex(release.package);
    signature_ = std::move(signature);
    release_ = std::move(release);
}

std::optional<std::string> UpdateService::PublishFromAdmin(const nlohmann::json &body) {
    if (!body.is_object() || !body.contains("version") || !body.contains("package_base64"))
        return "an update needs \"version\" and \"package_base64\"";
    const auto package = Base64Decode(body.value("package_base64", std::string()));
    if (!package) return "package_base64 is not base64";
    UpdateRelease release;
    // A version that is not a string is kept as its JSON text, so the number 12 becomes "12".
    release.version = body["version"].is_string() ? body["version"].get<std::string>() : body["version"].dump();
    release.package = *package;
    if (body.contains("sha256") && body["sha256"].is_string()) release.sha256 = body["sha256"].get<std::string>();
    if (body.contains("signature") && body["signature"].is_string())
        release.signature = body["signature"].get<std::string>();
    Publish(std::move(release));
    return std::nullopt;
}

std::optional<UpdateAnswer> UpdateService::Serve(const std::string &path) {
    std::lock_guard lock(mutex_);
    if (path == kVersionPath) {
        // Before the first Publish the version path still answers 200, with version "0" and size
        // 0, while the other two paths give 404.
        if (!release_) return UpdateAnswer{200, ReplyText(OrderedJson{{"version", "0"}, {"sha256", ""}, {"size", 0}}), kTextType};
        return UpdateAnswer{200,
                            ReplyText(OrderedJson{{"version", release_->version}, {"sha256", hash_},
                                                  {"size", release_->package.size()}}),
                            kTextType};
    }
    if (path == kPackagePath) {
        if (!release_) return UpdateAnswer{404, "no update package", kTextType};
        return UpdateAnswer{200, release_->package, "application/octet-stream"};
    }
    if (path == kSignaturePath) {
        if (!release_ || signature_.empty()) return UpdateAnswer{404, "no signature", kTextType};
        return UpdateAnswer{200, signature_, "application/octet-stream"};
    }
    return std::nullopt;
}

}  // namespace tovan::counterpart
