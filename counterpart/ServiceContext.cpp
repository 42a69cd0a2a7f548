/*
 * Converts between the texts of requests, replies and stored rows and the values the services work
 * with: fen counts, local times and shop ids. Amount text passes through ParseFen or ParseYuan,
 * and the ParseAmount variants then apply the size limit to the result. Text that does not parse
 * as an amount gives an empty optional, so callers must test before use. The only state kept
 * between calls is in NewId: a counter shared by the threads and a generator for each thread.
 */
#include "counterpart/ServiceContext.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>

namespace tovan::counterpart {

std::string ReplyText(const OrderedJson &value) {
    // Invalid UTF-8 is replaced here; with the default handler dump would throw on it.
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

namespace {

std::tm Local(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string Format(std::time_t t, const char *format) {
    const std::tm tm = Local(t);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &tm);
    return buffer;
}

bool AllDigits(std::string_view s) {
    // all_of is true for an empty range, hence the separate test; unsigned char keeps bytes above
    // 127 from reaching isdigit as negative values.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::string TimeDigits(std::time_t t) { return Format(t, "%Y%m%d%H%M%S"); }
std::string TimeDashed(std::time_t t) { return Format(t, "%Y-%m-%d %H:%M:%S"); }
std::string DateDashed(std::time_t t) { return Format(t, "%Y-%m-%d"); }

std::string DigitsToDashed(const std::string &d) {
    if (d.size() != 14 || !AllDigits(d)) return d;
    return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " " + d.substr(8, 2) + ":" +
           d.substr(10, 2) + ":" + d.substr(12, 2);
}

std::string NormalizeDate(const std::string &date) {
    std::string digits;
    for (char c : date)
        if (c != '-') digits += c;
    return digits.size() == 8 && AllDigits(digits) ? digits : std::string();
}

std::optional<std::int64_t> ParseFen(std::string_view text) {
    std::int64_t value = 0;
    const char *end = text.data() + text.size();
    if (text.empty()) return std::nullopt;
    // from_chars takes no leading space or plus sign, and the ptr check refuses trailing text such
    // as the ".5" of "1.5".
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseYuan(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if ((!whole.empty() && !AllDigits(whole)) || (!fraction.empty() && !AllDigits(fraction))) return std::nullopt;
    // Twelve digits times 100 still fit easily in 64 bits, so the multiplication below cannot
    // overflow.
    if (whole.size() > 12) return std::nullopt;
    std::int64_t fen = whole.empty() ? 0 : *ParseFen(whole) * 100;
    if (!fraction.empty()) fen += (fraction[0] - '0') * 10;
    if (fraction.size() > 1) fen += fraction[1] - '0';
    // The third decimal alone decides the rounding, and the sign is applied last, so halves move
    // away from zero: "12.345" gives 1200 + 30 + 4 + 1 = 1235 and "-12.345" gives -1235.
    if (fraction.size() > 2 && fraction[2] >= '5') fen += 1;
    return negative ? -fen : fen;
}

namespace {

std::optional<std::int64_t> Bounded(std::optional<std::int64_t> fen) {
    if (fen && (*fen > kMaxAmountFen || *fen < -kMaxAmountFen)) return std::nullopt;
    return fen;
}

}  // namespace

std::optional<std::int64_t> ParseAmountFen(std::string_view text) { return Bounded(ParseFen(text)); }
std::optional<std::int64_t> ParseAmountYuan(std::string_view text) { return Bounded(ParseYuan(text)); }

bool IsAlphanumeric(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
}

std::string NewId(std::string_view prefix, std::time_t now) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 generator{std::random_device{}()};
    // The counter fills the upper three digits and the random part the lower three, so consecutive
    // ids differ even within one second: counter 7 and random 42 give "007042".
    const unsigned serial = (counter++ % 1000u) * 1000u + generator() % 1000u;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06u", serial);
    return std::string(prefix) + TimeDigits(now) + digits;
}

std::string Get(const Params &params, const char *key) {
    const auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

std::int64_t Int(const Row &row, const char *column) {
    const auto it = row.find(column);
    return it == row.end() ? 0 : ParseFen(it->second).value_or(0);
}

std::optional<Row> First(std::vector<Row> rows) {
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Traced on "'-1','0001'": the first closing quote drops "-1", the comma finds nothing pending,
// and the next closing quote adds "0001". Unquoted ids end at a comma or space; inside quotes both
// belong to the id.
std::vector<std::string> ParseShopList(const std::string &list) {
    std::vector<std::string> ids;
    std::string current;
    bool quoted = false;
    for (char c : list) {
        if (c == '\'') {
            if (quoted && current != "-1" && !current.empty()) ids.push_back(current);
            current.clear();
            quoted = !quoted;
        } else if (quoted) {
            current += c;
        } else if (c != ',' && c != ' ') {
            current += c;
        } else if (!current.empty()) {
            if (current != "-1") ids.push_back(current);
            current.clear();
        }
    }
    // A last unquoted id has no separator after it and is added here; text after an unclosed quote
    // is dropped.
    if (!quoted && !current.empty() && current != "-1") ids.push_back(current);
    return ids;
}

}  // namespace tovan::counterpart
