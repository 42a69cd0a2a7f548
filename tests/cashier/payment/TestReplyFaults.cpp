// Replies and amounts no service should send: the decisions never crash on them, never give a
// receipt from amounts that are none, and every way sends the same fen value.
#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/PayWaitDecision.h"
#include "cashier/payment/PaymentReplies.h"
#include "cashier/payment/PaymentRequests.h"
#include "cashier/payment/PaymentRules.h"
#include "request/Money.h"
#include "request/SignedRequestDecoder.h"


#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tovan;

namespace {

std::string u(const QString &text) { return text.toStdString(); }

// Builds well-formed JSON, so that depth alone can be the reason for a refusal: a depth of 2 gives
// {"x":[[]]}.
QString Nested(int depth) {
    return QStringLiteral("{\"x\":") + QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']')) +
           QStringLiteral("}");
}

// Any way other than "wx", "ali" or "card" falls through to the payment type decision. That is how
// "fkfs" gets there, and a misspelt way in a table row would end there too.
ReplyDecision Decide(const std::string &way, const QString &reply) {
    return way == "wx"     ? DecideWeChatReply(reply, 2)
           : way == "ali"  ? DecideAlipayReply(reply, 2)
           : way == "card" ? DecideCardReply(reply, 2)
                           : DecidePaymentTypeReply(reply, QStringLiteral("1"));
}

}  // namespace

// A reply nested a million deep: refused as it is read, before anything writes it back as text.
TEST(DeepReplies, AreUnreadableInEveryDecision) {
    // Code that recurses once per level, as JSON writers commonly do, would exhaust the call stack
    // at this depth, so the reply has to be given up before such a step.
    const QString deep = Nested(1'000'000);
    for (const std::string way : {"wx", "ali", "card", "fkfs"}) {
        const ReplyDecision d = Decide(way, deep);
        EXPECT_EQ(d.outcome, ReplyOutcome::Failed) << way;
        // Only the start of the notice is compared, which leaves room for text after it. The
        // poll's close reason below has to match in full.
        EXPECT_TRUE(d.notice.text.startsWith(kNoReplyData)) << way;
    }
    EXPECT_EQ(decidePoll(deep).outcome, PollOutcome::Close);
    EXPECT_EQ(u(decidePoll(deep).closeReason), u(kNoReplyData));
    EXPECT_EQ(decideClose(deep), CloseOutcome::Nothing);
    EXPECT_EQ(PrepareReply(deep), std::nullopt);
}

