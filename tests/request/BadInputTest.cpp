// What outside input can do to the request layer: nesting, amounts at and beyond their range,
// short keys and long texts in the scrambler, signatures in a form the builders never write.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "request/JsonLimits.h"
#include "request/Money.h"
#include "request/SignedRequestDecoder.h"
#include "request/Signing.h"
#include "request/TextCodec.h"

using namespace tovan;

namespace {

// The enclosing object counts as a level too, so a depth of 3 gives four levels.
std::string Nested(size_t depth) {
    return "{\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// The scrambler exactly as its rounds read: insert "~" and key[j] into the working text.
std::string ScrambleByTheRounds(std::string_view data, std::string_view key) {
    static const char *hex = "0123456789ABCDEF";
    std::string working;
    // Each byte becomes two upper-case digits, so "Ab" gives "4162".
    for (unsigned char c : data) working += {hex[c >> 4], hex[c & 15]};
    const size_t length = working.size();
    // The number of rounds is fixed by the length before any insertion. Four digits and a key of
    // two characters make three rounds, and an empty key makes none.
    for (size_t i = 0; !key.empty() && i <= length / key.size(); ++i) {
        // j counts key characters from 1. For a key of two characters the rounds take 1, 2, 1, 2
        // and then stay at 2.
        size_t j = i < key.size() ? i + 1 : i - key.size() + 1;
        j = std::min(j, key.size());
        // n is rounded down to an even number and the insertion goes one place before it, or to
        // the front when n is 0. "4162" with key "kq" becomes "~k4162", then "~k4~q162", then
        // "~k4~k~q162".
        const size_t n = 2 * ((i * key.size() + j) / 2);
        const size_t at = n == 0 ? 0 : std::min(n - 1, working.size());
        working.insert(at, std::string{'~', key[j - 1]});
    }
    std::string out;
    // The second pass writes lower-case digits, so an inner "A" ends up as "41".
    for (unsigned char c : working) out += {static_cast<char>(std::tolower(hex[c >> 4])), static_cast<char>(std::tolower(hex[c & 15]))};
    return out;
}

}  // namespace

TEST(JsonNesting, DeepTextIsRefusedBeforeItIsParsed) {
    EXPECT_TRUE(JsonNestingWithin(Nested(kJsonNestingLimit - 1)));
    EXPECT_FALSE(JsonNestingWithin(Nested(kJsonNestingLimit)));
    // Brackets inside strings, escaped quotes included, are text.
    EXPECT_TRUE(JsonNestingWithin("{\"x\":\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"}"));
    // A million levels could exhaust the stack of a recursive parser; the result is a discarded
    // value, not an exception.
    const auto deep = ParseOutsideJson<nlohmann::json>(Nested(1'000'000));
    EXPECT_TRUE(deep.is_discarded());
    EXPECT_EQ(ParseOutsideJson<nlohmann::json>(Nested(3)).dump(), "{\"x\":[[[]]]}");
}

// fen is not looked at when the amount is refused.
struct RangeCase { const char *yuan; bool accepted; std::int64_t fen; };
class FenRange : public testing::TestWithParam<RangeCase> {};
TEST_P(FenRange, IsTheRangeOfTheFenValueAndEveryFenTextIsReadBack) {
    const RangeCase &c = GetParam();
    if (!c.accepted) {
        EXPECT_THROW(YuanToFen(c.yuan), InvalidAmount) << c.yuan;
        return;
    }
    const std::int64_t fen = YuanToFen(c.yuan);
    EXPECT_EQ(fen, c.fen);
    EXPECT_EQ(YuanToFen(FenToYuanText(fen)), fen);
}
// The range applies after rounding to whole fen: 9999999999999.994 rounds down to the limit and
// passes, while 9999999999999.999 rounds up beyond it and is refused.
INSTANTIATE_TEST_SUITE_P(Table, FenRange, testing::Values(
    RangeCase{"9999999999999.99", true, kMaxFen}, RangeCase{"-9999999999999.99", true, -kMaxFen},
    RangeCase{"9999999999999.994", true, kMaxFen}, RangeCase{"9999999999999.999", false, 0},
    RangeCase{"10000000000000", false, 0}, RangeCase{"1e300", false, 0}, RangeCase{"inf", false, 0},
    RangeCase{"nan", false, 0}, RangeCase{"1e-9", true, 0}));

TEST(FenToYuanText, WritesEveryValueEvenTheMostNegative) {
    // The magnitude of this value is one more than int64 can hold, so negating it before writing
    // would overflow.
    EXPECT_EQ(FenToYuanText(std::numeric_limits<std::int64_t>::min()), "-92233720368547758.08");
    EXPECT_EQ(FenToYuanText(std::numeric_limits<std::int64_t>::max()), "92233720368547758.07");
}

TEST(PaymentFen, IsAtLeastOneFen) {
    for (const char *refused : {"0", "0.001", "0.005", "1e-9", "-5", "-0.001", "inf", "nan", "abc", ""})
        EXPECT_THROW(PaymentFen(refused), InvalidAmount) << refused;
    // Half a fen does not round up: 0.005 is refused while 0.006 gives 1, and 12.345 gives 1234,
    // not 1235.
    EXPECT_EQ(PaymentFen("0.006"), 1);
    EXPECT_EQ(PaymentFen("12.345"), 1234);
}

// Every key length from one character on, over data lengths that end on and between rounds.
TEST(ScrambleHex, PlaysTheRoundsOutForEveryKeyLength) {
    const std::string data = "total=1230&bill=8888S20261218&商=\x01\xff";
    // One key contains "~", the character that marks each insertion, so unscrambling cannot rely
    // on the marker alone.
    for (const std::string key : {"k", "kq", "k~q", "abcd", "H0iCpwvkNgk4m5bB", "5c-ID$X93ve-6Y*"}) {
        // Every prefix is tried, including the empty one and those that cut the Chinese character
        // apart.
        for (size_t n = 0; n <= data.size(); ++n) {
            const std::string_view part(data.data(), n);
            const std::string scrambled = ScrambleHex(part, key);
            ASSERT_EQ(scrambled, ScrambleByTheRounds(part, key)) << key << " " << n;
            ASSERT_EQ(UnscrambleHex(scrambled, key), std::string(part)) << key << " " << n;
        }
    }
}

TEST(ScrambleHex, LongTextsWithShortKeysRoundTrip) {
    const std::string data(256 * 1024, 'Z');
    for (const std::string key : {"k", "kq", "H0iCpwvkNgk4m5bB"}) {
        const std::string scrambled = ScrambleHex(data, key);
        // The first pass gives two digits per byte, each round adds two characters, and the second
        // pass doubles everything. With key "k" there are 524289 rounds.
        EXPECT_EQ(scrambled.size(), 4 * (data.size() + 2 * data.size() / key.size() + 1));
        EXPECT_EQ(UnscrambleHex(scrambled, key), data);
    }
}

TEST(UnscrambleHex, TakesOnlyTheFormTheScramblerWrites) {
    const std::string key = "5c-ID$X93ve-6Y*";
    const std::string scrambled = ScrambleHex("Ab3dEf7H", key);
    ASSERT_EQ(UnscrambleHex(scrambled, key), "Ab3dEf7H");
    std::string upper = scrambled;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Guards the check below: a token without letters would not change when upper-cased.
    ASSERT_NE(upper, scrambled);
    EXPECT_EQ(UnscrambleHex(upper, key), std::nullopt);
    // The data's own digits lower-cased inside ("41" for "A" becomes "61" for "a").
    EXPECT_EQ(UnscrambleHex(ScrambleHex("", key), key), "");
    // With an empty key nothing is inserted, so the byte becomes "AB" and then "4142", which makes
    // an inner digit easy to alter.
    std::string lowerInside = ScrambleByTheRounds("\xAB", "");
    EXPECT_EQ(UnscrambleHex(lowerInside, ""), "\xAB");
    lowerInside.replace(0, 4, "6162");  // "ab" where the scrambler writes "AB"
    EXPECT_EQ(UnscrambleHex(lowerInside, ""), std::nullopt);
}

TEST(DecodeSignedQuery, AnUpperCasedTokenOrSignatureIsMalformed) {
    SigningContext context;
    context.requestKey = "H0iCpwvkNgk4m5bB";
    context.tokenKey = "5c-ID$X93ve-6Y*";
    context.fallbackBase = "http://pay.test/Zfmod/";
    RequestParams params = {"total-100", "bill-o1"};
    const std::string url = BuildSignedUrl(params, context, "", "b", "wxfkpay", kRouteZfmod);
    const auto query = ParseUrlQuery(url.substr(url.find('?') + 1));
    // The untouched query has to be valid first, so that upper-casing is the only cause of the
    // results below.
    ASSERT_EQ(DecodeSignedQuery(query, context.requestKey, context.tokenKey).check, SignatureCheck::Valid);
    for (const char *name : {"ranstr", "signstr", "reqmsg"}) {
        auto changed = query;
        for (char &c : changed[name]) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(DecodeSignedQuery(changed, context.requestKey, context.tokenKey).check, SignatureCheck::Malformed)
            << name;
    }
}

TEST(Utf8ToGbk, EachCharacterGbkCannotHoldIsOneQuestionMark) {
    // Long runs cross the pieces the conversion is handed in; GBK characters on both sides.
    std::string text;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        // Each emoji is four bytes in UTF-8 but must give a single question mark.
        text += i % 7 == 0 ? "商" : "\xF0\x9F\x98\x80";   // 商 and an emoji
        expected += i % 7 == 0 ? "\xC9\xCC" : "?";
    }
    // The byte FF is not valid UTF-8 and also becomes one question mark, while the "a" after it
    // survives. The literal is split because "\xFFa" would be read as one longer hex escape.
    text += "\xFF" "a";
    expected += "?a";
    EXPECT_EQ(Utf8ToGbk(text), expected);
}
