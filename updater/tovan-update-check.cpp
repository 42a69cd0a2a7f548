// tovan-update-check PUBLIC_KEY_FILE PACKAGE SIGNATURE_FILE
// The root-side installer's own signature check: prints the version the publisher signed the
// package for and ends with 0, or says why not and ends with 1. It reads only the files it is
// given; the installer names the root-owned key file.
#include <fstream>
#include <iostream>
#include <sstream>

#include "updater/PackageSignature.h"

namespace {

bool ReadText(const char *path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    using namespace tovan::updater;
    if (argc != 4) {
        std::cerr << "usage: tovan-update-check PUBLIC_KEY_FILE PACKAGE SIGNATURE_FILE\n";
        return 2;
    }
    std::string keyText, signatureText;
    if (!ReadText(argv[1], keyText)) {
        std::cerr << "no publisher key in " << argv[1] << "\n";
        return 1;
    }
    const auto key = ParsePublicKey(keyText);
    if (!key) {
        std::cerr << argv[1] << " holds no minisign public key\n";
        return 1;
    }
    if (!ReadText(argv[3], signatureText)) {
        std::cerr << "no signature " << argv[3] << "\n";
        return 1;
    }
    const SignatureResult result = VerifyPackageSignature(*key, argv[2], signatureText);
    if (result.check != SignatureCheck::Valid) {
        std::cerr << SignatureCheckText(result.check) << "\n";
        return 1;
    }
    const std::string version = SignedVersion(result.trustedComment);
    if (version.empty()) {
        std::cerr << "the trusted comment names no version: " << result.trustedComment << "\n";
        return 1;
    }
    std::cout << version << "\n";
    return 0;
}
