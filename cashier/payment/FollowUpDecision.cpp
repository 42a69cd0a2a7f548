/*
 * Turns the raw text of WeChat and Alipay answers into the next step for a code payment.
 * StateAfterReply judges the payment's own reply; when that leaves the outcome unknown,
 * FollowUpDue picks the ticks on which an order query goes out, DecideFollowUp judges its answer,
 * and DecideFollowUpClose judges the answer to a close. The functions keep no state between calls.
 * A reply that cannot be parsed becomes Unknown or KeepAsking, because an order wrongly taken as
 * ended would no longer be queried.
 */
#include "cashier/payment/FollowUpDecision.h"

#include "cashier/payment/PayWaitDecision.h"
#include "cashier/payment/PaymentReplies.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

namespace {

using Json = nlohmann::ordered_json;

// JSON that is no object, such as a list, is refused like a reply PrepareReply cannot read, so
// callers can look up members without testing the type again.
std::optional<Json> object(const QString &reply) {
    auto json = PrepareReply(reply);
    if (!json || !json->is_object()) return std::nullopt;
    return json;
}

// With these two codes WeChat does not say whether the money moved, so neither the payment's reply
// nor a later query may end the order on them.
bool serviceUnsure(const QString &errCode) {
    return errCode == QStringLiteral("SYSTEMERROR") || errCode == QStringLiteral("BANKERROR");
}

// return_code is about the request and result_code about the payment, so the outer one is checked
// first.
JournalState weChatState(const Json &reply) {
    if (!reply.contains("return_code")) return JournalState::Unknown;
    if (TextMember(reply, "return_code") != QStringLiteral("SUCCESS")) return JournalState::Ended;
    // A paid answer whose amounts are no amounts is as unreadable as one without its key member.
    if (TextMember(reply, "result_code") == QStringLiteral("SUCCESS"))
        return WeChatAmountsReadable(reply) ? JournalState::Paid : JournalState::Unknown;
    const QString err = TextMember(reply, "err_code");
    // Kept apart from Unknown because the wait window takes over this order; Unknown would start a
    // follow-up beside it.
    if (err == QStringLiteral("USERPAYING")) return JournalState::Waiting;
    return serviceUnsure(err) ? JournalState::Unknown : JournalState::Ended;
}

JournalState alipayState(const Json &reply) {
    if (!reply.contains("code")) return JournalState::Unknown;
    if (TextMember(reply, "msg") == QStringLiteral("Success"))
        return AlipayAmountsReadable(reply) ? JournalState::Paid : JournalState::Unknown;
    const QString code = TextMember(reply, "code");
    // 10003: the buyer still confirms; 20000: the service could not answer for it.
    if (code == QStringLiteral("10003") || code == QStringLiteral("20000")) return JournalState::Unknown;
    // Code 40004 with ACQ.SYSTEM_ERROR stays Unknown; the same code with another sub_code, or with
    // none, is Ended.
    return TextMember(reply, "sub_code") == QStringLiteral("ACQ.SYSTEM_ERROR") ? JournalState::Unknown
                                                                               : JournalState::Ended;
}

FollowUpDecision weChatFollowUp(const QString &reply) {
    FollowUpDecision d;
    const auto json = object(reply);
    if (!json || TextMember(*json, "return_code") != QStringLiteral("SUCCESS")) return d;
    if (TextMember(*json, "result_code") != QStringLiteral("SUCCESS")) {
        const QString err = TextMember(*json, "err_code");
        if (serviceUnsure(err)) return d;
        // The service does not know the order: closing it makes sure it can never be paid.
        d.outcome = FollowUpOutcome::NotPaid;
        d.state = err;
        return d;
    }
    // A state in neither list below, such as USERPAYING, keeps the default KeepAsking. So does
    // SUCCESS when decidePoll does not answer Paid because the amounts are unreadable.
    d.state = TextMember(*json, "trade_state");
    const PollDecision poll = decidePoll(reply);
    if (poll.outcome == PollOutcome::Paid) {
        d.outcome = FollowUpOutcome::Paid;
        d.transactionId = poll.transactionId;
        d.receipt = poll.receipt;
    } else if (d.state == QStringLiteral("NOTPAY") || d.state == QStringLiteral("NOPAY") ||
               d.state == QStringLiteral("PAYERROR")) {
        d.outcome = FollowUpOutcome::NotPaid;
    } else if (d.state == QStringLiteral("CLOSED") || d.state == QStringLiteral("REVOKED") ||
               d.state == QStringLiteral("REFUND")) {
        d.outcome = FollowUpOutcome::Ended;
    }
    return d;
}

FollowUpDecision alipayFollowUp(const QString &reply) {
    FollowUpDecision d;
    const auto json = object(reply);
    if (!json || !json->contains("code")) return d;
    if (TextMember(*json, "code") != QStringLiteral("10000")) {
        const QString sub = TextMember(*json, "sub_code");
        // The service never had the order: nothing was or can be charged.
        if (sub == QStringLiteral("ACQ.TRADE_NOT_EXIST")) {
            d.outcome = FollowUpOutcome::Ended;
            d.state = sub;
        }
        return d;
    }
    d.state = TextMember(*json, "trade_status");
    if (d.state == QStringLiteral("TRADE_SUCCESS") || d.state == QStringLiteral("TRADE_FINISHED")) {
        // The 0 is the notice time; the notice is dropped here and just the outcome and the
        // receipt are used.
        const ReplyDecision paid = DecideAlipayReply(reply, 0);
        if (paid.outcome != ReplyOutcome::Paid) return d;   // amounts that are none: asked again
        d.outcome = FollowUpOutcome::Paid;
        d.transactionId = TextMember(*json, "trade_no");
        d.receipt = paid.receipt;
        if (d.receipt.tradeTime.isEmpty()) d.receipt.tradeTime = TextMember(*json, "send_pay_date");
    } else if (d.state == QStringLiteral("TRADE_CLOSED")) {
        d.outcome = FollowUpOutcome::Ended;
    }
    return d;
}

}  // namespace

