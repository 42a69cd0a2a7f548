// The POSIX form of the GBK conversions, through iconv (TextCodecWin32.cpp is the Windows form).
#include "request/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <algorithm>

namespace tovan {

namespace {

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

}  // namespace tovan
