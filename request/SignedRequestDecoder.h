#pragma once
// The payment service's view of a signed request: undoes the scrambling of reqmsg and
// ranstr and checks signstr. Used by the counterpart and by tests.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tovan {

struct DecodedRequest {
    std::string canonicalQuery;                 // what reqmsg carried, e.g. "auth_code=13...&bill=..."
    std::map<std::string, std::string> params;  // canonicalQuery split into key -> value
    std::string token;                          // the random token carried by ranstr
    std::string body;
    std::string goods;
};

enum class SignatureCheck { Valid, Missing, Malformed, Mismatch };

struct SignatureResult {
    SignatureCheck check = SignatureCheck::Missing;
    DecodedRequest request;   // filled when check is Valid
};

// `query` maps the URL's query keys (body, goods, ranstr, reqmsg, signstr) to their
// percent-decoded values.
SignatureResult DecodeSignedQuery(const std::map<std::string, std::string> &query, std::string_view requestKey,
                                  std::string_view tokenKey);

// Splits "a=1&b=%E5%95%86" into decoded key/value pairs ("+" is not special).
std::map<std::string, std::string> ParseUrlQuery(std::string_view query);

// Decodes %XX escapes.
std::string PercentDecode(std::string_view text);

}  // namespace tovan
