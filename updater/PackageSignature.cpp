#include "updater/PackageSignature.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace tovan::updater {

namespace {

constexpr const char *kUntrustedPrefix = "untrusted comment: ";
constexpr const char *kTrustedPrefix = "trusted comment: ";
constexpr const char *kVersionPrefix = "version:";
// A signature file is four short lines; anything far longer is not one.
constexpr std::size_t kMaxSignatureText = 8192;

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool StartsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

// Standard base64 of exactly `size` bytes, nothing before or after.
std::optional<std::vector<unsigned char>> Base64(const std::string &text, std::size_t size) {
    std::vector<unsigned char> bytes(size + 1);
    std::size_t length = 0;
    const char *end = nullptr;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length != size)
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

bool ReadFile(const std::string &path, std::string &bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return !in.bad();
}

bool HashFile(const std::string &path, unsigned char (&digest)[crypto_generichash_BYTES_MAX]) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, sizeof digest);
    std::vector<char> chunk(1 << 16);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(chunk.data()),
                                  static_cast<unsigned long long>(in.gcount()));
    }
    if (in.bad())
        return false;
    crypto_generichash_final(&state, digest, sizeof digest);
    return true;
}

}  // namespace

std::optional<PublicKey> ParsePublicKey(const std::string &text) {
    if (sodium_init() < 0)
        return std::nullopt;
    std::string keyLine;
    for (const std::string &line : Lines(text)) {
        if (!line.empty() && !StartsWith(line, "untrusted comment:"))
            keyLine = line;
    }
    const auto bytes = Base64(keyLine, 2 + 8 + 32);
    if (!bytes || std::memcmp(bytes->data(), "Ed", 2) != 0)
        return std::nullopt;
    PublicKey key;
    std::memcpy(key.keyId.data(), bytes->data() + 2, key.keyId.size());
    std::memcpy(key.key.data(), bytes->data() + 10, key.key.size());
    return key;
}

SignatureResult VerifyPackageSignature(const PublicKey &publicKey, const std::string &packagePath,
                                       const std::string &signatureText) {
    SignatureResult result;
    if (sodium_init() < 0 || signatureText.size() > kMaxSignatureText)
        return result;
    const std::vector<std::string> lines = Lines(signatureText);
    if (lines.size() < 4 || !StartsWith(lines[0], kUntrustedPrefix) || !StartsWith(lines[2], kTrustedPrefix))
        return result;
    const auto signature = Base64(lines[1], 2 + 8 + crypto_sign_BYTES);
    const auto global = Base64(lines[3], crypto_sign_BYTES);
    if (!signature || !global)
        return result;
    const bool prehashed = std::memcmp(signature->data(), "ED", 2) == 0;
    if (!prehashed && std::memcmp(signature->data(), "Ed", 2) != 0)
        return result;
    if (std::memcmp(signature->data() + 2, publicKey.keyId.data(), publicKey.keyId.size()) != 0) {
        result.check = SignatureCheck::OtherKey;
        return result;
    }
    const unsigned char *fileSignature = signature->data() + 10;

    int verified = -1;
    if (prehashed) {
        unsigned char digest[crypto_generichash_BYTES_MAX];
        if (!HashFile(packagePath, digest)) {
            result.check = SignatureCheck::Unreadable;
            return result;
        }
        verified = crypto_sign_verify_detached(fileSignature, digest, sizeof digest, publicKey.key.data());
    } else {
        std::string bytes;
        if (!ReadFile(packagePath, bytes)) {
            result.check = SignatureCheck::Unreadable;
            return result;
        }
        verified = crypto_sign_verify_detached(fileSignature, reinterpret_cast<const unsigned char *>(bytes.data()),
                                               bytes.size(), publicKey.key.data());
    }
    if (verified != 0) {
        result.check = SignatureCheck::WrongSignature;
        return result;
    }

    const std::string trusted = lines[2].substr(std::strlen(kTrustedPrefix));
    std::vector<unsigned char> signedComment(fileSignature, fileSignature + crypto_sign_BYTES);
    signedComment.insert(signedComment.end(), trusted.begin(), trusted.end());
    if (crypto_sign_verify_detached(global->data(), signedComment.data(), signedComment.size(),
                                    publicKey.key.data()) != 0) {
        result.check = SignatureCheck::WrongTrustedComment;
        return result;
    }
    result.check = SignatureCheck::Valid;
    result.trustedComment = trusted;
    return result;
}

std::string SignedVersion(const std::string &trustedComment) {
    if (!StartsWith(trustedComment, kVersionPrefix))
        return {};
    const std::string word = trustedComment.substr(0, trustedComment.find_first_of(" \t"));
    return word.substr(std::strlen(kVersionPrefix));
}

const char *SignatureCheckText(SignatureCheck check) {
    switch (check) {
    case SignatureCheck::Valid: return "valid signature";
    case SignatureCheck::Malformed: return "not a minisign signature";
    case SignatureCheck::OtherKey: return "signed by another key";
    case SignatureCheck::WrongSignature: return "the signature does not match the package";
    case SignatureCheck::WrongTrustedComment: return "the trusted comment was changed";
    case SignatureCheck::Unreadable: return "the package cannot be read";
    }
    return "";
}

}  // namespace tovan::updater
