// Signature files from the update host: any text is a verdict, never a crash; only a signature
// the pinned key made over the package's bytes is valid, and then its trusted comment is kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "updater/PackageSignature.h"

namespace {

// The demo's throw-away publisher key, and the package its seed signature was made over.
constexpr char kDemoKey[] = "RWREJHnvVX1/PRwJ1k26fvZaPpxrcvRKw3W+KscQIL7JjupDu31UmPFp";
constexpr char kPackage[] = "tovan fuzz package\n";

const std::string &packagePath() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "tovan-fuzz-package.tar.gz").string();
        std::ofstream(p, std::ios::binary) << kPackage;
        return p;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace tovan::updater;
    const std::string text(reinterpret_cast<const char *>(data), size);
    static const PublicKey key = *ParsePublicKey(kDemoKey);
    const SignatureResult result = VerifyPackageSignature(key, packagePath(), text);
    if (result.check != SignatureCheck::Valid && !result.trustedComment.empty()) std::abort();
    if (!SignatureCheckText(result.check)) std::abort();
    SignedVersion(text);
    ParsePublicKey(text);
    return 0;
}
