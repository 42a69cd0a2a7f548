// The payment service over real HTTP: signatures, method replies, order state, lists,
// statistics, handovers and concurrent payments.
#include <thread>

#include "tests/counterpart/CounterpartFixture.h"

#include "request/Money.h"

namespace tovan::counterpart::testing {
namespace {

using nlohmann::json;

// Builds signed URLs with the request builders, sends them to the service, and checks the JSON
// replies against the stored rows. Pay and Query are the short forms the tests use, and the pay
// code decides how a payment turns out: paid, refused or waiting. Tests that must store nothing
// compare the order count before and after. Two parameterized suites run tables, one for the keys
// a reply must contain and one for the states a waiting order passes through. The rest covers
// refunds, coupons, member cards, Alipay, lists, handovers, login and parallel payments.
class PaymentServiceTest : public CounterpartTest {
protected:
    // The total is yuan as text and the reply counts in fen, so the default "12.30" comes back as
    // 1230.
    Reply Pay(const std::string &code, const std::string &bill, const std::string &total = "12.30") {
        return Get(GetPayUrlstr(signing, base, code, "松溪茶餐厅;账单号:1~前台1号", total, kMerchant, bill, "松溪茶餐厅", ""));
    }
    // A query is not neutral: each one moves a waiting order a step along its scenario, so an
    // extra call changes what later ones see.
    Reply Query(const std::string &bill) { return Get(GetQueryUrlstr(signing, base, "", bill, kMerchant)); }
    std::string Orders() { return Value("SELECT COUNT(*) FROM orders"); }
};

TEST_F(PaymentServiceTest, BadSignaturesAreRefusedInTheRoutesFormAndChangeNothing) {
    // Taken before the three bad requests, so the comparison at the end covers them together.
    const std::string before = Orders();
    std::string wx = GetPayUrlstr(signing, base, "134567890123456780", "", "5", kMerchant, "B1", "店", "");
    // Changes the first character after "reqmsg=", which is 7 characters long. A '0' becomes '1'
    // and anything else becomes '0', so the character is sure to differ while the length stays the
    // same.
    wx.replace(wx.find("reqmsg=") + 7, 1, wx[wx.find("reqmsg=") + 7] == '0' ? "1" : "0");
    const Reply wxReply = Get(wx);
    EXPECT_EQ(wxReply.json["return_code"], "FAIL");
    EXPECT_EQ(wxReply.json["return_msg"], "签名错误");

    // Here the parameters are sent in the open, with no signature at all.
    const Reply missing = Get(base + "zfmod/wxfkpay.php?auth_code=134567890123456780&bill=B2&total=500");
    EXPECT_EQ(missing.json["return_code"], "FAIL");

    // Works on a copy, so the fixture's own signing context keeps its key. The Alipay route
    // reports the bad signature as code and sub_code, not as return_code.
    SigningContext wrongKey = signing;
    wrongKey.requestKey = "0000000000000000";
    const Reply ali = Get(GetAlibarpay(wrongKey, alipayBase, "B3", "286543210987654320", "5.00", "0", "88880001",
                                       "SX0001", "", kAlipayApp, "", "s", "s", "", ""));
    EXPECT_EQ(ali.json["code"], "40001");
    EXPECT_EQ(ali.json["sub_code"], "isv.invalid-signature");
    EXPECT_FALSE(ali.json["sub_msg"].get<std::string>().empty());
    EXPECT_EQ(Orders(), before);
    // A refused request is still recorded, marked as invalid, and its method name can still be
    // read.
    EXPECT_FALSE(service->Requests().back().signatureValid);
    EXPECT_EQ(service->LastMethod(), "alibarpay");
}

// The URL is made by a function because the table is built before a fixture exists; the signing
// context and base addresses are known only once the test runs.
struct Shape {
    const char *name;
    std::function<std::string(const SigningContext &, const std::string &base, const std::string &alipay)> url;
    std::vector<const char *> keys;   // an array reply: keys of its first element
};

class CatalogueShapes : public PaymentServiceTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(CatalogueShapes, AnswersInTheDocumentedShape) {
    const Reply reply = Get(GetParam().url(signing, base, alipayBase));
    ASSERT_EQ(reply.status, 200);
    // A body that did not parse is a discarded value, so this has to be checked before the reply
    // is used as an object or array.
    ASSERT_FALSE(reply.json.is_discarded()) << reply.body;
    // at(0) throws on an empty array, so the list entries in the table need dates for which rows
    // are stored.
    const json &object = reply.json.is_array() ? reply.json.at(0) : reply.json;
    // Only missing keys fail; further keys in the reply are accepted.
    for (const char *key : GetParam().keys) EXPECT_TRUE(object.contains(key)) << GetParam().name << " lacks " << key << ": " << reply.body;
}

INSTANTIATE_TEST_SUITE_P(
    Methods, CatalogueShapes,
    ::testing::Values(
        Shape{"login", [](auto &c, auto &b, auto &) { return Getloginusers(c, b, "1001", "123456", "loginhx"); },
              {"shopinfo", "goods_info", "fp_info", "shoplist"}},
        Shape{"version", [](auto &c, auto &b, auto &) { return Getversion(c, b, "56"); }, {"version", "updatemsg", "flag"}},
        Shape{"wxfkpay",
              [](auto &c, auto &b, auto &) {
                  return GetPayUrlstr(c, b, "134567890123456780", "", "1", kMerchant, "S1", "松溪茶餐厅", "");
              },
              {"return_code", "result_code", "transaction_id", "out_trade_no", "time_end", "total_fee", "cash_fee"}},
        Shape{"wxorderquery", [](auto &c, auto &b, auto &) { return GetQueryUrlstr(c, b, "", "88880001SDEMO0001", kMerchant); },
              {"return_code", "result_code", "trade_state", "transaction_id", "time_end", "total_fee", "cash_fee"}},
        Shape{"wxclose", [](auto &c, auto &b, auto &) { return GetCloseUrlstr(c, b, "88880001SDEMO0001", kMerchant); },
              {"return_code", "result_code", "err_code", "err_code_des"}},
        Shape{"fkfspay",
              [](auto &c, auto &b, auto &) { return GetFkfspay(c, b, "松溪茶餐厅", "S2", "1001", "0001", "8888", "10", "1"); },
              {"code", "msg", "trade_no", "time_end", "total_amount"}},
        Shape{"zfmodbill",
              [](auto &c, auto &b, auto &) {
                  return GetpayBillUrlstr(c, b, "20261218", "20261218", "0", "8888", "'-1','0001'", "", "0");
              },
              {"time_end", "out_trade_no", "transaction_id", "rsta", "cash_fee", "total_fee", "sxf", "device_info", "area", "reason"}},
        Shape{"fkfsbill statistics",
              [](auto &c, auto &b, auto &) {
                  // A statistics row stands for many orders, so it has a count, CNT, where the
                  // plain list has bill numbers.
                  return GetFkfsBillUrlstr(c, b, "20261218", "20261218", "0", "1", "8888", "'-1','0001'", "", "sjtj");
              },
              {"time_end", "CNT", "cash_fee", "total_fee", "sxf"}},
        Shape{"vipbill",
              [](auto &c, auto &b, auto &) { return GetVipbillUrlstr(c, b, "20261216", "20261218", "3", "8888", "'-1','0001'", kAppId, "0"); },
              {"time_end", "out_trade_no", "rsta", "cash_fee", "total_fee", "bill_fee", "fkfs", "openid", "cardid", "hyname", "phone"}},
        Shape{"wxgetpaybill", [](auto &c, auto &b, auto &) { return UpdateBillUrlstr(c, b, "20261218", "20261218", "0", kMerchant, "88880001"); },
              {"return_code", "return_msg"}},
        Shape{"payjbnew", [](auto &c, auto &b, auto &) { return GetNewJB(c, b, "8888", "0001", "", "1001", ""); },
              {"code", "wxje", "wxtk", "wxbs", "wxtkbs", "zfbje", "FKJE1", "TKBS2", "bill_time1", "bill_time2", "DATEMAIN", "jbid"}},
        Shape{"alibarpay",
              [](auto &c, auto &, auto &a) {
                  return GetAlibarpay(c, a, "A1", "286543210987654320", "9.90", "0", "88880001", "SX0001", "", kAlipayApp,
                                      "2088641234567890", "s", "s", "", "");
              },
              {"code", "msg", "trade_no", "out_trade_no", "gmt_payment", "total_amount", "receipt_amount", "buyer_pay_amount"}},
        Shape{"aliquery", [](auto &c, auto &, auto &a) { return GetAliQuery(c, a, "", "88880001SDEMO0004", kAlipayApp, ""); },
              {"code", "msg", "trade_status", "trade_no", "send_pay_date", "total_amount", "receipt_amount", "buyer_pay_amount"}},
        Shape{"alipaybill",
              [](auto &c, auto &, auto &a) {
                  // The Alipay list is asked for with dashed dates, the zfmod lists in this table
                  // with plain digits.
                  return GetAlipayBillUrlstr(c, a, "2026-12-17", "2026-12-18", "0", "8888", "'-1','0001'", "", "0");
              },
              {"time_end", "out_trade_no", "rsta", "cash_fee", "total_fee"}}),
    [](const auto &info) {
        std::string name = info.param.name;
        // A test name may not contain spaces, so "fkfsbill statistics" becomes
        // "fkfsbill_statistics".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(PaymentServiceTest, PaymentQueryRefundKeepsTheOrderState) {
    const Reply paid = Pay("134567890123456780", "88880001S1");
    ASSERT_EQ(paid.json["result_code"], "SUCCESS") << paid.body;
    EXPECT_EQ(paid.json["total_fee"], 1230);
    // Counted after the first payment, so the replay below must leave it unchanged.
    const std::string before = Orders();
    EXPECT_EQ(paid.json["cash_fee"], 1230);
    // The same code and bill give the first transaction again, while another code for a bill
    // already used is an error.
    EXPECT_EQ(Pay("134567890123456780", "88880001S1").json["transaction_id"], paid.json["transaction_id"]);
    EXPECT_EQ(Orders(), before) << "a replayed bill number makes no second order";
    EXPECT_EQ(Pay("134567890123456781", "88880001S1").json["err_code"], "OUT_TRADE_NO_USED");

    EXPECT_EQ(Query("88880001S1").json["trade_state"], "SUCCESS");
    // The reason is added to the finished URL, percent-encoded as UTF-8, and must be stored
    // decoded.
    const Reply refund = Get(GetRefundUrlstr(signing, base, "", "88880001S1", kMerchant, "12.30", "12.30", "店", "1001") +
                             "&reason=%E9%A1%BE%E5%AE%A2");
    ASSERT_EQ(refund.json["result_code"], "SUCCESS") << refund.body;
    EXPECT_EQ(refund.json["refund_fee"], 1230);
    EXPECT_EQ(Value("SELECT reason FROM refunds WHERE bill = '88880001S1'"), "顾客");
    EXPECT_EQ(Query("88880001S1").json["trade_state"], "REFUND");
    // The order has been refunded in full, so a further refund fails, and the count at the end
    // confirms that one refund row exists.
    const Reply again = Get(GetRefundUrlstr(signing, base, "", "88880001S1", kMerchant, "12.30", "12.30", "店", "1001"));
    EXPECT_EQ(again.json["result_code"], "FAIL");
    const Reply unknown = Get(GetRefundUrlstr(signing, base, "", "NOSUCH", kMerchant, "1", "1", "店", "1001"));
    EXPECT_EQ(unknown.json["err_code"], "ORDERNOTEXIST");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM refunds WHERE bill = '88880001S1'"), "1");
}

struct Waiting {
    const char *code;
    std::vector<const char *> states;   // trade_state of the queries, in order
};

class WaitingScenarios : public PaymentServiceTest, public ::testing::WithParamInterface<Waiting> {};

TEST_P(WaitingScenarios, QueriesWalkThroughTheScenario) {
    const Reply first = Pay(GetParam().code, "W1");
    // The payment itself answers USERPAYING in each scenario and is not one of the listed states;
    // those begin with the first query.
    EXPECT_EQ(first.json["err_code"], "USERPAYING");
    for (const char *state : GetParam().states) EXPECT_EQ(Query("W1").json["trade_state"], state);
}

// The first three codes differ only in their last digit: 5 is paid at the third query and stays
// paid, 6 falls to NOTPAY at the second, and 7 keeps waiting through all four. The fourth is a
// code of its own that ends in PAYERROR.
INSTANTIATE_TEST_SUITE_P(LastDigit, WaitingScenarios,
                         ::testing::Values(Waiting{"134567890123456785", {"USERPAYING", "USERPAYING", "SUCCESS", "SUCCESS"}},
                                           Waiting{"134567890123456786", {"USERPAYING", "NOTPAY"}},
                                           Waiting{"134567890123456787", {"USERPAYING", "USERPAYING", "USERPAYING", "USERPAYING"}},
                                           Waiting{"150000000000000031", {"USERPAYING", "PAYERROR"}}));

TEST_F(PaymentServiceTest, RefusedCodesAndClosingFollowTheScenario) {
    EXPECT_EQ(Pay("134567890123456788", "R1").json["err_code"], "AUTHCODEEXPIRE");
    EXPECT_EQ(Pay("134567890123456789", "R2").json["err_code"], "NOTENOUGH");
    // Counted after R1 and R2, so it says nothing about whether those refusals are stored; it
    // covers the invalid codes and the zero amounts that follow.
    const std::string before = Orders();
    EXPECT_EQ(Pay("2", "R3").json["err_code"], "AUTH_CODE_INVALID");
    // The added "&total=1" must be taken as part of the code and refused with it, not read as a
    // second parameter.
    EXPECT_EQ(Pay("13456789012345678x&total=1", "R3").json["err_code"], "AUTH_CODE_INVALID");
    // The builders refuse a zero amount; one signed past them is refused by the service.
    EXPECT_THROW(Pay("134567890123456780", "R4", "0"), InvalidAmount);
    // Each entry is a name and a value joined by a dash. Building the list by hand skips the
    // amount check that throws above, so the zero really reaches the service.
    RequestParams zero = {"auth_code-134567890123456780", "shopid-松溪茶餐厅", "total-0",
                          "sjid-" + std::string(kMerchant), "goods_tag-", "bill-R4"};
    EXPECT_EQ(Get(BuildSignedUrl(zero, signing, base, "b", "wxfkpay", kRouteZfmod)).json["result_code"], "FAIL");
    EXPECT_EQ(Orders(), before) << "bad input stores nothing";

    // Code 7 keeps waiting, which leaves an order that can still be closed.
    Pay("134567890123456787", "C1");
    const Reply closed = Get(GetCloseUrlstr(signing, base, "C1", kMerchant));
    EXPECT_EQ(closed.json["result_code"], "SUCCESS");
    EXPECT_EQ(Query("C1").json["trade_state"], "CLOSED");

    // This order can no longer be closed: the close reports it as paid, and the query shows that
    // the failed close did not change it.
    Pay("150000000000000011", "C2");
    EXPECT_EQ(Get(GetCloseUrlstr(signing, base, "C2", kMerchant)).json["err_code"], "ORDERPAID");
    EXPECT_EQ(Query("C2").json["trade_state"], "SUCCESS");

    // Scenarios can be added for a code at run time, and the given error text must come through
    // unchanged. An unknown outcome throws in the caller, before a request is made.
    service->AddScenario("131111111111111110", "refused", 0, "BANKERROR", "银行系统异常");
    EXPECT_EQ(Pay("131111111111111110", "R5").json["err_code_des"], "银行系统异常");
    EXPECT_THROW(service->AddScenario("131111111111111111", "explode"), std::invalid_argument);

    Pay("150000000000000021", "C3");
    // A close that fails with a system error must leave the order waiting.
    EXPECT_EQ(Get(GetCloseUrlstr(signing, base, "C3", kMerchant)).json["err_code"], "SYSTEMERROR");
    EXPECT_EQ(Query("C3").json["trade_state"], "USERPAYING");
}

TEST_F(PaymentServiceTest, ACouponOfTheShopLowersWhatTheCustomerPays) {
    const Reply paid = Get(GetPayUrlstr(signing, base, "134567890123456780", "", "10", kMerchant, "G1", "松溪茶餐厅", "CP1001"));
    EXPECT_EQ(paid.json["total_fee"], 1000);
    // The coupon takes 200 fen off what is paid, 1000 - 200 = 800, while total_fee keeps the full
    // price.
    EXPECT_EQ(paid.json["cash_fee"], 800);
    const Reply unknown = Get(GetPayUrlstr(signing, base, "134567890123456780", "", "10", kMerchant, "G2", "松溪茶餐厅", "NOPE"));
    // An unknown coupon does not stop the payment; it simply takes nothing off.
    EXPECT_EQ(unknown.json["cash_fee"], 1000);
}

TEST_F(PaymentServiceTest, AMemberCardCodePaysFromTheBalanceWithTheDiscount) {
    // A member's card number goes in the place of the pay code. The discount turns 100.00 into
    // 95.00, so the balance falls from 50000 to 40500 fen.
    const Reply paid = Pay("880000000001", "V1", "100");
    EXPECT_EQ(paid.json["return_msg"], "VIP");
    EXPECT_EQ(paid.json["cash_fee"], 9500);
    EXPECT_EQ(Value("SELECT balance_fen FROM members WHERE cardcode = '880000000001'"), "40500");
    // The reply is not checked here; the balance read next shows that the 9500 actually paid came
    // back, not the full 10000. A second refund fails.
    Get(GetVipRefundUrlstr(signing, base, "V1", "8888", "松溪茶餐厅", "1001"));
    EXPECT_EQ(Value("SELECT balance_fen FROM members WHERE cardcode = '880000000001'"), "50000");
    EXPECT_EQ(Get(GetVipRefundUrlstr(signing, base, "V1", "8888", "松溪茶餐厅", "1001")).json["return_code"], "FAIL");
}

TEST_F(PaymentServiceTest, AlipayPaysQueriesAndRefundsInYuan) {
    // The goods list names a coupon without quantity or price, and the first check shows it is
    // stored exactly as sent.
    const auto pay = [&](const std::string &code, const std::string &bill) {
        return Get(GetAlibarpay(signing, alipayBase, bill, code, "23.45", "0", "88880001", "SX0001", "", kAlipayApp,
                                "2088641234567890", "s", "s", R"([{"goods_id":"CP1001"}])", ""));
    };
    const Reply paid = pay("286543210987654320", "A1");
    ASSERT_EQ(paid.json["msg"], "Success") << paid.body;
    EXPECT_EQ(paid.json["total_amount"], "23.45");
    EXPECT_EQ(Value("SELECT goods FROM orders WHERE bill = 'A1'"), R"([{"goods_id":"CP1001"}])");
    const Reply coupon = Get(GetAlibarpay(signing, alipayBase, "A4", "286543210987654320", "23.45", "0", "88880001", "SX0001", "",
                                          kAlipayApp, "", "s", "s",
                                          R"([{"goods_id":"CP1001","goods_name":"招牌奶茶","quantity":"2","price":"2.00"}])", ""));
    // Two pieces at 2.00 are taken off: 23.45 - 4.00 = 19.45.
    EXPECT_EQ(coupon.json["receipt_amount"], "19.45");
    // The last digit means something else here: a code ending in 9 is an invalid code, where the
    // zfmod route answered NOTENOUGH.
    EXPECT_EQ(pay("286543210987654329", "A2").json["sub_code"], "ACQ.PAYMENT_AUTH_CODE_INVALID");
    EXPECT_EQ(pay("280000000000000011", "A3").json["sub_msg"], "买家余额不足");

    EXPECT_EQ(Get(GetAliQuery(signing, alipayBase, "", "A1", kAlipayApp, "")).json["trade_status"], "TRADE_SUCCESS");
    const Reply refund = Get(GetAlirefund(signing, alipayBase, "", "A1", "23.45", kAlipayApp, "前台", ""));
    EXPECT_EQ(refund.json["refund_fee"], "23.45");
    // A full refund shows as TRADE_CLOSED here, while the zfmod query reports REFUND. A second
    // refund gets code 40004.
    EXPECT_EQ(Get(GetAliQuery(signing, alipayBase, "", "A1", kAlipayApp, "")).json["trade_status"], "TRADE_CLOSED");
    EXPECT_EQ(Get(GetAlirefund(signing, alipayBase, "", "A1", "23.45", kAlipayApp, "", "")).json["code"], "40004");
}

TEST_F(PaymentServiceTest, ListsAndStatisticsAreComputedFromStoredRows) {
    Pay("134567890123456780", "L1", "1.00");
    // Type "0" gives payments and refunds together, "1" payments and "2" refunds.
    const auto list = [&](const char *type, const char *flag) {
        return Get(GetpayBillUrlstr(signing, base, "20261217", "20261218", type, "8888", "'-1','0001'", "", flag)).json;
    };
    // Seed: 32.00 and 58.50 today, 20.00 yesterday refunded; plus the 1.00 just paid.
    const json all = list("0", "0");
    // Four payments, one refund and the total row make six.
    ASSERT_EQ(all.size(), 6u) << all.dump();
    EXPECT_EQ(all.back()["time_end"], "总计");
    // The refund is a negative row of its own, so yesterday's 2000 cancels out and 9150 fen
    // remain.
    EXPECT_EQ(all.back()["total_fee"], 3200 + 5850 + 2000 - 2000 + 100);
    EXPECT_EQ(all[1]["rsta"], "退款");
    EXPECT_EQ(all[1]["total_fee"], -2000);
    EXPECT_EQ(all[1]["reason"], "顾客取消");
    // One refund and the total row.
    EXPECT_EQ(list("2", "0").size(), 2u);

    const json stats = list("1", "sjtj");
    // One row for each of the two days, then the total.
    ASSERT_EQ(stats.size(), 3u) << stats.dump();
    EXPECT_EQ(stats[0]["time_end"], "20261217");
    EXPECT_EQ(stats[1]["CNT"], 3);
    EXPECT_EQ(stats[2]["time_end"], "合计");
    // Type "1" leaves the refund out, so yesterday's 2000 counts in full and the sum is 11150.
    EXPECT_EQ(stats[2]["total_fee"], 2000 + 3200 + 5850 + 100);
    // The terms match 0.6 percent of each payment, rounded to the nearest fen: 2000 gives 12, 3200
    // gives 19.2 and so 19, 5850 gives 35.1 and so 35, 100 gives 0.6 and so 1.
    EXPECT_EQ(stats[2]["sxf"], 12 + 19 + 35 + 1);

    const json ali = Get(GetAlipayBillUrlstr(signing, alipayBase, "2026-12-18", "2026-12-18", "0", "8888", "'-1','0001'", "", "0")).json;
    // One payment and the total row. Amounts are text in yuan, and the times carry dashes and
    // colons.
    ASSERT_EQ(ali.size(), 2u) << ali.dump();
    EXPECT_EQ(ali[0]["total_fee"], "45.00");
    EXPECT_EQ(ali[0]["time_end"], "2026-12-18 11:00:00");

    const Reply raw = Get(GetpayBillUrlstr(signing, base, "20261218", "20261218", "0", "8888", "'-1'", "", "0"));
    EXPECT_EQ(raw.body.rfind("\xEF\xBB\xBF[", 0), 0u) << "lists start with a byte-order mark";
    // A period without orders gives an empty array and no total row, still after the byte-order
    // mark.
    EXPECT_EQ(Get(GetpayBillUrlstr(signing, base, "20250101", "20250101", "0", "8888", "'-1'", "", "0")).body,
              "\xEF\xBB\xBF[]");
}

TEST_F(PaymentServiceTest, HandoverFiguresCoverTheShiftSinceTheLastHandover) {
    Pay("134567890123456780", "H1", "10.00");
    Get(GetRefundUrlstr(signing, base, "", "H1", kMerchant, "10.00", "10.00", "店", "1001"));
    const json figures = Get(GetNewJB(signing, base, "8888", "0001", "", "1001", "")).json;
    // Payments count in full and refunds stand apart: 32.00 + 58.50 + 10.00 = 100.50 from three
    // orders, with -10.00 from one refund.
    EXPECT_EQ(figures["wxje"], "100.50");
    EXPECT_EQ(figures["wxtk"], "-10.00");
    EXPECT_EQ(figures["wxbs"], "3");
    EXPECT_EQ(figures["wxtkbs"], "1");
    EXPECT_EQ(figures["zfbje"], "45.00");
    EXPECT_EQ(figures["FKJE2"], "88.00");
    EXPECT_EQ(figures["bill_time1"], "2026-12-18 00:00:00");
    const std::string jbid = figures["jbid"];
    // Saving needs the jbid and DATEMAIN of the figures just read. The amount is their sum: 100.50
    // - 10.00 + 45.00 + 88.00 = 223.50.
    const auto save = [&] { return Get(GetSaveJB(signing, base, "8888", "0001", jbid, "平账", figures["DATEMAIN"].get<std::string>(), "223.50", "5")).json; };
    EXPECT_EQ(save()["code"], "0");
    EXPECT_EQ(save()["code"], "1") << "a handover is saved once";

    // Moves the test clock on by an hour, so H2 falls after the saved handover. The next figures
    // then hold its 5.00 alone, under a new jbid.
    now = now.load() + 3600;
    Pay("134567890123456780", "H2", "5.00");
    const json next = Get(GetNewJB(signing, base, "8888", "0001", "", "1001", "")).json;
    EXPECT_EQ(next["bill_time1"], "2026-12-18 12:00:00");
    EXPECT_EQ(next["wxje"], "5.00");
    EXPECT_NE(next["jbid"], jbid);
}

TEST_F(PaymentServiceTest, LoginAnswersTheShopOfTheCashier) {
    const json login = Get(Getloginusers(signing, base, "1002", "123456", "loginhx")).json;
    EXPECT_EQ(login["shopinfo"]["companyid"], "8888");
    EXPECT_EQ(login["shopinfo"]["key_zfb"], "0") << "this cashier may not refund";
    EXPECT_TRUE(login["goods_info"].is_array());
    // A wrong password is recognised by the missing shopinfo.
    EXPECT_FALSE(Get(Getloginusers(signing, base, "1002", "wrong", "loginhx")).json.contains("shopinfo"));
    // The reply is a bare JSON string, not an object. The login after it proves that the new
    // password was really stored.
    EXPECT_EQ(Get(GetChangeusers(signing, base, "1002", "123456", "654321", "xgmm")).json, "密码修改成功！");
    EXPECT_TRUE(Get(Getloginusers(signing, base, "1002", "654321", "loginhx")).json.contains("shopinfo"));
}

TEST_F(PaymentServiceTest, ConcurrentPaymentsAreRecordedExactlyOnce) {
    const std::string before = Orders();
    std::vector<std::thread> threads;
    // Atomic because sixteen threads add to it at once.
    std::atomic<int> paid{0};
    // t is captured by value, as the loop goes on changing it while the threads run. Thread and
    // loop number together make each bill unique, for example "P3-17", so no payment counts as a
    // replay.
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const std::string bill = "P" + std::to_string(t) + "-" + std::to_string(i);
                // A reply without result_code counts as not paid.
                if (Pay("134567890123456780", bill, "1").json.value("result_code", "") == "SUCCESS") ++paid;
            }
        });
    // The counts below are final only after the threads have been joined: 16 times 50 is 800.
    for (auto &thread : threads) thread.join();
    EXPECT_EQ(paid, 800);
    EXPECT_EQ(std::stoi(Orders()) - std::stoi(before), 800);
    // Distinct ids show that no two parallel payments were given the same transaction number.
    EXPECT_EQ(Value("SELECT COUNT(DISTINCT transaction_id) FROM orders WHERE bill LIKE 'P%'"), "800");
}

TEST_F(PaymentServiceTest, MalformedRequestsGetARefusal) {
    // The message cannot be decoded and the signature ends in an unfinished percent escape; the
    // service still has to answer with a refusal.
    EXPECT_EQ(Get(base + "zfmod/wxfkpay.php?reqmsg=zz&ranstr=&signstr=%").json["return_code"], "FAIL");
    RequestParams params = {"id-1"};
    // This request is signed correctly, so the refusal is about the unknown method. On the Alipay
    // route that gives 40002, where a bad signature gives 40001.
    EXPECT_EQ(Get(BuildSignedUrl(params, signing, base, "", "nosuchmethod", kRouteZfmod)).json["return_code"], "FAIL");
    params = {"id-1"};
    EXPECT_EQ(Get(BuildSignedUrl(params, signing, alipayBase, "", "nosuch", kRouteF2fpay)).json["code"], "40002");
    EXPECT_EQ(Get("/nowhere").status, 404);
}

}  // namespace
}  // namespace tovan::counterpart::testing
