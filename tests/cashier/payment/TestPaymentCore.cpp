// The payment decisions without windows: inputs, routes, numbers, reply judgements, receipt
// values, the wait window's table and the coupon selection.
#include "cashier/payment/CouponSelection.h"
#include "cashier/payment/PayWaitDecision.h"
#include "cashier/payment/PaymentReplies.h"
#include "cashier/payment/PaymentRequests.h"
#include "cashier/payment/PaymentRules.h"
#include "cashier/payment/UnreadableReplyLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tovan;

namespace {

// Gives the UTF-8 bytes as a std::string, so the Chinese literals in the tables compare byte for
// byte and a failed check prints readable text.
std::string u(const QString &text) {
    return text.toStdString();
}

}  // namespace

// The text is passed as typed and not as a number, because the spellings themselves are under
// test: "0" and "0.00" must both be refused.
struct AmountCase { const char *text; bool accepted; };
class Amounts : public testing::TestWithParam<AmountCase> {};
TEST_P(Amounts, OnlyPositiveNumbersArePayments) {
    EXPECT_EQ(AmountAccepted(QString::fromUtf8(GetParam().text)), GetParam().accepted) << GetParam().text;
}
// Besides zero, a negative and plain letters, the refused rows hold "1.2.3". A parser that stops
// at the first character it cannot use would read 1.2 there and accept it, so the whole text has
// to be a number. The smallest accepted amount here is one hundredth.
INSTANTIATE_TEST_SUITE_P(Table, Amounts, testing::Values(
    AmountCase{"12.30", true}, AmountCase{"0.01", true}, AmountCase{"5", true}, AmountCase{"0", false},
    AmountCase{"0.00", false}, AmountCase{"-5", false}, AmountCase{"abc", false}, AmountCase{"", false},
    AmountCase{"1.2.3", false}));

// The code is kept as UTF-8 because some rows hold characters outside ASCII.
struct CodeCase { const char *code; bool accepted; };
class Codes : public testing::TestWithParam<CodeCase> {};
TEST_P(Codes, OnlyLettersAndDigitsReachTheSignedQuery) {
    EXPECT_EQ(PaymentCodeAccepted(QString::fromUtf8(GetParam().code)), GetParam().accepted) << GetParam().code;
}
// An ampersand would start another parameter in a query string, so "1345&key=value" is refused.
// The full-width "１３" and "码13" matter because Unicode-aware digit and letter tests, such as those
// of QChar, say yes to these characters; the check has to be limited to ASCII. Letters are needed
// as well as digits, since card codes such as "8800000000001L" end in one.
INSTANTIATE_TEST_SUITE_P(Table, Codes, testing::Values(
    CodeCase{"134567890123456780", true}, CodeCase{"8800000000001L", true}, CodeCase{"2", true},
    CodeCase{"", false}, CodeCase{"1345&key=value", false}, CodeCase{"13 45", false}, CodeCase{"13-45", false},
    CodeCase{"１３", false}, CodeCase{"码13", false}));

// The key is the short text that stands between a code and its payment way: its first two digits,
// its last letter in upper case, or the whole code when that is a single digit.
struct RouteCase { const char *code; const char *key; PaymentWay way; };
class Routes : public testing::TestWithParam<RouteCase> {};
TEST_P(Routes, TheCodeChoosesTheWay) {
    // The way is looked up from the key just computed and not from the table's key, so the two
    // functions are checked as the chain they form.
    const QString key = RouteKey(QString::fromUtf8(GetParam().code));
    EXPECT_EQ(u(key), GetParam().key);
    EXPECT_EQ(WayForRoute(key), GetParam().way);
}
// A final letter wins over the leading digits: "8800000000001l" gives "L" and not "88", and the
// lower-case letter is raised first, so "g" and "G" share a route. "2" is too short for a
// two-digit prefix and serves as its own key. Neighbouring prefixes can differ: "30" goes to
// Alipay, "31" to WeChat.
INSTANTIATE_TEST_SUITE_P(Table, Routes, testing::Values(
    RouteCase{"134567890123456780", "13", PaymentWay::WeChat}, RouteCase{"280000000000000010", "28", PaymentWay::Alipay},
    RouteCase{"250000000000000010", "25", PaymentWay::Alipay}, RouteCase{"300000000000000010", "30", PaymentWay::Alipay},
    RouteCase{"310000000000000010", "31", PaymentWay::WeChat}, RouteCase{"8800000000001l", "L", PaymentWay::Card},
    RouteCase{"6600000000001G", "G", PaymentWay::Card}, RouteCase{"6600000000001g", "G", PaymentWay::Card},
    RouteCase{"2", "2", PaymentWay::WeChat}));

