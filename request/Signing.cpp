#include "request/Signing.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

#include "request/SystemCrypto.h"

namespace tovan {

namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr char kHexLower[] = "0123456789abcdef";
constexpr std::string_view kTokenAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

using HexTable = std::array<std::array<char, 2>, 256>;

constexpr HexTable MakeHexTable(const char *digits) {
    HexTable table{};
    for (int c = 0; c < 256; ++c) table[c] = {digits[c >> 4], digits[c & 0x0F]};
    return table;
}

constexpr HexTable kHexPairsUpper = MakeHexTable(kHexUpper);
constexpr HexTable kHexPairsLower = MakeHexTable(kHexLower);

std::string HexOf(std::string_view bytes, const HexTable &pairs) {
    std::string out(bytes.size() * 2, '\0');
    char *p = out.data();
    for (unsigned char c : bytes) {
        std::memcpy(p, pairs[c].data(), 2);
        p += 2;
    }
    return out;
}

// A data byte as the scrambler writes it: its two upper-case hex digits, each as lower-case hex.
constexpr std::array<std::array<char, 4>, 256> MakeScrambledBytes() {
    std::array<std::array<char, 4>, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const auto high = kHexPairsLower[static_cast<unsigned char>(kHexUpper[c >> 4])];
        const auto low = kHexPairsLower[static_cast<unsigned char>(kHexUpper[c & 0x0F])];
        table[c] = {high[0], high[1], low[0], low[1]};
    }
    return table;
}

constexpr std::array<std::array<char, 4>, 256> kScrambledBytes = MakeScrambledBytes();

constexpr std::array<bool, 256> MakeUnreservedTable() {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }
    for (char c : std::string_view("-_.!~*'()")) table[static_cast<unsigned char>(c)] = true;
    return table;
}

constexpr std::array<bool, 256> kUnreserved = MakeUnreservedTable();

constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return table;
}

constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

