/*
 * Follows a request from its parameter list to the signed URL and back. The first tests pin the
 * building blocks one at a time: the canonical query, percent encoding, scrambling, the digest and
 * the random token. The BuildSignedUrl tests then combine them, decode the result with the same
 * two keys and check order, freshness, refusal of altered queries and debug output. BuildSignedUrl
 * rewrites the list it is given, so each request here starts with a new one.
 */
#include <gtest/gtest.h>

#include <set>

#include "request/SignedRequestDecoder.h"
#include "request/Signing.h"

using namespace tovan;

namespace {

// Collects the lines in the order they arrive. The signing context only holds a pointer to the
// log, so the log has to outlive every build that uses the context.
class RecordingLog : public DebugLog {
public:
    void AddLine(const std::string &line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Passing an empty token leaves the token source unset, and BuildSignedUrl then draws a token of
// its own. The other tests use the fixed one to get repeatable URLs.
SigningContext Context(std::string token = "Ab3dEf7H") {
    SigningContext c;
    c.requestKey = "H0iCpwvkNgk4m5bB";
    c.tokenKey = "5c-ID$X93ve-6Y*";
    c.fallbackBase = "http://pay.test/Zfmod/";
    if (!token.empty()) c.token = [token] { return token; };
    return c;
}

std::map<std::string, std::string> QueryOf(const std::string &url) {
    return ParseUrlQuery(url.substr(url.find('?') + 1));
}

}  // namespace

// "Bill" lands between "auth_code" and "bill_date2"; a plain byte comparison would put the capital
// letter first. Only the first hyphen separates name and value, which keeps "2024-01" whole, and
// an entry ending in its hyphen gives an empty value.
TEST(CanonicalQuery, SortsCaseInsensitivelyAndSplitsAtTheFirstHyphen) {
    RequestParams params = {"total-100", "Bill-2024-01", "auth_code-134", "bill_date2-"};
    EXPECT_EQ(CanonicalQuery(params), "auth_code=134&Bill=2024-01&bill_date2=&total=100");
    RequestParams empty;
    EXPECT_EQ(CanonicalQuery(empty), "");
}

// Non-ASCII text is encoded byte by byte from UTF-8, so one Chinese character becomes three
// escapes. A space must become %20 and not a plus sign.
TEST(PercentEncode, EncodesLikeEncodeUriComponent) {
    EXPECT_EQ(PercentEncode("商"), "%E5%95%86");
    EXPECT_EQ(PercentEncode("a-_.!~*'()z09"), "a-_.!~*'()z09");
    EXPECT_EQ(PercentEncode("a b&c=d\"\\/"), "a%20b%26c%3Dd%22%5C%2F");
}

struct ScrambleCase {
    std::string data;
    std::string key;
};

class ScrambleHexTest : public testing::TestWithParam<ScrambleCase> {};

// The data is first written as 2n hex digits. Then 2n / key length + 1 rounds each insert two
// characters, and the whole text is written as hex again, which doubles it. For the 8-byte token
// and the 15-character key that is 4 * (8 + 1 + 1) = 40 digits. With an empty key there are no
// rounds, leaving 4n.
TEST_P(ScrambleHexTest, HasTheLengthOfTheFormulaAndUnscramblesBack) {
    const auto &[data, key] = GetParam();
    const std::string scrambled = ScrambleHex(data, key);
    const size_t n = data.size();
    const size_t expected = key.empty() ? 4 * n : 4 * (n + (2 * n) / key.size() + 1);
    EXPECT_EQ(scrambled.size(), expected);
    EXPECT_EQ(scrambled.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(UnscrambleHex(scrambled, key), data);
}

INSTANTIATE_TEST_SUITE_P(Keys, ScrambleHexTest,
                         testing::Values(ScrambleCase{"", "H0iCpwvkNgk4m5bB"}, ScrambleCase{"a", "H0iCpwvkNgk4m5bB"},
                                         ScrambleCase{"auth_code=134&bill=W2026", "H0iCpwvkNgk4m5bB"},
                                         ScrambleCase{"Ab3dEf7H", "5c-ID$X93ve-6Y*"},
                                         ScrambleCase{std::string(300, 'x'), "5c-ID$X93ve-6Y*"},
                                         ScrambleCase{"body=商家", "k"}, ScrambleCase{"abc", ""}));

TEST(ScrambleHex, EmptyKeyWritesTheHexTwice) {
    // "A" is 0x41 -> "41" -> hex of "4" and "1" = "3431".
    EXPECT_EQ(ScrambleHex("A", ""), "3431");
    // Shows that the inner hex is upper case: 0xA9 becomes "A9", whose characters are 0x41 and
    // 0x39. The outer hex uses lower case, as the length test checks.
    EXPECT_EQ(ScrambleHex("\xA9", ""), "4139");
}

TEST(ScrambleHex, OneCharacterKeyInsertsTildeAndThatCharacterEveryRound) {
    // "AB" -> H = "4142" (L = 4, K = 1); rounds 0..4 insert "~k" at 0, 1, 1, 3 and 3.
    std::string expected;
    // The literal is the text before the final hex step: five insertions of two characters plus
    // the four digits make 14 characters, hence 28 digits, which agrees with 4 * (2 + 4 / 1 + 1)
    // from the length formula.
    for (unsigned char ch : std::string("~~k~k~k~kk4142")) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", ch);
        expected += hex;
    }
    EXPECT_EQ(ScrambleHex("AB", "k"), expected);
}

// The result is an optional, and a wrong key or a character that is not hex leaves it empty
// instead of yielding garbled text.
TEST(UnscrambleHex, RefusesTextScrambledWithAnotherKey) {
    EXPECT_FALSE(UnscrambleHex(ScrambleHex("auth_code=1", "H0iCpwvkNgk4m5bB"), "xxxxxxxxxxxxxxxx"));
    EXPECT_FALSE(UnscrambleHex("zz", "k"));
}

TEST(Md5Hex, IsTheRfc1321Digest) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

// With 62 characters in 8 places a chance repeat among 200 tokens is practically impossible, so
// full distinctness can be demanded.
TEST(RandomToken, DrawsFromTheAlphabetAndDiffersEveryCall) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string token = RandomToken(8);
        ASSERT_EQ(token.size(), 8u);
        EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
                  std::string::npos);
        seen.insert(token);
    }
    // Drawn within the same millisecond, a clock-seeded generator would repeat itself here.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(BuildSignedUrl, GivesTheFixedParametersInOrderAndTheServiceDecodesThem) {
    const SigningContext c = Context();
    RequestParams params = {"auth_code-134567890123456789", "bill-2024-01", "total-1230"};
    const std::string url = BuildSignedUrl(params, c, "", "商家微信支付", "wxfkpay", kRouteZfmod);

    ASSERT_TRUE(url.starts_with("http://pay.test/Zfmod/zfmod/wxfkpay.php?body=%E5%95%86"));
    // The leading ampersand makes the search match parameter names and not text inside a value.
    const size_t ranstr = url.find("&ranstr="), reqmsg = url.find("&reqmsg="), signstr = url.find("&signstr=");
    EXPECT_LT(ranstr, reqmsg);
    EXPECT_LT(reqmsg, signstr);
    EXPECT_EQ(url.find("goods="), std::string::npos);
    // The original three entries are gone after the call: body, ranstr, reqmsg and signstr have
    // replaced them. Passing the same list to a second call would sign those entries instead of
    // the request parameters.
    ASSERT_EQ(params.size(), 4u);  // the list now holds the signed entries

    const SignatureResult decoded = DecodeSignedQuery(QueryOf(url), c.requestKey, c.tokenKey);
    ASSERT_EQ(decoded.check, SignatureCheck::Valid);
    EXPECT_EQ(decoded.request.canonicalQuery, "auth_code=134567890123456789&bill=2024-01&total=1230");
    EXPECT_EQ(decoded.request.params.at("bill"), "2024-01");
    EXPECT_EQ(decoded.request.token, "Ab3dEf7H");
    EXPECT_EQ(decoded.request.body, "商家微信支付");
}

