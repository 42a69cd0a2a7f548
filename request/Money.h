#pragma once
// Money and statement-type conversions of the request builders.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovan {

// Raised by a builder whose "fen" argument is not a decimal number; the caller reports it
// in its own words.
class InvalidAmount : public std::invalid_argument {
public:
    explicit InvalidAmount(const std::string &text);
    const std::string &text() const { return text_; }

private:
    std::string text_;
};

// The largest amount in fen, either sign: 15 digits, which a double still holds exactly and
// whose sums and differences stay far from the 64-bit limits.
inline constexpr std::int64_t kMaxFen = 999'999'999'999'999;

// Yuan text to whole fen: rounded to 2 decimals, half to even on the binary value of the
// number (12.345 -> 1234, 12.3 -> 1230, 0.01 -> 1). Throws InvalidAmount, also when the fen
// value lies beyond kMaxFen, so every accepted value's FenToYuanText is accepted again.
std::int64_t YuanToFen(std::string_view yuan);
std::string YuanToFenText(std::string_view yuan);

// The readers of amounts that arrive as text (replies, stored values, what a window shows):
// yuan text by YuanToFen's rules, fen text (a decimal number of fen) rounded half to even to
// whole fen within kMaxFen. Nothing when the text is no amount; either sign is kept.
std::optional<std::int64_t> ReadYuan(std::string_view yuan);
std::optional<std::int64_t> ReadFen(std::string_view fen);

// An amount that is a payment or a refund: YuanToFen of at least 1 fen, else InvalidAmount.
std::int64_t PaymentFen(std::string_view yuan);

// Whole fen as yuan text with two decimals (1230 -> "12.30", -5 -> "-0.05").
std::string FenToYuanText(std::int64_t fen);
// Whole fen in the shortest decimal form of yuan: 1230 as "12.3", 100 as "1", -5 as "-0.05".
std::string ShortestYuan(std::int64_t fen);

// Statement type: "0" -> "ALL", "1" -> "SUCCESS", "2" -> "REFUND", anything else unchanged.
std::string StatementType(std::string_view type);

}  // namespace tovan
