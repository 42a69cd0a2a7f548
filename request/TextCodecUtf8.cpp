// The checks of UTF-8 text, the same on every platform.
#include "request/TextCodec.h"

namespace tovan {

namespace {

// The literal holds three bytes and no inner null, so size() is 3 and just the mark is cut off.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

size_t Utf8CharAt(std::string_view text, size_t i, unsigned int &code) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t extra;
    if (c < 0x80) {
        code = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        code = c & 0x07;
    } else {
        return 0;
    }
    // The last byte needed is text[i + extra]: a lead byte with extra 2 needs i + 2 to be below
    // size().
    if (i + extra >= text.size()) {
        return 0;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: E4 BD A0 gives 0x4, then 0x13D, then 0x4F60.
        code = (code << 6) | (d & 0x3F);
    }
    // Indexed by extra, the least code point that needs that many continuation bytes: C0 80
    // decodes to 0, below 0x80, and is refused.
    const unsigned int minimum[] = {0, 0x80, 0x800, 0x10000};
    if (code < minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return extra + 1;
}

bool IsValidUtf8(std::string_view text) {
    unsigned int code;
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8CharAt(text, i, code);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string ReplyBytesToUtf8(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
    }
    // The choice is made for the whole reply: one broken character sends all of it through GBK.
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return GbkToUtf8(bytes);
}

}  // namespace tovan
