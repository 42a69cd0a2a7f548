// The order query's reply tables, row by row, and the reprint values of a paid order.
#include "orders/query/OrderQuery.h"

#include <gtest/gtest.h>

using namespace tovan;

namespace {

// Turns a QString into UTF-8 so that GoogleTest can compare it with the plain literals of the
// tables and print both sides readably.
std::string u(const QString &text) { return text.toStdString(); }

// One reply with everything the decision must say about it. `alipay` picks the function under
// test; the remaining expectations are read the same way for both.
struct QueryCase {
    const char *name;
    bool alipay;
    const char *reply;
    const char *status;    // nullptr: the status line is left alone
    // Can differ from the status: a closed WeChat order has an exclamation mark in the message but
    // none in the status line.
    const char *message;   // "": no message
    bool paid;
    // Set in these tables for a WeChat reply without return_code and for a paid order with
    // unreadable amounts. Alipay's reply without a code is not logged; its text goes into the
    // message.
    bool logged;
};

// GoogleTest prints the parameter of a failing case through this; without it the struct would
// appear as raw bytes.
std::ostream &operator<<(std::ostream &out, const QueryCase &c) { return out << c.name; }

}  // namespace

// Has no members of its own; it gives the WeChat and Alipay tables one suite, so that both run
// through the same checks.
class QueryReplies : public testing::TestWithParam<QueryCase> {};

TEST_P(QueryReplies, TellTheStateInWords) {
    const QueryCase &c = GetParam();
    const QString reply = QString::fromUtf8(c.reply);
    const QueryOutcome o = c.alipay ? DecideAlipayQuery(reply) : DecideWeChatQuery(reply);
    EXPECT_EQ(u(o.notice.text), c.message);
    // These notices have no time limit: 0 seconds means that the message waits to be answered.
    EXPECT_EQ(o.notice.seconds, 0);
    EXPECT_EQ(o.status.has_value(), c.status != nullptr);
    // The presence of a status has been compared just above. This condition keeps a mismatch there
    // from going on to read an empty optional or a null literal.
    if (c.status && o.status) {
        EXPECT_EQ(u(*o.status), c.status);
    }
    EXPECT_EQ(o.paid, c.paid);
    EXPECT_EQ(o.logReply, c.logged);
    // A paid order whose amounts cannot be read is paid all the same; only its reprint is left out.
    EXPECT_EQ(o.reprintSkipped.has_value(), c.paid && c.logged);
}

