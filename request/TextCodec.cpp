#include "request/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <algorithm>

namespace tovan {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Converts with iconv, turning each unconvertible input sequence into `replacement` so a
// bad byte never loses the rest of the text. UTF-8 input (`skipOnError` 0) is handed over in
// pieces of whole characters: after a character it cannot convert, iconv works the rest of the
// input it was given over again, which over the whole text would cost its length per such
// character.
std::string Convert(std::string_view input, const char *to, const char *from, std::string_view replacement,
                    int skipOnError) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::string(input);
    }
    constexpr size_t kPiece = 256;
    std::string out;
    out.reserve(input.size() * 3 / 2 + 4);
    char buffer[1024];
    char *in = const_cast<char *>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        size_t piece = inLeft;
        if (skipOnError == 0 && piece > kPiece) {
            piece = kPiece;
            while (piece > 1 && IsContinuationByte(in[piece])) --piece;
        }
        size_t pieceLeft = piece;
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &pieceLeft, &outPtr, &outLeft);
        inLeft -= piece - pieceLeft;
        out.append(buffer, outPtr - buffer);
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL (a sequence cut short at the end): replace and go on.
            out.append(replacement);
            size_t skip = static_cast<size_t>(skipOnError);
            if (skipOnError == 0) {  // UTF-8 input: skip the whole broken character
                skip = 1;
                while (skip < inLeft && IsContinuationByte(in[skip])) {
                    ++skip;
                }
            }
            skip = std::min(skip, inLeft);
            in += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) {
        return std::string(gbk);
    }
    return Convert(gbk, "UTF-8", "GBK", "\xEF\xBF\xBD", 1);
}

std::string Utf8ToGbk(std::string_view utf8) {
    if (IsAscii(utf8)) {
        return std::string(utf8);
    }
    return Convert(utf8, "GBK", "UTF-8", "?", 0);
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra;
        unsigned int code;
        if (c < 0x80) {
            ++i;
            continue;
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
            return false;
        }
        if (i + extra >= text.size()) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (d & 0x3F);
        }
        const unsigned int minimum[] = {0, 0x80, 0x800, 0x10000};
        if (code < minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string ReplyBytesToUtf8(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
    }
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return GbkToUtf8(bytes);
}

}  // namespace tovan