// One row of the table: `name` becomes the end of the test's name, `way` picks the decision, and
// `amounts` is the bare JSON members, without braces, that the test puts into an otherwise
// successful reply.
struct AmountReply { const char *name; const char *way; const char *amounts; };
class AbsurdAmounts : public testing::TestWithParam<AmountReply> {};
TEST_P(AbsurdAmounts, MakeAPaidReplyUnreadableNeverAReceipt) {
    const AmountReply &c = GetParam();
    const std::string way = c.way;
    // Each head reports success and ends in a comma, so that the row's amounts and a closing brace
    // complete the object. With everything else in order, only the amounts can cause the failure.
    // The card row, for example, ends in "out_trade_no":"H1","total_fee":18446744073709551615}.
    const std::string head = way == "wx"  ? R"({"return_code":"SUCCESS","result_code":"SUCCESS","transaction_id":"T1",)"
                             : way == "ali" ? R"({"code":"10000","msg":"Success","trade_no":"A1",)"
                             : way == "card" ? R"({"result_code":"SUCCESS","return_msg":"G","out_trade_no":"H1",)"
                                             : R"({"code":"0","trade_no":"F1",)";
    const QString reply = QString::fromStdString(head + c.amounts + "}");
    const ReplyDecision d = Decide(way, reply);
    EXPECT_EQ(d.outcome, ReplyOutcome::Failed);
    EXPECT_TRUE(d.notice.text.startsWith(QStringLiteral("响应数据有误:"))) << u(d.notice.text);
    EXPECT_TRUE(d.logReply);
    // A receipt with an order amount would mean that the unusable figures had been taken over.
    EXPECT_TRUE(d.receipt.orderAmount.isEmpty());
    // The journal keeps such a payment open for its follow-up, which never takes it as paid.
    if (way == "wx" || way == "ali") {
        const PaymentWay payWay = way == "wx" ? PaymentWay::WeChat : PaymentWay::Alipay;
        EXPECT_EQ(StateAfterReply(payWay, reply), JournalState::Unknown);
        // A query's answer carries the payment's state in a field of its own, trade_state or
        // trade_status, so it needs another head than the payment reply. It too says paid, which
        // leaves the amounts as the only ground for doubt.
        const std::string query = way == "wx" ? R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"SUCCESS",)"
                                              : R"({"code":"10000","msg":"Success","trade_status":"TRADE_SUCCESS",)";
        // Any outcome but Paid passes here; the test does not fix which one the follow-up chooses.
        EXPECT_NE(DecideFollowUp(payWay, QString::fromStdString(query + c.amounts + "}")).outcome,
                  FollowUpOutcome::Paid);
    }
    if (way == "wx") {
        // The same amounts reach the WeChat poll. It has to report Unreadable with its own status,
        // not Close as for a reply without usable data, so that a payment said to be paid stays
        // distinguishable.
        const PollDecision poll = decidePoll(QString::fromStdString(
            R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"SUCCESS",)" + std::string(c.amounts) + "}"));
        EXPECT_EQ(poll.outcome, PollOutcome::Unreadable);
        EXPECT_EQ(poll.status, kUnreadablePaidState);
        EXPECT_TRUE(poll.receipt.orderAmount.isEmpty());
    }
}
// Each row breaks a different rule. In overflowingDiscount, total minus cash is
// 9223372036854775807 + 1, one more than a signed 64-bit integer holds. In beyondSigned the total
// is 2^64 - 1, which would turn into -1 if forced into a signed value. In cashAboveTotal the
// discount would be 100 - 101 = -1. The Alipay rows send their amounts as text, where "nan" and
// "1e300" can pass a plain conversion to double.
INSTANTIATE_TEST_SUITE_P(Table, AbsurdAmounts, testing::Values(
    AmountReply{"overflowingDiscount", "wx", R"("total_fee":9223372036854775807,"cash_fee":-1)"},
    AmountReply{"mostNegative", "wx", R"("total_fee":-9223372036854775807,"cash_fee":0)"},
    AmountReply{"beyondSigned", "wx", R"("total_fee":18446744073709551615,"cash_fee":1)"},
    AmountReply{"negative", "wx", R"("total_fee":-500,"cash_fee":-500)"},
    AmountReply{"cashAboveTotal", "wx", R"("total_fee":100,"cash_fee":101)"},
    AmountReply{"notANumber", "wx", R"("total_fee":"abc","cash_fee":1)"},
    AmountReply{"floatBeyondRange", "wx", R"("total_fee":1e300,"cash_fee":1)"},
    AmountReply{"aliHuge", "ali", R"("total_amount":"1e300","receipt_amount":"1","buyer_pay_amount":"1")"},
    AmountReply{"aliNan", "ali", R"("total_amount":"nan","receipt_amount":"1","buyer_pay_amount":"1")"},
    AmountReply{"aliNegative", "ali", R"("total_amount":"-5","receipt_amount":"-5","buyer_pay_amount":"-5")"},
    AmountReply{"aliReceivedAboveTotal", "ali", R"("total_amount":"1","receipt_amount":"2","buyer_pay_amount":"1")"},
    AmountReply{"cardOverflow", "card", R"("total_fee":18446744073709551615)"},
    AmountReply{"cashInf", "fkfs", R"("total_amount":"inf")"}),
    [](const auto &info) { return std::string(info.param.name); });

// The counterpart to the table: a limit set too low would refuse this reply. 999999999999999 fen
// is 9999999999999.99, and with no cash paid the discount is total minus cash, the whole amount
// again.
TEST(AbsurdAmounts, TheLargestAmountStillGivesAReceipt) {
    const ReplyDecision d = DecideWeChatReply(QStringLiteral(
        R"({"return_code":"SUCCESS","result_code":"SUCCESS","total_fee":999999999999999,"cash_fee":0})"), 0);
    ASSERT_EQ(d.outcome, ReplyOutcome::Paid);
    EXPECT_EQ(u(d.receipt.orderAmount), "9999999999999.99");
    EXPECT_EQ(u(d.receipt.discountValue), "9999999999999.99");
    // The smallest long long has no positive counterpart in its own type, so simply negating it to
    // print the digits would overflow.
    EXPECT_EQ(u(FenText(std::numeric_limits<long long>::min())), "-92233720368547758.08");
}