// The same tables and the same time go into each of the 500 calls, so the time part cannot tell
// the numbers apart; what follows it must.
TEST(OrderNumbers, NoneRepeatsWithinOneSecond) {
    LinkTables tables;
    const QDateTime now(QDate(2026, 12, 18), QTime(10, 20, 30));
    QSet<QString> seen;
    for (int i = 0; i < 500; ++i) {
        const QString number = NextOrderNumber(tables, now);
        // The prefix is the date and time without separators: 2026-12-18 10:20:30 becomes the 14
        // characters 20261218102030.
        EXPECT_TRUE(number.startsWith(QStringLiteral("20261218102030")));
        // 14 characters of time plus at least two more that distinguish numbers of the same
        // second.
        EXPECT_GE(number.size(), 16);
        EXPECT_FALSE(seen.contains(number)) << u(number);
        seen.insert(number);
    }
}

// An id can be missing in two forms, as empty text or as the literal word "null"; the rows use
// both, and the bill number must fall back to another id in either case.
struct BillCase { const char *shopid; const char *appid; PaymentWay way; const char *bill; };
class Bills : public testing::TestWithParam<BillCase> {};
TEST_P(Bills, BillNumberPerWay) {
    // The session holds all the ids at once, so each row shows which of them is preferred and not
    // merely which one happens to be filled.
    SessionInfo s;
    s.companyid = QStringLiteral("8888");
    s.shopid = QString::fromUtf8(GetParam().shopid);
    s.mchid_wx = QStringLiteral("1900012345");
    s.appid_zfb = QString::fromUtf8(GetParam().appid);
    s.appsecret_zfb = QStringLiteral("207136OC5a6k2w4d");
    const QString order = QStringLiteral("20261218102030ab");
    const QString bill = GetParam().way == PaymentWay::WeChat ? WeChatBillNumber(s, order) : AlipayBillNumber(s, order);
    EXPECT_EQ(u(bill), GetParam().bill);
}
// With a shop id, both ways join company, shop, the letter S and the order number: 8888 + 0001 + S
// + 20261218102030ab. Without one, WeChat puts the whole merchant id 1900012345 in front. Alipay
// takes the last eight characters of the app id, 2021003144612345 giving 44612345, and when that
// id is missing too, the last eight of the app secret, 5f3c8e9a.
INSTANTIATE_TEST_SUITE_P(Table, Bills, testing::Values(
    BillCase{"0001", "", PaymentWay::WeChat, "88880001S20261218102030ab"},
    BillCase{"null", "", PaymentWay::WeChat, "190001234520261218102030ab"},
    BillCase{"", "", PaymentWay::WeChat, "190001234520261218102030ab"},
    BillCase{"0001", "2021003144612345", PaymentWay::Alipay, "88880001S20261218102030ab"},
    BillCase{"null", "2021003144612345", PaymentWay::Alipay, "4461234520261218102030ab"},
    BillCase{"", "null", PaymentWay::Alipay, "5f3c8e9a20261218102030ab"}));

// Amounts are counted in fen, a hundredth of the unit shown. Trailing zeros go, and so does the
// point when nothing follows it: 1230 gives "12.3" and 100 gives "1". Below one unit a leading
// zero stays, as in "0.05", and a negative keeps its sign in front.
TEST(Money, ShortestDecimalForm) {
    EXPECT_EQ(u(FenText(1230)), "12.3");
    EXPECT_EQ(u(FenText(100)), "1");
    EXPECT_EQ(u(FenText(5)), "0.05");
    EXPECT_EQ(u(FenText(0)), "0");
    EXPECT_EQ(u(FenText(-250)), "-2.5");
}

