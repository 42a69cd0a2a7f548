// The Windows form of the GBK conversions, through the system's code page 936.
#include "request/TextCodec.h"
#include "request/TextCodecWin32.h"

#include <windows.h>

#include <climits>

namespace tovan {

namespace {

constexpr UINT kGbk = 936;
constexpr wchar_t kReplacement = 0xFFFD;

// Code page 936 gives the user-defined areas of GBK characters of the private use area; the
// POSIX form (and so the terminal) counts them as no characters. Both forms treat them alike,
// so the same bytes are signed alike on either platform.
bool IsPrivateUse(unsigned int code) { return code >= 0xE000 && code <= 0xF8FF; }

bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

// GBK bytes to UTF-16, or nothing when a byte does not form a character of code page 936.
bool DecodeStrict(std::string_view gbk, std::wstring &wide) {
    if (gbk.size() > INT_MAX) return false;
    const int n = static_cast<int>(gbk.size());
    const int length = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), n, nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<size_t>(length));
    if (MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), n, wide.data(), length) != length) return false;
    for (wchar_t c : wide) {
        if (IsPrivateUse(c)) return false;
    }
    return true;
}

// One character at the start of `gbk` (two bytes, or one), or nothing.
size_t DecodeOne(std::string_view gbk, wchar_t *out) {
    for (int bytes = gbk.size() >= 2 ? 2 : 1; bytes >= 1; --bytes) {
        if (MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), bytes, out, 1) == 1 && !IsPrivateUse(*out)) {
            return static_cast<size_t>(bytes);
        }
    }
    return 0;
}

std::string WideToMultiByte(const std::wstring &wide, UINT codePage, DWORD flags, const char *defaultChar) {
    if (wide.empty() || wide.size() > INT_MAX) return {};
    const int n = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), n, nullptr, 0, defaultChar, nullptr);
    if (length <= 0) return {};
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), n, out.data(), length, defaultChar, nullptr);
    return out;
}

// The next UTF-8 character at `i` as a code point; a broken one gives nothing and is
// skipped whole (its lead byte and the continuation bytes after it), as iconv's callers do.
bool NextCodePoint(std::string_view text, size_t &i, unsigned int &code) {
    if (const size_t length = Utf8CharAt(text, i, code)) {
        i += length;
        return true;
    }
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return false;
}

}  // namespace

std::string WideToUtf8(const std::wstring &wide) { return WideToMultiByte(wide, CP_UTF8, 0, nullptr); }

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) {
        return std::string(gbk);
    }
    std::wstring wide;
    if (!DecodeStrict(gbk, wide)) {
        // Character by character, so a bad byte becomes U+FFFD and never loses the rest.
        wide.clear();
        wide.reserve(gbk.size());
        size_t i = 0;
        while (i < gbk.size()) {
            wchar_t c = 0;
            const size_t used = DecodeOne(gbk.substr(i), &c);
            wide.push_back(used ? c : kReplacement);
            i += used ? used : 1;
        }
    }
    return WideToMultiByte(wide, CP_UTF8, 0, nullptr);
}

std::string Utf8ToGbk(std::string_view utf8) {
    if (IsAscii(utf8)) {
        return std::string(utf8);
    }
    // Characters beyond the 16-bit plane, of the private use area and broken sequences are not
    // in GBK: "?" stands for each. The rest goes through the code page in one call, without
    // best-fit look-alikes.
    std::wstring wide;
    wide.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned int code = 0;
        const bool valid = NextCodePoint(utf8, i, code);
        wide.push_back(valid && code < 0x10000 && !IsPrivateUse(code) ? static_cast<wchar_t>(code) : L'?');
    }
    return WideToMultiByte(wide, kGbk, WC_NO_BEST_FIT_CHARS, "?");
}

}  // namespace tovan