// A case name becomes part of the test name and so keeps to letters, digits and underscores. The
// "paid" reply starts with "xx", so text ahead of the brace must be skipped. It also has no
// amounts at all and is not logged, whereas amounts that are present but empty, cash of 200 on a
// total of 100, or a total of 18446744073709551615 (2^64-1, beyond a signed 64-bit number) cost
// the reprint. A return_code of FAIL yields neither status nor message.
INSTANTIATE_TEST_SUITE_P(
    WeChat, QueryReplies,
    testing::Values(
        QueryCase{"empty", false, "", "查询失败，获取不到数据", "查询失败，获取不到数据", false, false},
        QueryCase{"not_json", false, "<html>502</html>", nullptr, "获取不到响应数据", false, false},
        QueryCase{"no_return_code", false, R"({"version":"1"})", "响应数据有误", "响应数据有误", false, true},
        QueryCase{"communication_failure", false, R"({"return_code":"FAIL","return_msg":"签名错误"})", nullptr, "",
                  false, false},
        QueryCase{"refused", false,
                  R"({"return_code":"SUCCESS","result_code":"FAIL","err_code_des":"此交易订单号不存在"})",
                  "提示信息:此交易订单号不存在", "提示信息:此交易订单号不存在", false, false},
        QueryCase{"no_state", false, R"({"return_code":"SUCCESS","result_code":"SUCCESS"})", "订单状态数据有误！",
                  "订单状态数据有误！", false, false},
        QueryCase{"notpay", false, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"NOTPAY"})",
                  "用户未支付订单！", "用户未支付订单！", false, false},
        QueryCase{"nopay", false, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"NOPAY"})",
                  "用户未支付订单！", "用户未支付订单！", false, false},
        QueryCase{"paying", false, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"USERPAYING"})",
                  "用户正在支付订单！", "用户正在支付订单！", false, false},
        QueryCase{"paid", false,
                  R"(xx{"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"SUCCESS","transaction_id":"42001"})",
                  "微信支付订单成功，订单号:42001", "微信支付订单成功，订单号:42001", true, false},
        QueryCase{"paid_amount_unreadable", false,
                  R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"SUCCESS","transaction_id":"42002","total_fee":18446744073709551615})",
                  "微信支付订单成功，订单号:42002", "微信支付订单成功，订单号:42002", true, true},
        QueryCase{"paid_cash_above_total", false,
                  R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"SUCCESS","transaction_id":"42003","total_fee":100,"cash_fee":200})",
                  "微信支付订单成功，订单号:42003", "微信支付订单成功，订单号:42003", true, true},
        QueryCase{"paid_amount_empty", false,
                  R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"SUCCESS","transaction_id":"42004","total_fee":"","cash_fee":""})",
                  "微信支付订单成功，订单号:42004", "微信支付订单成功，订单号:42004", true, true},
        QueryCase{"refund", false, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"REFUND"})",
                  "订单已转入退款！", "订单已转入退款！", false, false},
        QueryCase{"closed", false, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"CLOSED"})",
                  "订单已过期", "订单已过期！", false, false},
        QueryCase{"revoked", false, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"REVOKED"})",
                  "订单已过期", "订单已过期！", false, false},
        QueryCase{"payerror", false, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"PAYERROR"})",
                  "用户支付订单失败！", "用户支付订单失败！", false, false},
        QueryCase{"other", false, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"ACCEPT"})",
                  "查询成功，状态:ACCEPT", "查询成功，状态:ACCEPT", false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Only the empty reply sets the status line here. A sub_msg is preferred to msg, which serves when
