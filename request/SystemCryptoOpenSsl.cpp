// The POSIX form: random bytes and MD5 from OpenSSL.
#include "request/SystemCrypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace tovan {

namespace {

const EVP_MD *Md5() {
    static const EVP_MD *md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md5;
}

}  // namespace

bool SystemRandomBytes(unsigned char *bytes, std::size_t count) {
    return count <= INT_MAX && RAND_bytes(bytes, static_cast<int>(count)) == 1;
}

std::array<unsigned char, 16> Md5Digest(std::string_view text) {
    // One context per thread, reused: setting up digests is dearer than hashing a query.
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                                         &EVP_MD_CTX_free);
    std::array<unsigned char, 16> digest{};
    unsigned int length = 0;
    if (!Md5() || !context || EVP_DigestInit_ex2(context.get(), Md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) {
        throw std::runtime_error("MD5 is not available");
    }
    return digest;
}

}  // namespace tovan