// The body is compared as text and not as parsed JSON, so a changed member order, an added space
// or a different escape fails the test.
TEST(CardBody, MembersInOrderAndEscaped) {
    SessionInfo s;
    s.appid_wx = QStringLiteral("wx6a");
    s.companyid = QStringLiteral("8888");
    s.shopid = QStringLiteral("0001");
    s.LoginName = QStringLiteral("1001");
    s.shopname = QStringLiteral("松溪\"茶\"餐厅");
    CodePaymentInput input;
    input.code = QStringLiteral("8800000000001L");
    input.amount = QStringLiteral("12.30");
    const QByteArray body = CardPaymentBody(input, s);
    // The username member is built from two session values, shop id and login name, joined by a
    // semicolon: "0001;1001". The amount is sent as the text that was entered, "12.30", without
    // shortening.
    EXPECT_EQ(body.toStdString(),
              R"({"appid":"wx6a","companyid":"8888","openid":"8800000000001L","username":"0001;1001",)"
              R"("storename":"松溪\"茶\"餐厅","method":"qyhx","boss_money":"12.30"})");
}

// One reply per row and the receipt it gives.
struct ReceiptCase {
    // Also becomes the test's name. Googletest allows only letters, digits and underscores there,
    // so the generator at the end of the table turns spaces into underscores.
    const char *name;
    const char *way;          // wx, ali, card, fkfs1, fkfs2
    const char *reply;
    const char *notice;
    // Compared by position, so a value added here needs its counterpart at the same place in the
    // list built by the test body.
    std::vector<const char *> receipt;   // time, merchant no, transaction no, way, total, discount, received,
                                         // discount caption, discount value, paid caption, paid value
};
class Receipts : public testing::TestWithParam<ReceiptCase> {};
TEST_P(Receipts, PaidRepliesFillTheReceipt) {
    const ReceiptCase &c = GetParam();
    const QString reply = QString::fromUtf8(c.reply);
    const std::string way = c.way;
    // The 2 is the number of seconds for the success notice. It has to be above zero, because at
    // zero the notice text stays empty and the comparison below would fail. The payment type
    // functions take no seconds but the type, "1" for cash and "2" for bank card.
    const ReplyDecision d = way == "wx"     ? DecideWeChatReply(reply, 2)
                            : way == "ali"  ? DecideAlipayReply(reply, 2)
                            : way == "card" ? DecideCardReply(reply, 2)
                                            : DecidePaymentTypeReply(reply, way == "fkfs1" ? QStringLiteral("1")
                                                                                             : QStringLiteral("2"));
    // Stops here with the notice as explanation when the reply was not judged paid; eleven
    // mismatches on an unfilled receipt would hide the cause.
    ASSERT_EQ(d.outcome, ReplyOutcome::Paid) << u(d.notice.text);
    EXPECT_EQ(u(d.notice.text), c.notice);
    const PaymentReceiptValues &r = d.receipt;
    const std::vector<std::string> got = {u(r.tradeTime), u(r.merchantOrderNumber), u(r.transactionNumber),
                                          u(r.paymentWay), u(r.orderAmount), u(r.merchantDiscount),
                                          u(r.merchantReceived), u(r.discountCaption), u(r.discountValue),
                                          u(r.paidCaption), u(r.paidValue)};
    // Must stop the test on a difference, because the loop indexes the row's values by the length
    // of the other list.
    ASSERT_EQ(got.size(), c.receipt.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.receipt[i]) << "line " << i;
}
// WeChat sends whole fen: total 1230 less cash 1000 leaves a discount of "2.3", and the merchant
// still receives "12.3". With return_msg "VIP" the payment is a member card and the merchant
// receives the cash part, 950 as "9.5". Alipay sends decimal text that is passed on unchanged,
// "12.30", while computed values are shortened: 12.30 - 12.00 gives "0.3" for the merchant's
// discount, 12.00 - 11.50 gives "0.5" for the buyer's. Its reply also starts with a byte order
// mark that must not spoil the parse.
INSTANTIATE_TEST_SUITE_P(Table, Receipts, testing::Values(
    ReceiptCase{"wechat", "wx",
        R"({"return_code":"SUCCESS","result_code":"SUCCESS","return_msg":"OK","transaction_id":"T1","out_trade_no":"B1","time_end":"20261218102030","total_fee":1230,"cash_fee":1000})",
        "微信刷卡成功，订单号:T1",
        {"20261218102030", "B1", "T1", "微信", "12.3", "0", "12.3", "微信优惠:", "2.3", "用户实付:", "10"}},
    ReceiptCase{"member card", "wx",
        R"({"return_code":"SUCCESS","result_code":"SUCCESS","return_msg":"VIP","transaction_id":"T2","out_trade_no":"B2","time_end":"t","total_fee":1000,"cash_fee":950})",
        "会员卡刷卡成功，订单号:T2",
        {"t", "B2", "T2", "会员卡", "10", "0", "9.5", "会员卡优惠:", "0.5", "用户实付:", "9.5"}},
    ReceiptCase{"alipay", "ali",
        "\xEF\xBB\xBF" R"({"code":"10000","msg":"Success","trade_no":"A1","out_trade_no":"B3","gmt_payment":"2026-12-18 10:20:30","total_amount":"12.30","receipt_amount":"12.00","buyer_pay_amount":"11.50"})",
        "支付宝刷卡成功，订单号:A1",
        {"2026-12-18 10:20:30", "B3", "A1", "支付宝", "12.30", "0.3", "12.00", "支付宝优惠:", "0.5", "用户实付:", "11.50"}},
    ReceiptCase{"gift card", "card",
        R"({"result_code":"SUCCESS","return_msg":"G","out_trade_no":"H1","time_end":"t","total_fee":500,"cardcode":"C1","names":"N"})",
        "卡券消费成功，订单号:H1",
        {"t", "H1", "H1", "礼品卡", "5", "5", "0", "优惠:", "0", "用户实付:", "5"}},
    ReceiptCase{"boss card", "card",
        R"({"result_code":"SUCCESS","return_msg":"L","out_trade_no":"H2","time_end":"t","total_fee":1230,"cardcode":"880001","names":"陈总"})",
        "卡券消费成功，订单号:H2",
        {"t", "H2", "H2", "老总卡", "12.3", "12.3", "0", "卡号:", "880001", "姓名:", "陈总"}},
    ReceiptCase{"cash", "fkfs1",
        R"({"code":"0","msg":"收款成功","trade_no":"F1","time_end":"t","total_amount":"12.30"})", "",
        {"t", "F1", "F1", "现金", "12.30", "0", "12.30", "优惠:", "0", "用户实付:", "12.30"}},
    ReceiptCase{"bank card", "fkfs2",
        R"({"code":"0","msg":"收款成功","trade_no":"F2","time_end":"t","total_amount":"8.00"})", "",
        {"t", "F2", "F2", "银行卡", "8.00", "0", "8.00", "优惠:", "0", "用户实付:", "8.00"}}),
    [](const auto &info) { std::string n = info.param.name; for (char &ch : n) if (ch == ' ') ch = '_'; return n; });

