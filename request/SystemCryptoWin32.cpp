// The Windows form: random bytes and MD5 from the system's cryptography API (BCrypt).
#include "request/SystemCrypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <climits>
#include <stdexcept>
#include <vector>

namespace tovan {

namespace {

// The MD5 provider is opened once and shared: BCrypt allows one algorithm handle to serve
// many threads, each with a hash object of its own. It stays open for the life of the
// process: closing it while a DLL is being unloaded could call into bcrypt.dll already gone.
struct Md5Provider {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    DWORD objectLength = 0;

    Md5Provider() {
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0))) {
            algorithm = nullptr;
            return;
        }
        ULONG written = 0;
        if (!BCRYPT_SUCCESS(BCryptGetProperty(algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectLength),
                                              sizeof objectLength, &written, 0))) {
            BCryptCloseAlgorithmProvider(algorithm, 0);
            algorithm = nullptr;
        }
    }
};

const Md5Provider &Md5() {
    static const Md5Provider provider;
    return provider;
}

}  // namespace

bool SystemRandomBytes(unsigned char *bytes, std::size_t count) {
    return count <= ULONG_MAX &&
           BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

std::array<unsigned char, 16> Md5Digest(std::string_view text) {
    const Md5Provider &md5 = Md5();
    if (!md5.algorithm || text.size() > ULONG_MAX) {
        throw std::runtime_error("MD5 is not available");
    }
    thread_local std::vector<UCHAR> object;
    object.resize(md5.objectLength);
    std::array<unsigned char, 16> digest{};
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool done = BCRYPT_SUCCESS(
        BCryptCreateHash(md5.algorithm, &hash, object.data(), static_cast<ULONG>(object.size()), nullptr, 0, 0));
    if (done) {
        done = BCRYPT_SUCCESS(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char *>(text.data())),
                                             static_cast<ULONG>(text.size()), 0)) &&
               BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
        BCryptDestroyHash(hash);
    }
    if (!done) {
        throw std::runtime_error("MD5 is not available");
    }
    return digest;
}

}  // namespace tovan
