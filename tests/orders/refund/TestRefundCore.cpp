// The refund's decisions without windows: the permission, the time window, the route, the
// reason behind the signed address, the reply tables and the receipt and reprint values.
#include "orders/refund/RefundFollowUp.h"
#include "orders/refund/RefundGuards.h"
#include "orders/refund/RefundRoutes.h"
#include "request/SignedRequestDecoder.h"

#include <gtest/gtest.h>

using namespace tovan;

namespace {

// gtest prints a failing std::string as text, so expectations go through this UTF-8 conversion and
// compare directly with the plain literals in the tables below.
std::string u(const QString &text) { return text.toStdString(); }

// Both flags may be true at once, which the route test uses to show which one wins. With neither
// set the input falls through to WeChat. A card order starts as a stored-value card, so tests of
// the boss card must overwrite cardKind and set variant themselves. The amount 32.00 reappears
// below as the receipt's fallback amount and as 3200 fen in the journal.
RefundInput order(bool card, bool alipay) {
    RefundInput in;
    in.orderNumber = QStringLiteral("88880001SDEMO0001");
    in.amount = QStringLiteral("32.00");
    in.shopInfo = QStringLiteral("松溪茶餐厅");
    in.cardRefund = card;
    in.cardKind = card ? kStoredValueCard : QString();
    in.alipay = alipay;
    in.reason = QStringLiteral("顾客取消");
    return in;
}

}  // namespace

struct PermissionCase { const char *key; int permission; };
class Permissions : public testing::TestWithParam<PermissionCase> {};
// The key is printed on failure because the suite gives its cases no names, and gtest would
// otherwise number them only.
TEST_P(Permissions, ReadAsAWholeNumber) {
    EXPECT_EQ(RefundPermission(QString::fromUtf8(GetParam().key)), GetParam().permission) << GetParam().key;
}
// Text that isn't a whole number reads as 0, the same as a stored "0", so a missing or damaged
// value grants nothing more than that. Surrounding blanks are tolerated (" 3 " gives 3), but a
// fraction isn't cut down: "1.5" gives 0, not 1.
INSTANTIATE_TEST_SUITE_P(Table, Permissions, testing::Values(
    PermissionCase{"", 0}, PermissionCase{"null", 0}, PermissionCase{"abc", 0}, PermissionCase{"0", 0},
    PermissionCase{"1", 1}, PermissionCase{"2", 2}, PermissionCase{" 3 ", 3}, PermissionCase{"1.5", 0}));

// The cut-off itself still counts as inside the window: with 09:00:00 as the limit, 08:59:59 is
// outside while 09:00:00 and 09:00:01 are inside. Turning the strict comparison into "at or
// before" would break the middle case.
TEST(RefundWindow, AnOrderAtTheCutOffMayBeRefunded) {
    const QString cutoff = QStringLiteral("2026-12-18 09:00:00");
    EXPECT_TRUE(OutsideRefundWindow(QStringLiteral("2026-12-18 08:59:59"), cutoff));
    EXPECT_FALSE(OutsideRefundWindow(QStringLiteral("2026-12-18 09:00:00"), cutoff));
    EXPECT_FALSE(OutsideRefundWindow(QStringLiteral("2026-12-18 09:00:01"), cutoff));
    // The base address already ends in a slash, and the number is passed on unchanged as H.
    EXPECT_EQ(u(CutoffRequest(QStringLiteral("http://127.0.0.1:18080/"), 3).url), "http://127.0.0.1:18080/time.php?H=3");
}

// The cut-off arrives as a bare text answer, so an error page or an empty body has to be told
// apart from a time before anything is compared with it.
TEST(RefundWindow, OnlyATimeTextIsACutOff) {
    EXPECT_TRUE(IsCutoffTime(QStringLiteral("2026-12-18 09:00:00")));
    // These include near misses as well as plain rubbish: a date without a time, month 13 with day
    // 40 in an otherwise correct shape, one trailing character, and full-width digits, which
    // Unicode-aware digit checks would accept.
    for (const char *answer : {"", "garbage", "<html>", "2026-12-18", "2026-13-40 09:00:00", "2026-12-18 09:00:00x",
                               "９０２６-12-18 09:00:00"})
        EXPECT_FALSE(IsCutoffTime(QString::fromUtf8(answer))) << answer;
}