bool LessIgnoringCase(const std::string &a, const std::string &b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = kFold[static_cast<unsigned char>(a[i])];
        const unsigned char y = kFold[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Entries that compare equal ignoring case keep a stable order, so the same list always
// gives the same query. Lists are a handful of entries: an insertion sort needs no buffer.
void SortParams(RequestParams &params) {
    for (size_t i = 1; i < params.size(); ++i) {
        for (size_t k = i; k > 0 && LessIgnoringCase(params[k], params[k - 1]); --k) {
            std::swap(params[k], params[k - 1]);
        }
    }
}

std::pair<std::string_view, std::string_view> SplitEntry(std::string_view entry) {
    const size_t hyphen = entry.find('-');
    if (hyphen == std::string_view::npos) {
        return {entry, {}};
    }
    return {entry.substr(0, hyphen), entry.substr(hyphen + 1)};
}

// Round i of the scrambler inserts "~" and key[j] at this index of the working text.
size_t InsertIndex(size_t round, size_t keyLength, size_t workingLength, size_t *keyPosition) {
    size_t j = round < keyLength ? round + 1 : round - keyLength + 1;
    j = std::min(j, keyLength);
    *keyPosition = j;
    const size_t p = round * keyLength + j;
    const size_t n = 2 * (p / 2);
    if (n == 0) {
        return 0;
    }
    return std::min(n - 1, workingLength);
}

// The scrambler's rounds played out in one pass over the result. Every round inserts at or
// behind the place of the round before, so the text in front of that place is final: what
// follows it is the pairs inserted there (the latest first, a stack) and then the data digits
// not yet passed. `digit()` stands for the next data digit, `inserted(c)` for an inserted
// character, both called in the order of the scrambled text.
template <typename Digit, typename Inserted>
void PlayRounds(size_t dataHexLength, std::string_view key, Digit digit, Inserted inserted) {
    const size_t rounds = dataHexLength / key.size();
    std::string pending;  // inserted characters behind the final text, the next one last
    size_t digitsLeft = dataHexLength;
    size_t placed = 0;
    auto pass = [&](size_t count) {
        for (; count > 0; --count) {
            if (!pending.empty()) {
                inserted(pending.back());
                pending.pop_back();
            } else if (digitsLeft > 0) {
                digit();
                --digitsLeft;
            }
        }
    };
    for (size_t i = 0; i <= rounds; ++i) {
        size_t j = 0;
        const size_t at = InsertIndex(i, key.size(), dataHexLength + 2 * i, &j);
        pass(at - std::min(at, placed));
        placed = std::max(at, placed);
        pending.push_back(key[j - 1]);
        pending.push_back('~');
    }
    pass(pending.size() + digitsLeft);
}

// Hex digits of one case only: the scrambler writes its result in lower case and the data
// inside it in upper case, and a text in any other form was not made by it.
int HexValue(char c, bool upper) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!upper && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (upper && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> FromHex(std::string_view hex, bool upper) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i], upper);
        const int low = HexValue(hex[i + 1], upper);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

void AppendScrambleHex(std::string &out, std::string_view data, std::string_view key) {
    if (key.empty()) {
        out.append(HexOf(HexOf(data, kHexPairsUpper), kHexPairsLower));
        return;
    }
    const size_t dataHexLength = data.size() * 2;
    const size_t rounds = dataHexLength / key.size();
    // Where round i puts its pair, and with which key character; cheap enough to ask twice.
    auto round = [&](size_t i, char *keyChar) {
        size_t j = 0;
        const size_t at = InsertIndex(i, key.size(), dataHexLength + 2 * i, &j);
        *keyChar = key[j - 1];
        return at;
    };
    bool ascending = true;
    char keyChar = 0;
    for (size_t i = 1, previous = round(0, &keyChar); i <= rounds && ascending; ++i) {
        const size_t at = round(i, &keyChar);
        ascending = at >= previous + 2;
        previous = at;
    }
    if (!ascending) {
        // Short keys make later rounds insert inside earlier pairs: play the rounds out.
        const size_t start = out.size();
        out.resize(start + 2 * (dataHexLength + 2 * (rounds + 1)));
        char *p = out.data() + start;
        size_t digit = 0;
        PlayRounds(
            dataHexLength, key,
            [&] {
                const unsigned char byte = static_cast<unsigned char>(data[digit / 2]);
                const unsigned char nibble = digit % 2 == 0 ? byte >> 4 : byte & 0x0F;
                std::memcpy(p, kScrambledBytes[nibble].data() + 2, 2);
                p += 2;
                ++digit;
            },
            [&](char c) {
                std::memcpy(p, kHexPairsLower[static_cast<unsigned char>(c)].data(), 2);
                p += 2;
            });
        return;
    }
    // Every pair lands behind the one before, so each stays where it was put: write the
    // result in one pass, hex digit by hex digit of the data, with the pairs in between.
    const size_t start = out.size();
    out.resize(start + 2 * (dataHexLength + 2 * (rounds + 1)));
    char *p = out.data() + start;
    size_t digit = 0;
    auto copyDigitsUpTo = [&](size_t end) {
        while (digit < end) {
            const unsigned char byte = static_cast<unsigned char>(data[digit / 2]);
            if (digit % 2 == 0 && digit + 2 <= end) {
                std::memcpy(p, kScrambledBytes[byte].data(), 4);
                p += 4;
                digit += 2;
            } else {
                const unsigned char nibble = digit % 2 == 0 ? byte >> 4 : byte & 0x0F;
                std::memcpy(p, kScrambledBytes[nibble].data() + 2, 2);
                p += 2;
                ++digit;
            }
        }
    };
    for (size_t i = 0; i <= rounds; ++i) {
        copyDigitsUpTo(round(i, &keyChar) - 2 * i);
        std::memcpy(p, kHexPairsLower['~'].data(), 2);
        std::memcpy(p + 2, kHexPairsLower[static_cast<unsigned char>(keyChar)].data(), 2);
        p += 4;
    }
    copyDigitsUpTo(dataHexLength);
}

void AppendPercentEncoded(std::string &out, std::string_view text) {
    const size_t start = out.size();
    out.resize(start + text.size() * 3);
    char *p = out.data() + start;
    size_t i = 0;
    while (i < text.size()) {
        // Signed values are mostly long hex runs: copy each run of unreserved bytes at once.
        size_t run = i;
        while (run < text.size() && kUnreserved[static_cast<unsigned char>(text[run])]) ++run;
        std::memcpy(p, text.data() + i, run - i);
        p += run - i;
        if (run == text.size()) break;
        const unsigned char c = static_cast<unsigned char>(text[run]);
        *p++ = '%';
        std::memcpy(p, kHexPairsUpper[c].data(), 2);
        p += 2;
        i = run + 1;
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

}  // namespace

std::string CanonicalQuery(RequestParams &params) {
    SortParams(params);
    size_t length = 0;
    for (const std::string &entry : params) length += entry.size() + 1;
    std::string query;
    query.reserve(length);
    for (const std::string &entry : params) {
        const auto [key, value] = SplitEntry(entry);
        if (!query.empty()) {
            query.push_back('&');
        }
        query.append(key);
        query.push_back('=');
        query.append(value);
    }
    return query;
}

std::string ScrambleHex(std::string_view data, std::string_view key) {
    std::string out;
    AppendScrambleHex(out, data, key);
    return out;
}

std::optional<std::string> UnscrambleHex(std::string_view scrambled, std::string_view key) {
    const std::optional<std::string> working = FromHex(scrambled, false);
    if (!working) {
        return std::nullopt;
    }
    if (key.empty()) {
        return FromHex(*working, true);
    }
    // The data hex length L is the one whose scrambled length matches: L + 2 * (L / K + 1).
    const size_t total = working->size();
    size_t dataHexLength = 0;
    bool found = false;
    for (size_t l = 0; l <= total; l += 2) {
        const size_t length = l + 2 * (l / key.size() + 1);
        if (length == total) {
            dataHexLength = l;
            found = true;
            break;
        }
        if (length > total) {
            break;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    // The data digits are what is left between the inserted pairs, each of which must be there.
    std::string digits;
    digits.reserve(dataHexLength);
    size_t at = 0;
    bool pairsFound = true;
    PlayRounds(
        dataHexLength, key, [&] { digits.push_back((*working)[at++]); },
        [&](char c) { pairsFound = (*working)[at++] == c && pairsFound; });
    if (!pairsFound) {
        return std::nullopt;
    }
    return FromHex(digits, true);
}

std::string RandomToken(int count) {
    // Bytes come from the OS-seeded CSPRNG in blocks, each byte used once: asking it for
    // every token costs more than the whole signature.
    thread_local std::array<unsigned char, 4096> pool;
    thread_local size_t used = pool.size();
    std::string token;
    token.reserve(static_cast<size_t>(std::max(count, 0)));
    while (static_cast<int>(token.size()) < count) {
        if (used == pool.size()) {
            if (!SystemRandomBytes(pool.data(), pool.size())) {
                throw std::runtime_error("the system random source failed");
            }
            used = 0;
        }
        const unsigned char b = pool[used++];
        // 248 = 4 * 62: dropping the bytes above keeps every character equally likely.
        if (b < 248) {
            token.push_back(kTokenAlphabet[b % kTokenAlphabet.size()]);
        }
    }
    return token;
}

std::string Md5Hex(std::string_view text) {
    const auto digest = Md5Digest(text);
    return HexOf(std::string_view(reinterpret_cast<const char *>(digest.data()), digest.size()), kHexPairsLower);
}

std::string PercentEncode(std::string_view text) {
    std::string out;
    AppendPercentEncoded(out, text);
    return out;
}

std::string EncodeQuery(RequestParams &params, DebugLog *debugLog) {
    SortParams(params);
    std::string query;
    for (size_t i = 0; i < params.size(); ++i) {
        const auto [key, value] = SplitEntry(params[i]);
        if (i > 0) {
            query.push_back('&');
        }
        query.append(key);
        query.push_back('=');
        query.append(PercentEncode(value));
    }
    if (debugLog) {
        for (const std::string &entry : params) {
            debugLog->AddLine("ResponseSTR:" + entry);
        }
    }
    return query;
}

std::string BuildSignedUrl(RequestParams &params, const SigningContext &context, std::string_view base,
                           std::string_view body, std::string_view method, std::string_view route,
                           std::string_view goods) {
    const std::string_view usedBase = base.empty() ? std::string_view(context.fallbackBase) : base;
    const bool logged = context.debugLog && route == kRouteZfmod;

    // The signed entries are built in place ("reqmsg-" + value ...) and later moved into the list.
    std::string reqmsgEntry = "reqmsg-";
    AppendScrambleHex(reqmsgEntry, CanonicalQuery(params), context.requestKey);
    const std::string_view reqmsg = std::string_view(reqmsgEntry).substr(7);
    if (logged) {
        context.debugLog->AddLine("reqmsg:" + std::string(reqmsg));
    }
    const size_t part = std::min<size_t>(8, reqmsg.size());
    std::string folded;
    folded.reserve(2 * part + 8);
    folded.append(reqmsg.substr(reqmsg.size() - part)).append(reqmsg.substr(0, part));
    if (logged) {
        context.debugLog->AddLine("reqmsg2:" + folded);
    }
    const std::string token = context.token ? context.token() : RandomToken(8);
    std::string ranstrEntry = "ranstr-";
    AppendScrambleHex(ranstrEntry, token, context.tokenKey);
    std::string signstrEntry = "signstr-";
    AppendScrambleHex(signstrEntry, Md5Hex(folded.append(token)), context.tokenKey);

    // Sorted, the signed entries always stand as body, goods, ranstr, reqmsg, signstr, and the
    // last three are lower-case hex that encoding leaves unchanged: the query is written directly.
    const bool withGoods = route == kRouteF2fpay;
    std::string url;
    url.reserve(usedBase.size() + route.size() + method.size() + 3 * (body.size() + goods.size()) +
                ranstrEntry.size() + reqmsgEntry.size() + signstrEntry.size() + 24);
    url.append(usedBase).append(route).append(method).append(".php?body=");
    AppendPercentEncoded(url, body);
    if (withGoods) {
        url.append("&goods=");
        AppendPercentEncoded(url, goods);
    }
    url.append("&ranstr=").append(ranstrEntry, 7).append("&reqmsg=").append(reqmsg);
    url.append("&signstr=").append(signstrEntry, 8);

    params.clear();
    params.push_back("body-" + std::string(body));
    if (withGoods) {
        params.push_back("goods-" + std::string(goods));
    }
    params.push_back(std::move(ranstrEntry));
    params.push_back(std::move(reqmsgEntry));
    params.push_back(std::move(signstrEntry));
    if (context.debugLog) {
        for (const std::string &entry : params) {
            context.debugLog->AddLine("ResponseSTR:" + entry);
        }
    }
    return url;
}

}  // namespace tovan
