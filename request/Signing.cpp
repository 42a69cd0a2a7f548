#include "Signing.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace tovan {

namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr char kHexLower[] = "0123456789abcdef";
constexpr std::string_view kTokenAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string HexOf(std::string_view bytes, const char *digits) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0x0F]);
    }
    return out;
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool LessIgnoringCase(const std::string &a, const std::string &b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(FoldCase(x)) < static_cast<unsigned char>(FoldCase(y));
    });
}

// Entries that compare equal ignoring case keep a stable order, so the same list always
// gives the same query.
void SortParams(RequestParams &params) { std::stable_sort(params.begin(), params.end(), LessIgnoringCase); }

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

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

}  // namespace

std::string CanonicalQuery(RequestParams &params) {
    SortParams(params);
    std::string query;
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
    std::string working = HexOf(data, kHexUpper);
    if (!key.empty()) {
        const size_t rounds = working.size() / key.size();
        working.reserve(working.size() + 2 * (rounds + 1));
        for (size_t i = 0; i <= rounds; ++i) {
            size_t j = 0;
            const size_t at = InsertIndex(i, key.size(), working.size(), &j);
            const char pair[2] = {'~', key[j - 1]};
            working.insert(at, pair, 2);
        }
    }
    return HexOf(working, kHexLower);
}

std::optional<std::string> UnscrambleHex(std::string_view scrambled, std::string_view key) {
    std::optional<std::string> working = FromHex(scrambled);
    if (!working) {
        return std::nullopt;
    }
    if (!key.empty()) {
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
        const size_t rounds = dataHexLength / key.size();
        for (size_t i = rounds + 1; i-- > 0;) {
            const size_t lengthBefore = dataHexLength + 2 * i;
            size_t j = 0;
            const size_t at = InsertIndex(i, key.size(), lengthBefore, &j);
            if (at + 2 > working->size() || (*working)[at] != '~' || (*working)[at + 1] != key[j - 1]) {
                return std::nullopt;
            }
            working->erase(at, 2);
        }
    }
    return FromHex(*working);
}

std::string RandomToken(int count) {
    std::string token;
    token.reserve(static_cast<size_t>(std::max(count, 0)));
    unsigned char buffer[64];
    while (static_cast<int>(token.size()) < count) {
        if (RAND_bytes(buffer, sizeof buffer) != 1) {
            throw std::runtime_error("the system random source failed");
        }
        for (unsigned char b : buffer) {
            // 248 = 4 * 62: dropping the bytes above keeps every character equally likely.
            if (b < 248 && static_cast<int>(token.size()) < count) {
                token.push_back(kTokenAlphabet[b % kTokenAlphabet.size()]);
            }
        }
    }
    return token;
}

std::string Md5Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 is not available");
    }
    return HexOf(std::string_view(reinterpret_cast<const char *>(digest), length), kHexLower);
}

std::string PercentEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHexUpper[c >> 4]);
            out.push_back(kHexUpper[c & 0x0F]);
        }
    }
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
    const std::string usedBase = base.empty() ? context.fallbackBase : std::string(base);
    const bool logged = context.debugLog && route == kRouteZfmod;

    const std::string reqmsg = ScrambleHex(CanonicalQuery(params), context.requestKey);
    if (logged) {
        context.debugLog->AddLine("reqmsg:" + reqmsg);
    }
    const size_t part = std::min<size_t>(8, reqmsg.size());
    const std::string folded = reqmsg.substr(reqmsg.size() - part) + reqmsg.substr(0, part);
    if (logged) {
        context.debugLog->AddLine("reqmsg2:" + folded);
    }
    const std::string token = context.token ? context.token() : RandomToken(8);
    const std::string sign = Md5Hex(folded + token);

    params.clear();
    params.push_back("reqmsg-" + reqmsg);
    params.push_back("ranstr-" + ScrambleHex(token, context.tokenKey));
    params.push_back("body-" + std::string(body));
    if (route == kRouteF2fpay) {
        params.push_back("goods-" + std::string(goods));
    }
    params.push_back("signstr-" + ScrambleHex(sign, context.tokenKey));

    std::string url = usedBase;
    url.append(route).append(method).append(".php?");
    url.append(EncodeQuery(params, context.debugLog));
    return url;
}

}  // namespace tovan
