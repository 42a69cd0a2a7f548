#pragma once
// Turns an ordered list of request parameters into the signed GET URL of the payment
// service: canonical query, keyed scrambler, random token, MD5 and percent-encoding.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovan {

// Entries "key-value"; the key is everything before the first hyphen, so values may hold hyphens.
using RequestParams = std::vector<std::string>;

// Receives the signing debug lines while the terminal's debug log is on. The terminal's
// sink hands lines from worker threads over to the UI thread.
class DebugLog {
public:
    virtual ~DebugLog() = default;
    virtual void AddLine(const std::string &line) = 0;
};

inline constexpr std::string_view kRouteZfmod = "zfmod/";
inline constexpr std::string_view kRouteF2fpay = "f2fpay/";

// What a signature needs beside the request itself.
struct SigningContext {
    std::string requestKey;         // 16 characters, scrambles reqmsg
    std::string tokenKey;           // 15 characters, scrambles ranstr and signstr
    std::string fallbackBase;       // used when a builder is given an empty base
    DebugLog *debugLog = nullptr;   // the terminal's debug log while it is on; zfmod has none
    // Draws the random token; empty means RandomToken(8). Tests inject a fixed token here.
    std::function<std::string()> token;
};

// Sorts the list (case-insensitively by the whole entry) and joins key=value pairs with "&".
std::string CanonicalQuery(RequestParams &params);

// The service's keyed scrambler; result is lower-case hex, 4*(n + floor(2n/K) + 1) long.
std::string ScrambleHex(std::string_view data, std::string_view key);

// The service's side of ScrambleHex: gives back the data, or nothing when the text was not
// scrambled with this key.
std::optional<std::string> UnscrambleHex(std::string_view scrambled, std::string_view key);

// `count` characters from [A-Za-z0-9], drawn from the OS random source.
std::string RandomToken(int count);

// MD5 of the UTF-8 text as 32 lower-case hex digits.
std::string Md5Hex(std::string_view text);

// encodeURIComponent of the UTF-8 text: everything outside A-Z a-z 0-9 - _ . ! ~ * ' ( ) is %XX.
std::string PercentEncode(std::string_view text);

// Sorts the list and writes key=percent-encoded-value pairs joined with "&". Writes one
// "ResponseSTR:" line per entry to the debug log when one is given.
std::string EncodeQuery(RequestParams &params, DebugLog *debugLog = nullptr);

// The full request URL. The list is emptied and refilled with the signed entries
// (reqmsg, ranstr, body, goods on route "f2fpay/" only, signstr).
std::string BuildSignedUrl(RequestParams &params, const SigningContext &context, std::string_view base,
                           std::string_view body, std::string_view method, std::string_view route,
                           std::string_view goods = {});

}  // namespace tovan