// The logged flag says whether the decision asks for the raw reply to be kept on disk; in this
// table one row alone does, the WeChat reply that parses but has no return_code.
struct RefusalCase { const char *way; const char *reply; const char *notice; bool logged; };
class Refusals : public testing::TestWithParam<RefusalCase> {};
TEST_P(Refusals, FailuresShowTheirMessage) {
    const RefusalCase &c = GetParam();
    const QString reply = QString::fromUtf8(c.reply);
    const std::string way = c.way;
    // The rows' "fkfs" matches none of the three names and so reaches the last branch, with cash
    // as the type.
    const ReplyDecision d = way == "wx"     ? DecideWeChatReply(reply, 2)
                            : way == "ali"  ? DecideAlipayReply(reply, 2)
                            : way == "card" ? DecideCardReply(reply, 2)
                                            : DecidePaymentTypeReply(reply, QStringLiteral("1"));
    EXPECT_EQ(d.outcome, ReplyOutcome::Failed);
    EXPECT_EQ(u(d.notice.text), c.notice);
    // The 2 seconds handed in apply to success notices; a failure carries 0 whatever was asked
    // for.
    EXPECT_EQ(d.notice.seconds, 0);
    EXPECT_EQ(d.logReply, c.logged);
}
// Two kinds of bad reply have different texts: one that is not JSON gives 获取不到响应数据 and the raw
// text, one that parses but lacks the deciding member gives 响应数据有误 and the raw text. For a proper
// refusal the most specific message wins: Alipay's sub_msg is shown before msg, and msg appears
// when there is no sub_msg. WeChat shows return_msg when return_code fails and err_code_des when
// result_code does.
INSTANTIATE_TEST_SUITE_P(Table, Refusals, testing::Values(
    RefusalCase{"wx", "garbage", "获取不到响应数据garbage", false},
    RefusalCase{"wx", R"({"a":"b"})", R"(响应数据有误:{"a":"b"})", true},
    RefusalCase{"wx", R"({"return_code":"FAIL","return_msg":"签名错误"})", "操作失败，提示信息:签名错误", false},
    RefusalCase{"wx", R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"NOTENOUGH","err_code_des":"余额不足"})",
                "微信刷卡失败:余额不足", false},
    RefusalCase{"ali", "<html>", "获取不到响应数据<html>", false},
    RefusalCase{"ali", R"({"msg":"x"})", R"(响应数据有误:{"msg":"x"})", false},
    RefusalCase{"ali", R"({"code":"40004","msg":"Business Failed","sub_msg":"买家余额不足"})", "支付宝刷卡失败，提示信息:买家余额不足", false},
    RefusalCase{"ali", R"({"code":"40004","msg":"Business Failed"})", "支付宝刷卡失败，提示信息:Business Failed", false},
    RefusalCase{"card", "x", "获取不到响应数据x", false},
    RefusalCase{"card", R"({"code":"-1"})", R"(响应数据有误:{"code":"-1"})", false},
    RefusalCase{"card", R"({"result_code":"FAIL","return_msg":"卡券不存在"})", "卡券消费失败，提示信息:卡券不存在", false},
    RefusalCase{"fkfs", "x", "获取不到响应数据x", false},
    RefusalCase{"fkfs", R"({"msg":"m"})", R"(响应数据有误:{"msg":"m"})", false},
    RefusalCase{"fkfs", R"({"code":"1","msg":"门店不存在"})", "门店不存在", false}));