QString FollowUpNotDoneText(JournalKind kind, const QString &number) {
    return JournalKindName(kind) + QLatin1Char(' ') + number + QStringLiteral(" 未成功，可以重新操作");
}

QString FollowUpStartedText(const QString &billNumber) {
    return QStringLiteral("订单 ") + billNumber + QStringLiteral(" 状态未知，正在自动查询");
}

QString FollowUpPaidText(const QString &billNumber, const QString &transactionId) {
    return QStringLiteral("订单 ") + billNumber + QStringLiteral(" 已支付成功，交易单号:") + transactionId;
}

QString FollowUpClosedText(const QString &billNumber) {
    return QStringLiteral("订单 ") + billNumber + QStringLiteral(" 用户未支付，订单已关闭");
}

QString FollowUpEndedText(const QString &billNumber, const QString &state) {
    return QStringLiteral("订单 ") + billNumber + QStringLiteral(" 未支付，订单已结束，状态:") + state;
}

// Waiting comes from WeChat alone: Alipay's pending answer becomes Unknown, which hands the order
// to the follow-up. A way other than Alipay is read by the WeChat rules.
JournalState StateAfterReply(PaymentWay way, const QString &reply) {
    const auto json = object(reply);
    if (!json) return JournalState::Unknown;
    return way == PaymentWay::Alipay ? alipayState(*json) : weChatState(*json);
}

// Ticks 1 to 9 are due, then 21, 33 and so on: (21 - 9) % 12 is 0, while tick 10 leaves 1. In time
// that is 5 to 45 s, then 105 s and 165 s.
bool FollowUpDue(int tick) {
    return tick >= 1 && (tick <= kFollowUpQuickTicks || (tick - kFollowUpQuickTicks) % kFollowUpSlowEvery == 0);
}

FollowUpDecision DecideFollowUp(PaymentWay way, const QString &reply) {
    FollowUpDecision d = way == PaymentWay::Alipay ? alipayFollowUp(reply) : weChatFollowUp(reply);
    d.receipt.reprint = d.outcome == FollowUpOutcome::Paid;
    return d;
}

// ORDERPAID is told apart from other refusals because the buyer paid before the close took effect
// and the sale stands. An unreadable reply does not tell whether the order was closed, so it must
// be asked about again.
FollowUpClose DecideFollowUpClose(const QString &reply) {
    const auto json = object(reply);
    if (!json || TextMember(*json, "return_code") != QStringLiteral("SUCCESS")) return FollowUpClose::KeepAsking;
    if (TextMember(*json, "result_code") == QStringLiteral("SUCCESS")) return FollowUpClose::Closed;
    const QString err = TextMember(*json, "err_code");
    if (err == QStringLiteral("ORDERPAID")) return FollowUpClose::Paid;
    if (err == QStringLiteral("ORDERNOTEXIST")) return FollowUpClose::NoSuchOrder;
    return FollowUpClose::KeepAsking;
}

}  // namespace tovan