class NoPayments : public testing::TestWithParam<const char *> {};
// The check and the sending function must agree, so that no amount turned down by one gets through
// the other. The small values round to 0 fen: "0.005" is half a fen. "9999999999999.999" rounds up
// to 1000000000000000 fen, one more than the largest amount accepted above.
TEST_P(NoPayments, AreRefusedByTheirFenValue) {
    EXPECT_FALSE(AmountAccepted(QString::fromUtf8(GetParam()))) << GetParam();
    EXPECT_THROW(SentAmount(QString::fromUtf8(GetParam())), InvalidAmount);
}
INSTANTIATE_TEST_SUITE_P(Table, NoPayments, testing::Values(".001", "0.005", "1e-9", "inf", "-inf", "nan", "1e300",
                                                              "-0.01", "9999999999999.999"));

TEST(UndiscountedAmount, IsTheFenValueOrZero) {
    // A readable amount comes back with two decimals even when it rounds to nothing, so "0.005"
    // gives "0.00". Text that is no usable amount gives a bare "0", as the loop below shows.
    EXPECT_EQ(u(UndiscountedAmount(QStringLiteral("4"))), "4.00");
    EXPECT_EQ(u(UndiscountedAmount(QStringLiteral("0.005"))), "0.00");
    for (const char *zero : {"", "abc", "nan", "inf", "-1", "1e300"})
        EXPECT_EQ(u(UndiscountedAmount(QString::fromUtf8(zero))), "0") << zero;
}

// One amount typed with a third decimal: the same fen value on every way's request.
TEST(SentAmount, EveryWaySendsTheSameFenValue) {
    SessionInfo session;
    session.appid_wx = QStringLiteral("wx6a");
    session.companyid = QStringLiteral("8888");
    session.shopid = QStringLiteral("0001");
    session.mchid_wx = QStringLiteral("1900012345");
    AppSettings settings;
    settings.ServiceBase = QStringLiteral("http://pay.test/Zfmod/");
    settings.AlipayBase = QStringLiteral("http://pay.test/AliPay/");
    SigningContext signing;
    signing.requestKey = "H0iCpwvkNgk4m5bB";
    signing.tokenKey = "5c-ID$X93ve-6Y*";
    // Undoes a builder's signed URL: it takes what follows the question mark and decodes it with
    // the keys that signed it. The checks therefore compare plain parameter values, not encoded
    // text.
    auto params = [&](const QString &url) {
        const std::string text = url.toStdString();
        return DecodeSignedQuery(ParseUrlQuery(text.substr(text.find('?') + 1)), signing.requestKey, signing.tokenKey)
            .request.params;
    };
    CodePaymentInput input;
    input.amount = QStringLiteral("0.025");   // 2.5 fen in binary: half to even gives 2
    input.orderNumber = QStringLiteral("20261218120000ab");
    input.code = QStringLiteral("134567890123456780");
    EXPECT_EQ(params(BuildCodePayment(input, session, settings, signing).request.url)["total"], "2");
    // The payment code alone selects the way, so the same input is reused with another code. This
    // way sends the amount with two decimals, "0.02", where the one before sent the count of fen,
    // "2". Both stand for the same value.
    input.code = QStringLiteral("280000000000000010");
    EXPECT_EQ(params(BuildCodePayment(input, session, settings, signing).request.url)["total"], "0.02");
    input.code = QStringLiteral("8800000000001L");
    // This way carries its amount in a JSON body, so it is parsed directly and not decoded from
    // the URL.
    const auto body = nlohmann::json::parse(BuildCodePayment(input, session, settings, signing).request.body.toStdString());
    EXPECT_EQ(body["boss_money"], "0.02");
    const PaymentRequest cash = BuildPaymentTypePayment(input.amount, QStringLiteral("1"), input.orderNumber, session,
                                                        settings, signing);
    EXPECT_EQ(params(cash.request.url)["total"], "2");
}