// The card flag is looked at before the Alipay flag, so an order carrying both goes to
// StoredValue; WeChat is what remains when neither is set. Reordering the conditions would send
// such a card order to the wrong service.
TEST(RefundRoute, FirstConditionThatHoldsDecides) {
    RefundInput boss = order(true, false);
    boss.cardKind = kBossCard;
    EXPECT_EQ(ChooseRefundRoute(boss), RefundRoute::StoredValue);   // only the variant knows boss cards
    boss.variant = true;
    EXPECT_EQ(ChooseRefundRoute(boss), RefundRoute::BossCard);
    boss.cardKind = kStoredValueCard;
    EXPECT_EQ(ChooseRefundRoute(boss), RefundRoute::StoredValue);
    EXPECT_EQ(ChooseRefundRoute(order(true, true)), RefundRoute::StoredValue);
    EXPECT_EQ(ChooseRefundRoute(order(false, true)), RefundRoute::Alipay);
    EXPECT_EQ(ChooseRefundRoute(order(false, false)), RefundRoute::WeChat);
}

// The reason behind the signed address is one parameter's text, whatever it holds.
TEST(RefundReason, IsPercentEncodedAsUtf8) {
    // The reason holds a "&" and a "=" on purpose. Left unencoded, "total=1" would become a fourth
    // parameter of the request; encoded as %26 and %3D it stays inside the reason, and the two
    // signed parameters before it keep their exact text.
    const QString url = WithReason(QStringLiteral("http://h/x.php?reqmsg=a&signstr=b"), QStringLiteral("顾客&total=1"));
    EXPECT_EQ(u(url), "http://h/x.php?reqmsg=a&signstr=b&reason=%E9%A1%BE%E5%AE%A2%26total%3D1");
    // Reading the query back proves the round trip: everything after the "?" splits into exactly
    // reqmsg, signstr and reason, and the reason decodes to the original text.
    const auto query = ParseUrlQuery(u(url.mid(url.indexOf(u'?') + 1)));
    EXPECT_EQ(query.size(), 3u);
    EXPECT_EQ(query.at("reason"), "顾客&total=1");
    // An empty reason adds no parameter at all, not even an empty "reason=".
    EXPECT_EQ(u(WithReason(QStringLiteral("http://h/x.php?a=1"), QString())), "http://h/x.php?a=1");
}

// One reply and everything the decision must say about it. In the table, seconds is 1 only for a
// success, and printed goes with it; a stated refusal has 0 seconds and prints nothing.
struct ReplyCase {
    const char *name;
    RefundRoute route;
    const char *reply;
    const char *message;
    int seconds;
    bool close, logged, printed;
};
// gtest finds this by argument lookup and prints the case name on failure instead of a dump of the
// struct's bytes.
std::ostream &operator<<(std::ostream &out, const ReplyCase &c) { return out << c.name; }

