#pragma once
// GBK lives only at the edges: the local files, zfmod's arguments and results, and
// reply bytes of the services. Everything inside is UTF-8.
#include <string>
#include <string_view>

namespace tovan {

// GBK (code page 936) bytes to UTF-8. Bytes that do not form a GBK character become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// UTF-8 to GBK. Characters that GBK cannot hold become "?".
std::string Utf8ToGbk(std::string_view utf8);

bool IsValidUtf8(std::string_view text);

// The UTF-8 character at `i` (below text.size()): its length in bytes, with its code point in
// `code`, or 0 when the bytes there form no character (a stray or missing continuation byte, an
// overlong form, a surrogate, beyond U+10FFFF, or cut short by the end).
size_t Utf8CharAt(std::string_view text, size_t i, unsigned int &code);

// Reply bytes taken as text: a leading UTF-8 byte-order mark is dropped; valid UTF-8 stays
// as it is, anything else is decoded as GBK.
std::string ReplyBytesToUtf8(std::string_view bytes);

}  // namespace tovan