// reqmsg depends only on the parameters and the request key, so it repeats. The token is new for
// each call, and because signstr changes along with it, the signature must cover the token too.
TEST(BuildSignedUrl, SameListTwiceGivesSameReqmsgAndFreshToken) {
    SigningContext c = Context("");
    RequestParams first = {"id-56"}, second = {"id-56"};
    const auto a = QueryOf(BuildSignedUrl(first, c, "", "", "version", kRouteZfmod));
    const auto b = QueryOf(BuildSignedUrl(second, c, "", "", "version", kRouteZfmod));
    EXPECT_EQ(a.at("reqmsg"), b.at("reqmsg"));
    EXPECT_NE(a.at("ranstr"), b.at("ranstr"));
    EXPECT_NE(a.at("signstr"), b.at("signstr"));
}

// goods sits between body and ranstr on this route and is sent even without a value. The given
// base has no trailing slash, and none is added before the route.
TEST(BuildSignedUrl, F2fpayRouteSendsGoodsEvenWhenEmptyAndKeepsTheBaseAsGiven) {
    const SigningContext c = Context();
    RequestParams params = {"bill-1"};
    const std::string url = BuildSignedUrl(params, c, "http://ali.test/AliPay", "", "aliquery", kRouteF2fpay);
    EXPECT_TRUE(url.starts_with("http://ali.test/AliPayf2fpay/aliquery.php?body=&goods=&ranstr="));
}