// USERPAYING arrives with result_code FAIL, so it has to be recognised before the general failure
// branch; otherwise a payment the customer can still confirm would be reported as refused.
TEST(WeChatReply, UserPayingWaitsForThePassword) {
    const ReplyDecision d = DecideWeChatReply(
        QStringLiteral(R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"USERPAYING","err_code_des":"需要用户输入支付密码"})"), 2);
    EXPECT_EQ(d.outcome, ReplyOutcome::Waiting);
    EXPECT_TRUE(d.notice.text.isEmpty());
}

// A setting of zero seconds suppresses the notice but must not change the outcome, which stays
// Paid.
TEST(WeChatReply, NoSuccessNoticeAtZeroSeconds) {
    const ReplyDecision d = DecideWeChatReply(
        QStringLiteral(R"({"return_code":"SUCCESS","result_code":"SUCCESS","transaction_id":"T","total_fee":1,"cash_fee":1})"),
        SuccessNoticeSeconds(QStringLiteral("0")));
    EXPECT_EQ(d.outcome, ReplyOutcome::Paid);
    EXPECT_TRUE(d.notice.text.isEmpty());
    // A positive number of seconds is carried into the notice. The reply has neither a transaction
    // number nor amounts and would still be Paid, since the two result codes decide that.
    EXPECT_EQ(DecideWeChatReply(QStringLiteral(R"({"return_code":"SUCCESS","result_code":"SUCCESS"})"), 3).notice.seconds, 3);
}

// The file is named after the second, so two replies with the same time share one file, and the
// second must not overwrite the first.
TEST(UnreadableReplyLog, ASecondReplyInTheSameSecondIsAppended) {
    QTemporaryDir dir;
    const QDateTime now(QDate(2026, 12, 18), QTime(10, 20, 30));
    const QString first = SaveUnreadableReply(dir.path(), QStringLiteral("{\"a\":1}"), now);
    // The line break inside the reply is there to be replaced: the log keeps one reply per line,
    // so it is written as a space.
    const QString second = SaveUnreadableReply(dir.path(), QStringLiteral("line\nbreak"), now);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(u(QFileInfo(first).fileName()), "20261218102030.log");
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Both replies are present in order, each ended by a newline, with "line\nbreak" stored as
    // "line break".
    EXPECT_EQ(file.readAll().toStdString(), "{\"a\":1}\nline break\n");
}

