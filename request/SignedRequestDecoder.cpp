/*
 * Turns a signed request URL's query back into its parameters and decides whether its signature
 * holds. ParseUrlQuery splits the raw query and decodes it through PercentDecode; the resulting
 * map is what DecodeSignedQuery expects, so values must not be decoded a second time.
 * DecodeSignedQuery then unscrambles the three signing fields, recomputes the digest and fills the
 * request only once the digest matches. Nothing is shared between calls.
 */
#include "request/SignedRequestDecoder.h"

#include <algorithm>

#include "request/Signing.h"

namespace tovan {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Null means the key is absent, while a present but empty value gives a valid pointer. The pointer
// refers into the map and lasts only as long as that entry.
const std::string *Find(const std::map<std::string, std::string> &query, const std::string &key) {
    const auto it = query.find(key);
    return it == query.end() ? nullptr : &it->second;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An incomplete or non-hex escape is kept literally: "%4" and "%zz" come out unchanged,
        // while "%41" becomes "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::map<std::string, std::string> ParseUrlQuery(std::string_view query) {
    std::map<std::string, std::string> result;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        const std::string key = PercentDecode(pair.substr(0, eq));
        const std::string value = eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
        if (!key.empty()) {
            // emplace keeps the first value of a repeated key, so "a=1&a=2" gives a = "1".
            result.emplace(key, value);
        }
        if (amp == std::string_view::npos) {
            break;
        }
        query.remove_prefix(amp + 1);
    }
    return result;
}

SignatureResult DecodeSignedQuery(const std::map<std::string, std::string> &query, std::string_view requestKey,
                                  std::string_view tokenKey) {
    SignatureResult result;
    const std::string *reqmsg = Find(query, "reqmsg");
    const std::string *ranstr = Find(query, "ranstr");
    const std::string *signstr = Find(query, "signstr");
    if (!reqmsg || !ranstr || !signstr || signstr->empty()) {
        result.check = SignatureCheck::Missing;
        return result;
    }
    const auto canonical = UnscrambleHex(*reqmsg, requestKey);
    const auto token = UnscrambleHex(*ranstr, tokenKey);
    const auto sign = UnscrambleHex(*signstr, tokenKey);
    if (!canonical || !token || !sign) {
        result.check = SignatureCheck::Malformed;
        return result;
    }
    // The digest covers the still scrambled reqmsg, its last 8 characters before its first 8,
    // followed by the unscrambled token, just as BuildSignedUrl composes it.
    // "0123456789abcdef0123" folds to "cdef012301234567". Below 8 characters the whole text is
    // used twice.
    const size_t part = std::min<size_t>(8, reqmsg->size());
    const std::string folded = reqmsg->substr(reqmsg->size() - part) + reqmsg->substr(0, part);
    if (Md5Hex(folded + *token) != *sign) {
        result.check = SignatureCheck::Mismatch;
        return result;
    }
    result.check = SignatureCheck::Valid;
    DecodedRequest &request = result.request;
    request.canonicalQuery = *canonical;
    request.token = *token;
    if (const std::string *body = Find(query, "body")) request.body = *body;
    if (const std::string *goods = Find(query, "goods")) request.goods = *goods;
    // The canonical query carries values unencoded; a value may hold "=" but the service's
    // own keys never do, and "&" inside a value cannot be told apart (payment codes are
    // refused by the terminal when they hold anything but letters and digits).
    std::string_view rest = request.canonicalQuery;
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const size_t eq = pair.find('=');
        if (eq != std::string_view::npos) {
            // Unlike in ParseUrlQuery, a repeated key takes its last value here. Pairs without "="
            // are skipped.
            request.params[std::string(pair.substr(0, eq))] = std::string(pair.substr(eq + 1));
        }
        if (amp == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(amp + 1);
    }
    return result;
}

}  // namespace tovan
