// What a hostile client can send the counterpart: nesting, amounts beyond any payment, products
// of price and quantity beyond 64 bits, signatures in a form the builders never write.
#include "tests/counterpart/CounterpartFixture.h"

#include "request/SignedRequestDecoder.h"

namespace tovan::counterpart::testing {

namespace {

using json = nlohmann::json;

class BadInputTest : public CounterpartTest {
protected:
    // A signed WeChat payment whose `total` is sent as it stands, past the terminal's own checks.
    Reply PayFen(const std::string &bill, const std::string &total) {
        // Each entry is a name, a hyphen and a value, so "goods_tag-" sends an empty value. The
        // total goes in as text, which lets a test send figures that a numeric type could not
        // hold.
        RequestParams params = {"auth_code-134567890123456780", "shopid-松溪茶餐厅", "total-" + total,
                                "sjid-" + std::string(kMerchant), "goods_tag-", "bill-" + bill};
        return Get(BuildSignedUrl(params, signing, base, "b", "wxfkpay", kRouteZfmod));
    }
};

}  // namespace

TEST_F(BadInputTest, ADeeplyNestedBodyIsRefusedAndTheServiceGoesOn) {
    const std::string deep = "{\"x\":" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}";
    const Reply refused = Post("/Zfmod/zfmod/getmember.php", deep);
    EXPECT_EQ(refused.status, 200);
    // A reply without a code reads as "0" here and fails the check, so the refusal has to be
    // explicit.
    EXPECT_NE(refused.json.value("code", std::string("0")), "0") << refused.body;
    // A second, ordinary request shows that the service survived the first.
    EXPECT_EQ(Member({{"appid", kAppId}, {"method", "getmembers"}}).status, 200);
}

TEST_F(BadInputTest, AmountsBeyondAPaymentAreRefusedAndSumsStayWhole) {
    // Two such totals would overflow a signed 64-bit sum. Both must be refused and, as the count
    // below shows, leave no order behind.
    const Reply huge = PayFen("BIG1", "9223372036854775807");
    EXPECT_EQ(huge.json["return_code"], "FAIL") << huge.body;
    EXPECT_EQ(PayFen("BIG2", "9223372036854775807").json["return_code"], "FAIL");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM orders WHERE bill IN ('BIG1', 'BIG2')"), "0");
    // 10000000000 fen is accepted. Two of them add up to 20000000000, beyond 32 bits, before the
    // figures are asked for.
    EXPECT_EQ(PayFen("BIG3", "10000000000").json["result_code"], "SUCCESS");
    EXPECT_EQ(PayFen("BIG4", "10000000000").json["result_code"], "SUCCESS");
    const Reply figures = Get(GetNewJB(signing, base, "8888", "0001", "", "1001", ""));
    EXPECT_TRUE(figures.json.contains("wxje")) << figures.body;
}

TEST_F(BadInputTest, AGoodsListBeyondSixtyFourBitsTakesNoMoreThanTheTotal) {
    // The two lines have opposite prices, and each product alone is far beyond 64 bits. The
    // receipt must stay at the full 23.45, with nothing taken off.
    const Reply paid = Get(GetAlibarpay(signing, alipayBase, "G1", "286543210987654320", "23.45", "0", "88880001",
                                        "SX0001", "", kAlipayApp, "", "s", "s",
                                        R"([{"price":"999999999999","quantity":"9223372036854775807"},)"
                                        R"({"price":"-999999999999","quantity":"9223372036854775807"}])",
                                        ""));
    ASSERT_EQ(paid.json["msg"], "Success") << paid.body;
    EXPECT_EQ(paid.json["receipt_amount"], "23.45");
    // Here the goods come to 99999 × 99999999 = 9999899900001, far more than the 23.45 due.
    // Whatever is taken off stops short of the total, which leaves 0.01 and never zero or less.
    const Reply huge = Get(GetAlibarpay(signing, alipayBase, "G2", "286543210987654320", "23.45", "0", "88880001",
                                        "SX0001", "", kAlipayApp, "", "s", "s",
                                        R"([{"price":"99999","quantity":"99999999"}])", ""));
    ASSERT_EQ(huge.json["msg"], "Success") << huge.body;
    EXPECT_EQ(huge.json["receipt_amount"], "0.01");
    // Price and quantity each within their bound, their product beyond 64 bits.
    const Reply product = Get(GetAlibarpay(signing, alipayBase, "G3", "286543210987654320", "23.45", "0", "88880001",
                                           "SX0001", "", kAlipayApp, "", "s", "s",
                                           R"([{"price":"100000000","quantity":"10000000000"}])", ""));
    // The product is 10^18, which still fits in 64 bits, but counted in hundredths it is 10^20,
    // which does not.
    ASSERT_EQ(product.json["msg"], "Success") << product.body;
    EXPECT_EQ(product.json["receipt_amount"], "0.01");
}

TEST_F(BadInputTest, AnUpperCasedSignatureIsASignatureError) {
    RequestParams params = {"transaction_id-", "bill-X1", "sjid-" + std::string(kMerchant)};
    const std::string url = BuildSignedUrl(params, signing, base, "", "wxorderquery", kRouteZfmod);
    // The unchanged URL must get past the signature check; otherwise the loop below would pass
    // without proving anything about upper case.
    ASSERT_NE(Get(url).json["return_msg"], "签名错误");
    // Every pass starts from a fresh copy, so just one of the two values is changed at a time.
    for (const char *name : {"ranstr=", "signstr="}) {
        std::string changed = url;
        const size_t start = changed.find(name) + std::string(name).size();
        const size_t end = changed.find('&', start);
        // When the value is the last in the URL, find returns npos and the minimum stops the loop
        // at the end of the text. The cast to unsigned char is needed because toupper is undefined
        // for negative values.
        for (size_t i = start; i < std::min(end, changed.size()); ++i)
            changed[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(changed[i])));
        EXPECT_EQ(Get(changed).json["return_msg"], "签名错误") << name;
    }
}

}  // namespace tovan::counterpart::testing