// The text column means the close reason for Close and the status line for the other outcomes.
struct PollCase { const char *name; const char *reply; PollOutcome outcome; const char *text; };
class Polls : public testing::TestWithParam<PollCase> {};
TEST_P(Polls, TheTableInItsOrder) {
    const PollDecision d = decidePoll(QString::fromUtf8(GetParam().reply));
    EXPECT_EQ(d.outcome, GetParam().outcome);
    const std::string text = d.outcome == PollOutcome::Close ? u(d.closeReason) : u(d.status.value_or(QStringLiteral("(unchanged)")));
    EXPECT_EQ(text, GetParam().text);
}
// The checks run from the outside in, and return_fail proves it: its trade_state says SUCCESS, yet
// a failed return_code is judged first and polling goes on. After that come result_code, a missing
// state, then the state itself. Refunded, closed and revoked orders give Stop with a status text,
// while unpaid and failed ones give Close with a reason. A state without a rule of its own, such
// as ACCEPT, continues and is shown by name.
INSTANTIATE_TEST_SUITE_P(Table, Polls, testing::Values(
    PollCase{"unreadable", "oops", PollOutcome::Close, "获取不到响应数据"},
    PollCase{"no_return_code", R"({"x":1})", PollOutcome::Close, "响应数据有误"},
    PollCase{"return_fail", R"({"return_code":"FAIL","trade_state":"SUCCESS"})", PollOutcome::Continue, "(unchanged)"},
    PollCase{"result_fail", R"({"return_code":"SUCCESS","result_code":"FAIL","err_code_des":"订单不存在"})", PollOutcome::Close, "提示信息:订单不存在"},
    PollCase{"no_state", R"({"return_code":"SUCCESS","result_code":"SUCCESS"})", PollOutcome::Close, "订单状态数据有误"},
    PollCase{"notpay", R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"NOTPAY"})", PollOutcome::Close, "用户未支付订单！"},
    PollCase{"nopay", R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"NOPAY"})", PollOutcome::Close, "用户未支付订单！"},
    PollCase{"userpaying", R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"USERPAYING"})", PollOutcome::Continue, "用户正在支付订单,请等待！"},
    PollCase{"refund", R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"REFUND"})", PollOutcome::Stop, "订单已转入退款！"},
    PollCase{"closed", R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"CLOSED"})", PollOutcome::Stop, "订单已过期，请重新发起支付"},
    PollCase{"revoked", R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"REVOKED"})", PollOutcome::Stop, "订单已过期，请重新发起支付"},
    PollCase{"payerror", R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"PAYERROR"})", PollOutcome::Close, "用户支付订单失败！"},
    PollCase{"other", R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"ACCEPT"})", PollOutcome::Continue, "查询成功，状态:ACCEPT"}),
    [](const auto &info) { return std::string(info.param.name); });

// A payment confirmed by a later query must fill the receipt as a direct reply does: 1230 - 1030 =
// 200 fen gives a discount of "2", with "10.3" paid.
TEST(Polls, PaidGivesTheReceiptAfterWaiting) {
    const PollDecision d = decidePoll(QStringLiteral(
        R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"SUCCESS","transaction_id":"T9","out_trade_no":"B9","time_end":"t","total_fee":1230,"cash_fee":1030})"));
    ASSERT_EQ(d.outcome, PollOutcome::Paid);
    EXPECT_EQ(u(d.transactionId), "T9");
    EXPECT_EQ(u(d.receipt.paymentWay), "微信");
    EXPECT_EQ(u(d.receipt.orderAmount), "12.3");
    EXPECT_EQ(u(d.receipt.merchantReceived), "12.3");
    EXPECT_EQ(u(d.receipt.discountCaption), "微信优惠:");
    EXPECT_EQ(u(d.receipt.discountValue), "2");
    EXPECT_EQ(u(d.receipt.paidValue), "10.3");
}

// The counter runs up while the text runs down, 300 less the counter. By the same subtraction
// "等待:-10" places kCancelCounter at 310, beyond the normal range, so cancelling can share the
// counter with the timeout.
TEST(Polls, CountdownAndGivingUp) {
    EXPECT_EQ(u(CountdownText(0)), "等待:300");
    EXPECT_EQ(u(CountdownText(300)), "等待:0");
    EXPECT_EQ(u(CountdownText(kCancelCounter)), "等待:-10");
    // Tick 300 still queries and 301 no longer does. Without a bill number there is nothing to ask
    // about, even on an early tick.
    EXPECT_TRUE(PollDue(300, QStringLiteral("B")));
    EXPECT_FALSE(PollDue(301, QStringLiteral("B")));
    EXPECT_FALSE(PollDue(1, QString()));
    // The counter also tells the reasons apart: 301 means the time ran out, kCancelledCounter that
    // the order was closed.
    EXPECT_EQ(u(GiveUpReason(301)), "订单已过期，请重新发起支付");
    EXPECT_EQ(u(GiveUpReason(kCancelledCounter)), "订单已关闭");
}