class RefundReplies : public testing::TestWithParam<ReplyCase> {};
// The input is built to suit the route under test, and the time is a fixed value passed in, so the
// result doesn't depend on the clock.
TEST_P(RefundReplies, FollowTheirRoutesTable) {
    const ReplyCase &c = GetParam();
    const RefundOutcome o = DecideRefundReply(c.route, QString::fromUtf8(c.reply),
                                              order(c.route == RefundRoute::StoredValue, c.route == RefundRoute::Alipay),
                                              QStringLiteral("2026-12-18 10:00:00"));
    EXPECT_EQ(u(o.notice.text), c.message);
    EXPECT_EQ(o.notice.seconds, c.seconds);
    EXPECT_EQ(o.close, c.close);
    EXPECT_EQ(o.logReply, c.logged);
    EXPECT_EQ(o.printReceipt, c.printed);
}
// Points that are easy to lose: text before the first brace is skipped ("ab{...}" still succeeds);
// Alipay's sub_msg is preferred to its msg; WeChat needs both return_code and result_code to be
// SUCCESS, and takes the message from return_msg or err_code_des depending on which one failed. An
// unreadable card or WeChat reply is logged, whereas Alipay's is shown in the message. A refused
// card refund keeps the window open, unlike the other two routes. A refund_fee of -500 doesn't
// undo a success, since the refund has already been made.
INSTANTIATE_TEST_SUITE_P(Table, RefundReplies, testing::Values(
    ReplyCase{"empty_ends_silently", RefundRoute::WeChat, "", "", 0, false, false, false},
    ReplyCase{"not_json", RefundRoute::WeChat, "<html>", "获取不到响应数据", 0, false, false, false},
    ReplyCase{"card_unreadable", RefundRoute::StoredValue, R"({"x":1})", "响应数据有误", 0, false, true, false},
    ReplyCase{"card_success", RefundRoute::StoredValue, R"(ab{"return_code":"SUCCESS","out_trade_no":"K1"})",
              "退款成功，退款单号:K1", 1, true, false, true},
    ReplyCase{"card_refused", RefundRoute::StoredValue, R"({"return_code":"FAIL","return_msg":"该订单已经退款"})",
              "退款失败！该订单已经退款", 0, false, false, false},
    ReplyCase{"alipay_unreadable", RefundRoute::Alipay, R"({"msg":"x"})", R"(响应数据有误{"msg":"x"})", 0, false, false,
              false},
    ReplyCase{"alipay_sub_msg", RefundRoute::Alipay, R"({"code":"40004","msg":"Business Failed","sub_msg":"交易不存在"})",
              "退款失败，错误信息:交易不存在", 0, true, false, false},
    ReplyCase{"alipay_msg", RefundRoute::Alipay, R"({"code":"40001","msg":"Invalid Arguments"})",
              "退款失败，错误信息:Invalid Arguments", 0, true, false, false},
    ReplyCase{"alipay_success", RefundRoute::Alipay, R"({"code":"10000","msg":"Success","trade_no":"2026"})",
              "退款成功，退款单号:2026", 1, true, false, true},
    ReplyCase{"wechat_unreadable", RefundRoute::WeChat, R"({"x":1})", "响应数据有误", 0, false, true, false},
    ReplyCase{"wechat_failure", RefundRoute::WeChat, R"({"return_code":"FAIL","return_msg":"签名错误"})",
              "退款失败，错误信息:签名错误", 0, true, false, false},
    ReplyCase{"wechat_refused", RefundRoute::WeChat,
              R"({"return_code":"SUCCESS","result_code":"FAIL","err_code_des":"订单已全额退款，不能重复退款"})",
              "退款失败，错误信息:订单已全额退款，不能重复退款", 0, true, false, false},
    ReplyCase{"wechat_success", RefundRoute::WeChat,
              R"({"return_code":"SUCCESS","result_code":"SUCCESS","refund_id":"50123"})", "退款成功，退款单号:50123", 1,
              true, false, true},
    ReplyCase{"wechat_success_amount_unreadable", RefundRoute::WeChat,
              R"({"return_code":"SUCCESS","result_code":"SUCCESS","refund_id":"50123","refund_fee":-500})",
              "退款成功，退款单号:50123", 1, true, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Each route fills the same receipt from different fields, falling back on the order and the given
// time where its reply has nothing to offer.
TEST(RefundReceipt, ValuesOfEachRoute) {
    const QString now = QStringLiteral("2026-12-18 10:00:00");
    // This reply has one number and no amounts or time: K1 serves as both merchant and refund
    // number, the amounts are the order's 32.00, and the time is the one passed in.
    const RefundReceiptValues card =
        DecideRefundReply(RefundRoute::StoredValue, QStringLiteral(R"({"return_code":"SUCCESS","out_trade_no":"K1"})"),
                          order(true, false), now).receipt;
    EXPECT_EQ(u(card.refundTime), u(now));
    EXPECT_EQ(u(card.merchantOrderNumber), "K1");
    EXPECT_EQ(u(card.refundNumber), "K1");
    EXPECT_EQ(u(card.paymentWay), "储值卡");
    EXPECT_EQ(u(card.orderAmount), "32.00");
    EXPECT_EQ(u(card.refundAmount), "32.00");
    EXPECT_EQ(u(card.reason), "顾客取消");

    // Alipay's own gmt_refund_pay replaces the passed time, and refund_fee supplies both amounts,
    // so 45.00 appears although the order says 32.00.
    const RefundReceiptValues alipay = DecideRefundReply(
        RefundRoute::Alipay, QString::fromUtf8(R"({"code":"10000","msg":"Success","trade_no":"2026","out_trade_no":"A1",)"
                                               R"("refund_fee":"45.00","gmt_refund_pay":"2026-12-18 10:01:02"})"),
        order(false, true), now).receipt;
    EXPECT_EQ(u(alipay.refundTime), "2026-12-18 10:01:02");
    EXPECT_EQ(u(alipay.merchantOrderNumber), "A1");
    EXPECT_EQ(u(alipay.refundNumber), "2026");
    EXPECT_EQ(u(alipay.paymentWay), "支付宝");
    EXPECT_EQ(u(alipay.orderAmount), "45.00");
    EXPECT_EQ(u(alipay.refundAmount), "45.00");

    // WeChat counts in fen, so 3250 becomes 32.5 yuan, without a trailing zero. It differs from
    // the order's 32.00, which shows that the reply's figures win.
    const RefundReceiptValues wechat = DecideRefundReply(
        RefundRoute::WeChat, QString::fromUtf8(R"({"return_code":"SUCCESS","result_code":"SUCCESS","refund_id":"50123",)"
                                               R"("out_trade_no":"W1","total_fee":3250,"refund_fee":3250})"),
        order(false, false), now).receipt;
    EXPECT_EQ(u(wechat.refundTime), u(now));
    EXPECT_EQ(u(wechat.merchantOrderNumber), "W1");
    EXPECT_EQ(u(wechat.refundNumber), "50123");
    EXPECT_EQ(u(wechat.paymentWay), "微信");
    EXPECT_EQ(u(wechat.orderAmount), "32.5");
    EXPECT_EQ(u(wechat.refundAmount), "32.5");
    EXPECT_EQ(u(wechat.reason), "顾客取消");
}

// A reprint is built from the selected row alone, so its one order number fills both number
// fields.
TEST(RefundReprint, TransactionsAndMemberPageRules) {
    const SelectedOrder listed{QStringLiteral("B9"), QStringLiteral("2026-12-17 18:45:00"), QStringLiteral("-20.00"),
                               kRefundedState, QStringLiteral("松溪茶餐厅"), QStringLiteral("顾客取消")};
    const RefundReceiptValues t = TransactionsReprint(listed, QStringLiteral("微信"));
    EXPECT_TRUE(t.reprint);
    EXPECT_EQ(u(t.refundTime), "2026-12-17 18:45:00");
    EXPECT_EQ(u(t.merchantOrderNumber), "B9");
    EXPECT_EQ(u(t.refundNumber), "B9");
    EXPECT_EQ(u(t.paymentWay), "微信");
    // The order amount is the listed amount with its sign turned, while the refund amount is
    // copied as listed: -20.00 gives 20.00 and -20.00.
    EXPECT_EQ(u(t.orderAmount), "20.00");
    EXPECT_EQ(u(t.refundAmount), "-20.00");
    EXPECT_EQ(u(t.reason), "顾客取消");

    const RefundReceiptValues m = MembersReprint(listed);
    EXPECT_EQ(u(m.paymentWay), "储值卡");
    EXPECT_EQ(u(m.orderAmount), "20.00");
    EXPECT_EQ(u(m.refundAmount), "-20.00");
    // The reason is left out here even though the listed row has one.
    EXPECT_TRUE(m.reason.isEmpty());
    SelectedOrder positive = listed;
    // A positive row shows that the sign is really flipped and not just removed: 15.00 becomes
    // -15.00.
    positive.amount = QStringLiteral("15.00");
    EXPECT_EQ(u(MembersReprint(positive).orderAmount), "-15.00");

    EXPECT_EQ(u(ListedPaymentTypeName(0, false, {})), "现金");
    EXPECT_EQ(u(ListedPaymentTypeName(2, false, {})), "支付宝");
    // For type 3 the flag outranks the names: with it set the answer is 积分 whatever the list
    // holds, and without it the name comes from the list. Types 0 and 2 above need no list.
    EXPECT_EQ(u(ListedPaymentTypeName(3, true, {QStringLiteral("现金")})), "积分");
    EXPECT_EQ(u(ListedPaymentTypeName(3, false, {QStringLiteral("银行卡")})), "银行卡");
}

// --- the journal's follow-up of a refund whose outcome is unknown ---

struct LookupCase { const char *name; RefundRoute route; bool alipay; const char *reply; FinderAnswer::Outcome outcome; };
class RefundLookups : public testing::TestWithParam<LookupCase> {};
// The journal entry and the service's later answer are judged together. Found and NotFound both
// settle the matter, so each needs a clear statement from the service; anything less must give
// KeepAsking.
TEST_P(RefundLookups, FindARefundOnlyByTheServicesWord) {
    const LookupCase &c = GetParam();
    RefundInput in = order(c.route == RefundRoute::StoredValue || c.route == RefundRoute::BossCard, c.alipay);
    in.variant = c.route == RefundRoute::BossCard;
    if (in.variant) in.cardKind = kBossCard;
    // Stops the case here if the input wouldn't really take the route being tested, as the checks
    // after it would then mean nothing.
    ASSERT_EQ(ChooseRefundRoute(in), c.route);
    const JournalEntry e = RefundRecord(c.route, in, QStringLiteral("2026-12-18 09:15:00"), QStringLiteral("TK1"),
                                        QStringLiteral("1001"));
    EXPECT_EQ(e.kind, JournalKind::Refund);
    EXPECT_EQ(u(e.subject), "88880001SDEMO0001");
    // The journal keeps money as whole fen: "32.00" becomes 3200.
    EXPECT_EQ(e.fen, 3200);
    EXPECT_EQ(JudgeRefundLookup(e, QString::fromUtf8(c.reply)).outcome, c.outcome);
}
using O = FinderAnswer::Outcome;
// An order still paid, or unknown to the service, is a firm NotFound. A system error, an HTML
// page, broken JSON or an empty body says nothing about the refund and gives KeepAsking. The card
// routes answer with a list of rows: one row must carry both this order's number and 退款, so an
// earlier 消费 row doesn't hide it and another order's refund doesn't count.
INSTANTIATE_TEST_SUITE_P(Table, RefundLookups, testing::Values(
    LookupCase{"wechatRefunded", RefundRoute::WeChat, false, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"REFUND"})", O::Found},
    LookupCase{"wechatStillPaid", RefundRoute::WeChat, false, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"SUCCESS"})", O::NotFound},
    LookupCase{"wechatNoOrder", RefundRoute::WeChat, false, R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"ORDERNOTEXIST"})", O::NotFound},
    LookupCase{"wechatSystemError", RefundRoute::WeChat, false, R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"SYSTEMERROR"})", O::KeepAsking},
    LookupCase{"wechatGarbage", RefundRoute::WeChat, false, "<html>502</html>", O::KeepAsking},
    LookupCase{"alipayClosed", RefundRoute::Alipay, true, R"({"code":"10000","msg":"Success","trade_status":"TRADE_CLOSED"})", O::Found},
    LookupCase{"alipayStillPaid", RefundRoute::Alipay, true, R"({"code":"10000","msg":"Success","trade_status":"TRADE_SUCCESS"})", O::NotFound},
    LookupCase{"alipayNoTrade", RefundRoute::Alipay, true, R"({"code":"40004","msg":"Business Failed","sub_code":"ACQ.TRADE_NOT_EXIST"})", O::NotFound},
    LookupCase{"alipayEmpty", RefundRoute::Alipay, true, "", O::KeepAsking},
    LookupCase{"storedRefunded", RefundRoute::StoredValue, false, R"([{"out_trade_no":"88880001SDEMO0001","rsta":"消费"},{"out_trade_no":"88880001SDEMO0001","rsta":"退款"}])", O::Found},
    LookupCase{"storedOnlyPaid", RefundRoute::StoredValue, false, R"([{"out_trade_no":"88880001SDEMO0001","rsta":"消费"}])", O::NotFound},
    LookupCase{"storedOtherOrder", RefundRoute::StoredValue, false, R"([{"out_trade_no":"X","rsta":"退款"}])", O::NotFound},
    LookupCase{"bossRefunded", RefundRoute::BossCard, false, R"([{"out_trade_no":"88880001SDEMO0001","rsta":"退款"}])", O::Found},
    LookupCase{"bossGarbage", RefundRoute::BossCard, false, "{x", O::KeepAsking}),
    [](const auto &info) { return std::string(info.param.name); });