// The replacement reqmsg is scrambled with the correct key and unscrambles without trouble, so
// only the signature can reveal the change. The alteration is made on a copy because the second
// check needs the untouched query, with nothing but its signature removed.
TEST(BuildSignedUrl, ServiceRefusesATamperedQuery) {
    const SigningContext c = Context();
    RequestParams params = {"total-1"};
    auto query = QueryOf(BuildSignedUrl(params, c, "", "", "wxfkpay", kRouteZfmod));
    auto tampered = query;
    tampered["reqmsg"] = ScrambleHex("total=100000", c.requestKey);
    EXPECT_EQ(DecodeSignedQuery(tampered, c.requestKey, c.tokenKey).check, SignatureCheck::Mismatch);
    query.erase("signstr");
    EXPECT_EQ(DecodeSignedQuery(query, c.requestKey, c.tokenKey).check, SignatureCheck::Missing);
}

TEST(BuildSignedUrl, WritesTheDebugLinesOnlyWhileASinkIsSet) {
    RecordingLog log;
    SigningContext c = Context();
    c.debugLog = &log;
    RequestParams params = {"id-56"};
    const auto query = QueryOf(BuildSignedUrl(params, c, "", "", "version", kRouteZfmod));
    const std::string reqmsg = query.at("reqmsg");
    // The second line joins the last eight and the first eight characters of reqmsg. That needs at
    // least eight of them; "id=56" scrambled with a 16-character key gives 4 * (5 + 0 + 1) = 24.
    const std::vector<std::string> expected = {
        "reqmsg:" + reqmsg,
        "reqmsg2:" + reqmsg.substr(reqmsg.size() - 8) + reqmsg.substr(0, 8),
        "ResponseSTR:body-",
        "ResponseSTR:ranstr-" + query.at("ranstr"),
        "ResponseSTR:reqmsg-" + reqmsg,
        "ResponseSTR:signstr-" + query.at("signstr"),
    };
    EXPECT_EQ(log.lines, expected);

    // The Alipay route logs the query lines but not the reqmsg lines.
    log.lines.clear();
    RequestParams ali = {"bill-1"};
    BuildSignedUrl(ali, c, "", "", "aliquery", kRouteF2fpay);
    // Five query lines are body, goods, ranstr, reqmsg and signstr. The lines of the first request
    // were cleared before this build, otherwise they would be counted as well.
    ASSERT_EQ(log.lines.size(), 5u);
    EXPECT_TRUE(log.lines.front().starts_with("ResponseSTR:body-"));
}
