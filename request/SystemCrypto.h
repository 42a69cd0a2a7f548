#pragma once
// What signing needs from the operating system: its random source and MD5. Each platform
// has its own form (SystemCryptoOpenSsl.cpp, SystemCryptoWin32.cpp); CMake picks one.
#include <array>
#include <cstddef>
#include <string_view>

namespace tovan {

// Fills `count` bytes from the OS-seeded cryptographic random source; false when it failed.
bool SystemRandomBytes(unsigned char *bytes, std::size_t count);

// The 16 MD5 digest bytes of the text; throws std::runtime_error when MD5 is not available.
std::array<unsigned char, 16> Md5Digest(std::string_view text);

}  // namespace tovan