// no sub_msg came. "nan" must not pass as an amount, and a buyer's 9.00 above the 8.00 received is
// refused as well; both orders stay paid. TRADE_FINISHED is not counted as paid and is shown by
// its raw name.
INSTANTIATE_TEST_SUITE_P(
    Alipay, QueryReplies,
    testing::Values(
        QueryCase{"empty", true, "", "查询失败，获取不到数据", "查询失败，获取不到数据", false, false},
        QueryCase{"not_json", true, "garbage", nullptr, "获取不到响应数据", false, false},
        QueryCase{"no_code", true, R"({"msg":"x"})", nullptr, R"(响应数据有误{"msg":"x"})", false, false},
        QueryCase{"sub_msg", true, R"({"code":"40004","msg":"Business Failed","sub_msg":"交易不存在"})", nullptr,
                  "查询失败，提示信息:交易不存在", false, false},
        QueryCase{"msg_only", true, R"({"code":"40001","msg":"Invalid Arguments"})", nullptr,
                  "查询失败，提示信息:Invalid Arguments", false, false},
        QueryCase{"paid", true, R"({"code":"10000","msg":"Success","trade_status":"TRADE_SUCCESS","trade_no":"2026"})",
                  nullptr, "支付宝交易成功！订单号:2026", true, false},
        QueryCase{"paid_amount_unreadable", true,
                  R"({"code":"10000","msg":"Success","trade_status":"TRADE_SUCCESS","trade_no":"2027","total_amount":"nan"})",
                  nullptr, "支付宝交易成功！订单号:2027", true, true},
        QueryCase{"paid_buyer_above_receipt", true,
                  R"({"code":"10000","msg":"Success","trade_status":"TRADE_SUCCESS","trade_no":"2028","total_amount":"10.00","receipt_amount":"8.00","buyer_pay_amount":"9.00"})",
                  nullptr, "支付宝交易成功！订单号:2028", true, true},
        QueryCase{"waiting", true, R"({"code":"10000","msg":"Success","trade_status":"WAIT_BUYER_PAY"})", nullptr,
                  "查询成功，交易状态:等待用户支付", false, false},
        QueryCase{"closed", true, R"({"code":"10000","msg":"Success","trade_status":"TRADE_CLOSED"})", nullptr,
                  "查询成功，交易状态:订单已关闭，交易失败", false, false},
        QueryCase{"other", true, R"({"code":"10000","msg":"Success","trade_status":"TRADE_FINISHED"})", nullptr,
                  "查询成功，交易状态:TRADE_FINISHED", false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Fen are divided by 100 and written without trailing zeros: 3250 gives 32.5 and 3050 gives 30.5.
// The difference of 200 fen is the WeChat discount of 2. The merchant receives the full order
// amount, so the merchant discount is 0.
TEST(QueryReprint, WeChatAmountsArriveInFen) {
    const QueryOutcome o = DecideWeChatQuery(QString::fromUtf8(
        R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"SUCCESS","transaction_id":"42001",)"
        R"("out_trade_no":"B1","time_end":"20261218091500","total_fee":3250,"cash_fee":3050})"));
    const PaymentReceiptValues &v = o.receipt;
    EXPECT_TRUE(v.reprint);
    EXPECT_EQ(u(v.tradeTime), "20261218091500");
    EXPECT_EQ(u(v.merchantOrderNumber), "B1");
    EXPECT_EQ(u(v.transactionNumber), "42001");
    EXPECT_EQ(u(v.paymentWay), "微信");
    EXPECT_EQ(u(v.orderAmount), "32.5");
    EXPECT_EQ(u(v.merchantReceived), "32.5");
    EXPECT_EQ(u(v.merchantDiscount), "0");
    EXPECT_EQ(u(v.discountCaption), "微信优惠:");
    EXPECT_EQ(u(v.discountValue), "2");
    EXPECT_EQ(u(v.paidValue), "30.5");
}

// The three amounts sent by Alipay keep their text, "45.00" included, while the computed ones lose
// trailing zeros. The merchant discount is 45.00 - 40.00 = 5, and the Alipay discount is what was
// received less what the buyer paid, 40.00 - 38.50 = 1.5.
TEST(QueryReprint, AlipayAmountsArriveInYuan) {
    const QueryOutcome o = DecideAlipayQuery(QString::fromUtf8(
        R"({"code":"10000","msg":"Success","trade_status":"TRADE_SUCCESS","trade_no":"2026","out_trade_no":"B2",)"
        R"("send_pay_date":"2026-12-18 11:00:00","total_amount":"45.00","receipt_amount":"40.00","buyer_pay_amount":"38.50"})"));
    const PaymentReceiptValues &v = o.receipt;
    EXPECT_TRUE(v.reprint);
    EXPECT_EQ(u(v.tradeTime), "2026-12-18 11:00:00");
    EXPECT_EQ(u(v.merchantOrderNumber), "B2");
    EXPECT_EQ(u(v.transactionNumber), "2026");
    EXPECT_EQ(u(v.paymentWay), "支付宝");
    EXPECT_EQ(u(v.orderAmount), "45.00");
    EXPECT_EQ(u(v.merchantReceived), "40.00");
    EXPECT_EQ(u(v.merchantDiscount), "5");
    EXPECT_EQ(u(v.discountCaption), "支付宝优惠:");
    EXPECT_EQ(u(v.discountValue), "1.5");
    EXPECT_EQ(u(v.paidValue), "38.50");
}

// Without either number there is no request to send, and the result tests false. The session,
// settings and signing context are default-built, so the test needs no login or service.
TEST(QueryRequest, NeedsAtLeastOneNumber) {
    EXPECT_FALSE(OrderQueryRequest({}, SessionInfo{}, AppSettings{}, SigningContext{}));
}