// ORDERPAID needs an outcome of its own because the customer paid before the close arrived. Other
// error codes lead to a question about querying, and an unreadable or empty reply gives Nothing.
TEST(Close, Outcomes) {
    EXPECT_EQ(decideClose(QStringLiteral(R"({"return_code":"SUCCESS","result_code":"SUCCESS"})")), CloseOutcome::Closed);
    EXPECT_EQ(decideClose(QStringLiteral(R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"ORDERPAID"})")), CloseOutcome::OrderPaid);
    EXPECT_EQ(decideClose(QStringLiteral(R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"SYSTEMERROR"})")), CloseOutcome::AskToQuery);
    EXPECT_EQ(decideClose(QStringLiteral("x")), CloseOutcome::Nothing);
    EXPECT_EQ(decideClose(QString()), CloseOutcome::Nothing);
}

TEST(Coupons, OneToTenThenTheEleventhClickDeselects) {
    // The text given to the constructor is returned unchanged until a coupon is clicked.
    CouponSelection coupons(QStringLiteral("[\"login goodstag\"]"));
    EXPECT_EQ(u(coupons.GoodsList()), "[\"login goodstag\"]");
    coupons.SetRow(2, {QStringLiteral("CP3"), QStringLiteral("葡式\"蛋挞\""), QStringLiteral("6.00")});
    for (int n = 1; n <= 10; ++n) {
        coupons.ClickCoupon(2);
        EXPECT_TRUE(coupons.Selected(2));
        EXPECT_EQ(coupons.Count(2), n);
        EXPECT_EQ(u(coupons.GoodsTag()), "CP3");
        // The ordered variant keeps the members in the order they were written, so dumping the
        // list again can be compared with the original text.
        const auto list = nlohmann::ordered_json::parse(u(coupons.GoodsList()));
        EXPECT_EQ(list.dump(), u(coupons.GoodsList()));   // compact
        // The quantity is a JSON string, not a number, hence the comparison with std::to_string.
        EXPECT_EQ(list.at(0).at("quantity"), std::to_string(n));
    }
    // Quantity grows to "10" but the price stays that of a single piece, "6.00"; it is not
    // multiplied.
    EXPECT_EQ(u(coupons.GoodsList()),
              R"([{"goods_id":"CP3","goods_name":"葡式\"蛋挞\"","quantity":"10","price":"6.00"}])");
    // Ten is the upper limit, so the next click goes back to zero and deselects.
    coupons.ClickCoupon(2);
    EXPECT_FALSE(coupons.Selected(2));
    EXPECT_EQ(coupons.Count(2), 0);
    EXPECT_TRUE(coupons.GoodsTag().isEmpty());
    // After a deselection the list is empty; it does not return to the text given to the
    // constructor.
    EXPECT_TRUE(coupons.GoodsList().isEmpty());
}

// One coupon can be selected at a time: the click on row 5 drops row 3 together with its count of
// 2, and row 5 starts at 1.
TEST(Coupons, AnotherCouponReplacesAndCountClicksClear) {
    CouponSelection coupons;
    coupons.SetRow(3, {QStringLiteral("C3"), QStringLiteral("n3"), QStringLiteral("1")});
    coupons.SetRow(5, {QStringLiteral("C5"), QStringLiteral("n5"), QStringLiteral("2")});
    coupons.ClickCoupon(3);
    coupons.ClickCoupon(3);
    coupons.ClickCoupon(5);
    EXPECT_FALSE(coupons.Selected(3));
    EXPECT_EQ(coupons.Count(3), 0);
    EXPECT_EQ(coupons.Count(5), 1);
    EXPECT_EQ(u(coupons.GoodsTag()), "C5");
    coupons.ClickCount(3);   // shows "0": nothing happens
    EXPECT_EQ(coupons.Count(5), 1);
    // On the selected row a click on the count ends the selection, and the goods list empties with
    // it.
    coupons.ClickCount(5);
    EXPECT_FALSE(coupons.Selected(5));
    EXPECT_TRUE(coupons.GoodsList().isEmpty());
}
