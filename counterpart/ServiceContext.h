#pragma once
// What every part of the counterpart shares: the store, the clock, the keys and small
// text helpers for the formats the terminal reads (fen integers, yuan texts, 14-digit times).
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "counterpart/Database.h"
#include "request/DeploySettings.h"
#include "request/Money.h"

namespace tovan::counterpart {

using OrderedJson = nlohmann::ordered_json;

// The member and invoice calls carry a few short texts; a body beyond this is refused unread.
inline constexpr size_t kMaxJsonBody = 64 * 1024;

struct ServiceContext {
    Database &db;
    const DeploySettings &deploy;
    std::function<std::time_t()> clock;

    std::time_t Now() const { return clock ? clock() : std::time(nullptr); }
};

// Reply text as the terminal reads it: ASCII with JSON escapes for everything else.
std::string ReplyText(const OrderedJson &value);

std::string TimeDigits(std::time_t t);        // "YYYYMMDDhhmmss", local time
std::string TimeDashed(std::time_t t);        // "YYYY-MM-DD hh:mm:ss"
std::string DateDashed(std::time_t t);        // "YYYY-MM-DD"
// "YYYYMMDDhhmmss" -> "YYYY-MM-DD hh:mm:ss"; anything else unchanged.
std::string DigitsToDashed(const std::string &digits);
// "2024-02-01" or "20240201" -> "20240201"; empty when it is not a date.
std::string NormalizeDate(const std::string &date);

std::optional<std::int64_t> ParseFen(std::string_view text);   // "-500" -> -500; "1.5" -> none
std::optional<std::int64_t> ParseYuan(std::string_view text);  // "12.3" -> 1230; "abc" -> none
// One amount of a request, as a payment service takes it: at most 100 million yuan either way,
// so that no sum or product of amounts overflows.
inline constexpr std::int64_t kMaxAmountFen = 10'000'000'000;
std::optional<std::int64_t> ParseAmountFen(std::string_view text);
std::optional<std::int64_t> ParseAmountYuan(std::string_view text);
bool IsAlphanumeric(std::string_view text);
// A fresh id: prefix + 14 time digits + 6 random digits.
std::string NewId(std::string_view prefix, std::time_t now);

using Params = std::map<std::string, std::string>;

// A parameter, "" when it was not sent.
std::string Get(const Params &params, const char *key);
// A stored whole number (fen, counts); 0 when the column is empty.
std::int64_t Int(const Row &row, const char *column);
std::optional<Row> First(std::vector<Row> rows);

// The quoted shop list of the lists ("'-1','0001'") as plain shop ids, "-1" dropped.
std::vector<std::string> ParseShopList(const std::string &list);

}  // namespace tovan::counterpart
