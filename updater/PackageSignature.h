#pragma once
// Signatures of update packages in minisign's format, checked against the publisher's pinned
// public key. Plain C++ on libsodium: the Upgrader and the root-side installer's check share it.
#include <array>
#include <optional>
#include <string>

namespace tovan::updater {

struct PublicKey {
    std::array<unsigned char, 8> keyId;
    std::array<unsigned char, 32> key;
};

// minisign's public key: the "RW…" text alone, or a whole .pub file (its comment line is passed
// over). Nothing when it is not an Ed25519 key of that form.
std::optional<PublicKey> ParsePublicKey(const std::string &text);

enum class SignatureCheck {
    Valid,
    Malformed,            // not a minisign signature file (empty, cut short, garbage)
    OtherKey,             // made by another key than the pinned one
    WrongSignature,       // not a signature of these bytes
    WrongTrustedComment,  // the comment was changed after signing
    Unreadable,           // the package file can't be read
};

struct SignatureResult {
    SignatureCheck check = SignatureCheck::Malformed;
    std::string trustedComment;   // set when Valid
};

// Checks the signature file's text against the package file: the signature of the file (its
// BLAKE2b-512 hash for the prehashed "ED" form, the bytes themselves for "Ed") and the global
// signature over that signature and the trusted comment.
SignatureResult VerifyPackageSignature(const PublicKey &publicKey, const std::string &packagePath,
                                       const std::string &signatureText);

// The version a trusted comment vouches for: its first word is "version:<version>", more text may
// follow after a space. Empty when the comment does not start so.
std::string SignedVersion(const std::string &trustedComment);

// Why a check failed, in the installer log's words.
const char *SignatureCheckText(SignatureCheck check);

}  // namespace tovan::updater

