#include "request/Money.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tovan {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A decimal number: optional sign, digits with at most one point, optional exponent.
bool IsDecimalNumber(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == text.size();
}

// A decimal number times `scale`, rounded half to even on the binary product: 12.345 * 100 lands
// exactly on 1234.5 and goes to 1234, 2.675 * 100 on 267.5 goes to 268, and 1.005 * 100 lies
// below 100.5 and goes to 100. The range is that of the fen value itself, so every fen text
// written back is read again.
std::optional<std::int64_t> ScaledFen(std::string_view amount, double scale) {
    const std::string_view text = Trim(amount);
    if (!IsDecimalNumber(text)) return std::nullopt;
    const std::string copy(text);
    const double fen = std::nearbyint(std::strtod(copy.c_str(), nullptr) * scale);
    if (!std::isfinite(fen) || std::fabs(fen) > static_cast<double>(kMaxFen)) return std::nullopt;
    return static_cast<std::int64_t>(fen);
}

}  // namespace

InvalidAmount::InvalidAmount(const std::string &text)
    : std::invalid_argument("'" + text + "' is not a valid amount"), text_(text) {}

std::optional<std::int64_t> ReadYuan(std::string_view yuan) { return ScaledFen(yuan, 100.0); }

std::optional<std::int64_t> ReadFen(std::string_view fen) { return ScaledFen(fen, 1.0); }

std::int64_t YuanToFen(std::string_view yuan) {
    const auto fen = ReadYuan(yuan);
    if (!fen) throw InvalidAmount(std::string(yuan));
    return *fen;
}

std::int64_t PaymentFen(std::string_view yuan) {
    const std::int64_t fen = YuanToFen(yuan);
    if (fen < 1) {
        throw InvalidAmount(std::string(yuan));
    }
    return fen;
}

std::string YuanToFenText(std::string_view yuan) { return std::to_string(YuanToFen(yuan)); }

std::string FenToYuanText(std::int64_t fen) {
    // Unsigned, so the magnitude of the most negative value is representable too.
    const std::uint64_t magnitude = fen < 0 ? 0 - static_cast<std::uint64_t>(fen) : static_cast<std::uint64_t>(fen);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", fen < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
    return buffer;
}

std::string ShortestYuan(std::int64_t fen) {
    const std::uint64_t magnitude = fen < 0 ? 0 - static_cast<std::uint64_t>(fen) : static_cast<std::uint64_t>(fen);
    std::string out = fen < 0 ? "-" : "";
    out += std::to_string(magnitude / 100);
    const unsigned cents = static_cast<unsigned>(magnitude % 100);
    if (cents != 0) {
        out += '.';
        out += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) out += static_cast<char>('0' + cents % 10);
    }
    return out;
}

std::string StatementType(std::string_view type) {
    if (type == "0") return "ALL";
    if (type == "1") return "SUCCESS";
    if (type == "2") return "REFUND";
    return std::string(type);
}

}  // namespace tovan
