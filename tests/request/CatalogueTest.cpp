/*
 * Calls each request builder of the catalogue with marker arguments, then reads the resulting URL
 * back through the service-side decoder and compares what arrives with a table row. The rows come
 * from Cases(), the parameterised test runs once per row, and all tests share the constant
 * kContext, whose keys serve both for signing and for decoding. Two further tests cover what the
 * table leaves out: a base URL given by the caller, and an amount text that cannot be converted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "request/Money.h"
#include "request/RequestCatalogue.h"
#include "request/SignedRequestDecoder.h"

using namespace tovan;

namespace {

// The token source returns a constant, so a builder gives the same URL on every run. The fallback
// base is what the builders use when their base argument is empty, which is how the rows in
// Cases() call them.
SigningContext Context() {
    SigningContext c;
    c.requestKey = "H0iCpwvkNgk4m5bB";
    c.tokenKey = "5c-ID$X93ve-6Y*";
    c.fallbackBase = "http://pay.test/Zfmod/";
    c.token = [] { return std::string("Tok3nAbc"); };
    return c;
}

using Params = std::map<std::string, std::string>;

// One row of the table: a call and everything the decoded request must contain. The call is
// wrapped in a std::function because the builders take different numbers of arguments, so the row
// fixes all of them except the signing context.
struct BuilderCase {
    std::string name;
    std::function<std::string(const SigningContext &)> build;
    std::string path;  // after the base
    // Compared as a whole map, so a missing, extra or renamed parameter fails the row. The order
    // in which a builder lists its parameters has no influence, since the map sorts by key.
    Params params;
    std::string body;
    // An empty optional means the URL must have no goods key at all, while an empty string means
    // the key must be there with an empty value. Rows for the f2fpay route therefore use "" and
    // not std::nullopt when they have no goods.
    std::optional<std::string> goods;  // route "f2fpay/" only
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// BuilderCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const BuilderCase &c, std::ostream *os) { *os << c.name; }

const SigningContext kContext = Context();

// The short markers end in the position of the argument after context and base: in the first row
// "m4" is the fourth and "o5" the fifth. Two arguments swapped inside a builder thus show up as a
// wrong value under a key, for instance sjid holding "o5". Keep the markers distinct when adding a
// row, or such a swap goes unnoticed.
std::vector<BuilderCase> Cases() {
    // The amount rows differ on purpose. Payment and refund builders of the zfmod route send whole
    // fen, so "12.3" becomes "1230" and "0.01" becomes "1", but GetSaveJB passes "100.5" through
    // unchanged. Bill codes are mapped to words by some builders ("2" to "REFUND") and left alone
    // by others: GetVipbillUrlstr and UpdateBillUrlstr send the digit. GetPaycodeUrlstr is called
    // with empty product and text arguments, and its row pins the defaults that replace them.
    return {
        {"GetPayUrlstr", [](auto &c) { return GetPayUrlstr(c, "", "134", "", "12.345", "m4", "o5", "s6", "g7"); },
         "zfmod/wxfkpay.php",
         {{"auth_code", "134"}, {"shopid", "s6"}, {"total", "1234"}, {"sjid", "m4"}, {"goods_tag", "g7"}, {"bill", "o5"}},
         "商家微信支付", std::nullopt},
        {"GetQueryUrlstr", [](auto &c) { return GetQueryUrlstr(c, "", "t1", "o2", "m3"); }, "zfmod/wxorderquery.php",
         {{"transaction_id", "t1"}, {"bill", "o2"}, {"sjid", "m3"}}, "", std::nullopt},
        {"GetRefundUrlstr", [](auto &c) { return GetRefundUrlstr(c, "", "t1", "o2", "m3", "10", "0.01", "s6", "u7"); },
         "zfmod/wxrefund.php",
         {{"transaction_id", "t1"}, {"bill", "o2"}, {"total", "1000"}, {"refund", "1"}, {"sjid", "m3"},
          {"shopid", "s6"}, {"user_id", "u7"}},
         "", std::nullopt},
        {"GetVipRefundUrlstr", [](auto &c) { return GetVipRefundUrlstr(c, "", "o1", "m2", "s3", "u4"); },
         "zfmod/viprefund.php", {{"bill", "o1"}, {"sjid", "m2"}, {"shopid", "s3"}, {"user_id", "u4"}}, "", std::nullopt},
        {"GetPaycodeUrlstr",
         [](auto &c) { return GetPaycodeUrlstr(c, "", "", "", "12.3", "o4", "m5", "s6", "g7"); },
         "zfmod/wxnative2.php",
         {{"product_id", "123456789"}, {"shopid", "s6"}, {"goods_tag", "g7"}, {"total", "1230"}, {"sjid", "m5"},
          {"bill", "o4"}},
         "商家微信支付", std::nullopt},
        {"GetShopcodeUrlstr", [](auto &c) { return GetShopcodeUrlstr(c, "", "p1", "a2", "s3", "k4", "n5"); },
         "zfmod/wxewm.php", {{"payurl", "p1"}, {"subappid", "a2"}, {"shopid", "s3"}}, "s3@k4@n5@", std::nullopt},
        {"GetBillUrlstr", [](auto &c) { return GetBillUrlstr(c, "", "20261218", "2", "m3", "s4"); },
         "zfmod/wxbillone.php",
         {{"bill_date1", "20261218"}, {"bill_date2", ""}, {"bill_type", "REFUND"}, {"sjid", "m3"}, {"shopid", "s4"}},
         "", std::nullopt},
        {"GetBillstrUrlstr", [](auto &c) { return GetBillstrUrlstr(c, "", "d1", "0", "m3", "s4"); },
         "zfmod/wxbillstr.php",
         {{"bill_date1", "d1"}, {"bill_date2", ""}, {"bill_type", "ALL"}, {"sjid", "m3"}, {"shopid", "s4"}}, "", std::nullopt},
        {"GetpayBillUrlstr",
         [](auto &c) { return GetpayBillUrlstr(c, "", "d1", "d2", "1", "m4", "s5", "op6", "f7"); },
         "zfmod/zfmodbill.php",
         {{"bill_date1", "d1"}, {"bill_date2", "d2"}, {"bill_type", "SUCCESS"}, {"sjid", "m4"}, {"shopid", "s5"},
          {"operator", "op6"}, {"flag", "f7"}},
         "", std::nullopt},
        {"GetVipbillUrlstr",
         [](auto &c) { return GetVipbillUrlstr(c, "", "d1", "d2", "1", "m4", "s5", "a6", "f7"); },
         "zfmod/vipbill.php",
         {{"bill_date1", "d1"}, {"bill_date2", "d2"}, {"bill_type", "1"}, {"sjid", "m4"}, {"appid", "a6"},
          {"shopid", "s5"}, {"flag", "f7"}},
         "", std::nullopt},
        {"UpdateBillUrlstr", [](auto &c) { return UpdateBillUrlstr(c, "", "d1", "d2", "9", "m4", "s5"); },
         "zfmod/wxgetpaybill.php",
         {{"bill_date1", "d1"}, {"bill_date2", "d2"}, {"bill_type", "9"}, {"sjid", "m4"}, {"shopid", "s5"}}, "", std::nullopt},
        {"UpdateAllBillUrlstr", [](auto &c) { return UpdateAllBillUrlstr(c, "", "d1", "d2", "1", "m4", "s5"); },
         "zfmod/wxAllpaybill.php",
         {{"bill_date1", "d1"}, {"bill_date2", "d2"}, {"bill_type", "SUCCESS"}, {"sjid", "m4"}, {"shopid", "s5"}},
         "", std::nullopt},
        {"Getloginusers", [](auto &c) { return Getloginusers(c, "", "1001", "pw", "loginhx"); },
         "zfmod/loginusers.php", {{"user_id", "1001"}, {"password", "pw"}, {"flag", "loginhx"}}, "", std::nullopt},
        {"GetChangeusers", [](auto &c) { return GetChangeusers(c, "", "1001", "old", "new", "xgmm"); },
         "zfmod/loginusers.php", {{"user_id", "1001"}, {"password", "old"}, {"newpassword", "new"}, {"flag", "xgmm"}},
         "", std::nullopt},
        {"GetUpdateusers",
         [](auto &c) { return GetUpdateusers(c, "", "u1", "p2", "张三", "l4", "c5", "s6", "t7", "f8"); },
         "zfmod/loginusers.php",
         {{"user_id", "u1"}, {"password", "p2"}, {"user_name", "张三"}, {"level", "l4"}, {"companyid", "c5"},
          {"shopid", "s6"}, {"contact_tel", "t7"}, {"flag", "f8"}},
         "", std::nullopt},
        {"Getversion", [](auto &c) { return Getversion(c, "", "56"); }, "zfmod/version.php", {{"id", "56"}}, "", std::nullopt},
        {"GetReverseUrlstr", [](auto &c) { return GetReverseUrlstr(c, "", "t1", "o2", "m3"); },
         "zfmod/wxreverse.php", {{"transaction_id", "t1"}, {"bill", "o2"}, {"sjid", "m3"}}, "", std::nullopt},
        {"GetCloseUrlstr", [](auto &c) { return GetCloseUrlstr(c, "", "o1", "m2"); }, "zfmod/wxclose.php",
         {{"transaction_id", ""}, {"bill", "o1"}, {"sjid", "m2"}}, "", std::nullopt},
        {"GetPaycodeadrUrlstr",
         [](auto &c) { return GetPaycodeadrUrlstr(c, "", "p1", "饮料", "1", "o4", "m5", "s6", "g7"); },
         "zfmod/wxqrcode.php",
         {{"product_id", "p1"}, {"shopid", "s6"}, {"goods_tag", "g7"}, {"total", "100"}, {"sjid", "m5"},
          {"bill", "o4"}},
         "饮料", std::nullopt},
        {"GetFkfspay", [](auto &c) { return GetFkfspay(c, "", "现金", "o2", "u3", "s4", "c5", "8.8", "k7"); },
         "zfmod/fkfspay.php",
         {{"shopid", "s4"}, {"companyid", "c5"}, {"total", "880"}, {"userid", "u3"}, {"fkid", "k7"}, {"bill", "o2"}},
         "现金", std::nullopt},
        {"GetFkfsBillUrlstr",
         [](auto &c) { return GetFkfsBillUrlstr(c, "", "d1", "d2", "2", "k4", "c5", "s6", "op7", "f8"); },
         "zfmod/fkfsbill.php",
         {{"bill_date1", "d1"}, {"bill_date2", "d2"}, {"bill_type", "REFUND"}, {"companyid", "c5"},
          {"shopid", "s6"}, {"operator", "op7"}, {"fkid", "k4"}, {"flag", "f8"}},
         "", std::nullopt},
        {"GetNewJB", [](auto &c) { return GetNewJB(c, "", "c1", "s2", "op3", "n4", "r5"); }, "zfmod/payjbnew.php",
         {{"shopid", "s2"}, {"companyid", "c1"}, {"operator", "op3"}, {"username", "n4"}, {"beizhu", "r5"}}, "", std::nullopt},
        {"GetSaveJB", [](auto &c) { return GetSaveJB(c, "", "c1", "s2", "j3", "r4", "d5", "100.5", "7"); },
         "zfmod/payjbsave.php",
         {{"shopid", "s2"}, {"companyid", "c1"}, {"jbid", "j3"}, {"beizhu", "r4"}, {"JBRQ", "d5"}, {"ZJE", "100.5"},
          {"ZBS", "7"}},
         "", std::nullopt},
        {"GetAlibarpay",
         [](auto &c) {
             // This route keeps the amount in yuan with two decimals, so "12.30" arrives as
             // "12.30" and not as 1230; GetAlirefund likewise turns "0.5" into "0.50". The goods
             // argument is JSON, whose quotes, brackets and colon must survive the encoding into
             // the query and the decoding back.
             return GetAlibarpay(c, "", "o1", "28a2", "12.30", "4", "s5", "st6", "u7", "ap8", "pid9", "sub10",
                                 "b11", R"([{"goods_id":"1"}])", "tok13");
         },
         "f2fpay/alibarpay.php",
         {{"bill", "o1"}, {"auth_code", "28a2"}, {"total", "12.30"}, {"utotal", "4"}, {"shopid", "s5"},
          {"user_id", "u7"}, {"app_id", "ap8"}, {"subject", "sub10"}, {"PID", "pid9"}, {"app_auth_token", "tok13"},
          {"StoreId", "st6"}},
         "b11", R"([{"goods_id":"1"}])"},
        {"GetAliQuery", [](auto &c) { return GetAliQuery(c, "", "t1", "o2", "m3", "a4"); }, "f2fpay/aliquery.php",
         {{"trade_no", "t1"}, {"out_trade_no", "o2"}, {"app_auth_token", "a4"}, {"sjid", "m3"}}, "", ""},
        {"GetAlirefund", [](auto &c) { return GetAlirefund(c, "", "t1", "o2", "0.5", "m4", "op5", "a6"); },
         "f2fpay/alirefund.php",
         {{"trade_no", "t1"}, {"out_trade_no", "o2"}, {"refund_fee", "0.50"}, {"app_auth_token", "a6"},
          {"sjid", "m4"}, {"operator", "op5"}},
         "", ""},
        {"GetAlipayBillUrlstr",
         [](auto &c) { return GetAlipayBillUrlstr(c, "", "d1", "d2", "0", "m4", "s5", "op6", "f7"); },
         "f2fpay/alipaybill.php",
         {{"bill_date1", "d1"}, {"bill_date2", "d2"}, {"bill_type", "ALL"}, {"sjid", "m4"}, {"shopid", "s5"},
          {"operator", "op6"}, {"flag", "f7"}},
         "", ""},
    };
}

// Adds no state of its own; TEST_P needs a fixture type through which GetParam() delivers the row.
class BuilderTest : public testing::TestWithParam<BuilderCase> {};

// Checks a row in two stages: first the plain part of the URL up to the question mark, then the
// query after it has been parsed and its signature verified. The parameters can only be compared
// after decoding, because they travel scrambled inside reqmsg.
TEST_P(BuilderTest, SendsItsMethodParametersBodyAndGoods) {
    const BuilderCase &c = GetParam();
    const std::string url = c.build(kContext);
    const size_t question = url.find('?');
    // Has to stop the test, not just record a failure: with npos, question + 1 wraps round to 0
    // and the whole URL would be parsed as a query.
    ASSERT_NE(question, std::string::npos);
    EXPECT_EQ(url.substr(0, question), "http://pay.test/Zfmod/" + c.path);

    const auto query = ParseUrlQuery(url.substr(question + 1));
    const SignatureResult decoded = DecodeSignedQuery(query, kContext.requestKey, kContext.tokenKey);
    // Also fatal, since the comparisons below mean something only for a request whose signature
    // was accepted.
    ASSERT_EQ(decoded.check, SignatureCheck::Valid);
    EXPECT_EQ(decoded.request.params, c.params);
    EXPECT_EQ(decoded.request.body, c.body);
    // The decoded goods text is empty both when the key is absent and when its value is empty, so
    // presence has to be counted in the raw query. The next check compares the value alone.
    EXPECT_EQ(query.count("goods"), c.goods ? 1u : 0u);
    EXPECT_EQ(decoded.request.goods, c.goods.value_or(""));
    std::vector<std::string> keys;
    for (const auto &entry : query) keys.push_back(entry.first);
    // Listed in alphabetical order because the keys are read from a sorted map, not in the order
    // they have in the URL. That is also why "goods" goes in at index 1, between "body" and
    // "ranstr". The exact list makes any additional top-level parameter a failure.
    std::vector<std::string> expectedKeys = {"body", "ranstr", "reqmsg", "signstr"};
    if (c.goods) expectedKeys.insert(expectedKeys.begin() + 1, "goods");
    EXPECT_EQ(keys, expectedKeys);
}

// The row name becomes the last part of the test name, so a single builder can be picked with a
// filter. GoogleTest accepts only letters, digits and underscores here and requires the names to
// be unique.
INSTANTIATE_TEST_SUITE_P(Catalogue, BuilderTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BuilderCase> &info) { return info.param.name; });

// Base and route are joined without adding a slash: ".../svc" followed by "zfmod/version.php"
// gives ".../svczfmod/version.php". A caller who passes a base has to supply the trailing slash.
TEST(Builders, AGivenBaseIsUsedAsItStands) {
    EXPECT_TRUE(Getversion(kContext, "http://other.test/svc", "56").starts_with("http://other.test/svczfmod/version.php?"));
}

// The exception from the amount conversion must pass through the builder, so no URL with a made-up
// amount comes back. In the refund call the total "10" is valid and only the refund amount is
// empty, which shows that the second amount is checked as well.
TEST(Builders, AFenArgumentThatIsNotANumberIsAnErrorForTheCaller) {
    EXPECT_THROW(GetPayUrlstr(kContext, "", "134", "", "abc", "m", "o", "s", ""), InvalidAmount);
    EXPECT_THROW(GetRefundUrlstr(kContext, "", "t", "o", "m", "10", "", "s", "u"), InvalidAmount);
    EXPECT_THROW(GetFkfspay(kContext, "", "", "o", "u", "s", "c", "1,5", "k"), InvalidAmount);
}

}  // namespace