struct RefundStateCase { const char *name; RefundRoute route; const char *reply; JournalState state; };
class RefundStates : public testing::TestWithParam<RefundStateCase> {};
// This judges the reply to the refund request itself, before any lookup. A refusal is NotDone only
// when the service states it; a reply without its result code leaves the state Unknown, because
// the money may already have gone back.
TEST_P(RefundStates, OnlyAReadableAnswerSettlesARefund) {
    EXPECT_EQ(StateAfterRefundReply(GetParam().route, QString::fromUtf8(GetParam().reply)), GetParam().state);
}
// WeChat's return_code alone isn't enough: SUCCESS there with result_code FAIL is NotDone. The
// card routes are settled by return_code alone, and Alipay by code, where 10000 is Done and 40004
// NotDone.
INSTANTIATE_TEST_SUITE_P(Table, RefundStates, testing::Values(
    RefundStateCase{"empty", RefundRoute::WeChat, "", JournalState::Unknown},
    RefundStateCase{"noReturnCode", RefundRoute::WeChat, R"({"version":"1"})", JournalState::Unknown},
    RefundStateCase{"refunded", RefundRoute::WeChat, R"({"return_code":"SUCCESS","result_code":"SUCCESS"})", JournalState::Done},
    RefundStateCase{"refused", RefundRoute::WeChat, R"({"return_code":"SUCCESS","result_code":"FAIL"})", JournalState::NotDone},
    RefundStateCase{"cardRefunded", RefundRoute::StoredValue, R"({"return_code":"SUCCESS"})", JournalState::Done},
    RefundStateCase{"cardRefused", RefundRoute::BossCard, R"({"return_code":"FAIL"})", JournalState::NotDone},
    RefundStateCase{"alipayRefunded", RefundRoute::Alipay, R"({"code":"10000","msg":"Success"})", JournalState::Done},
    RefundStateCase{"alipayRefused", RefundRoute::Alipay, R"({"code":"40004","msg":"Business Failed"})", JournalState::NotDone},
    RefundStateCase{"alipayNoCode", RefundRoute::Alipay, R"({"msg":"x"})", JournalState::Unknown}),
    [](const auto &info) { return std::string(info.param.name); });
