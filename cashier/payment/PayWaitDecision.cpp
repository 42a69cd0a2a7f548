/*
 * Judges the replies that the wait window gets while a WeChat order is open, and holds the
 * arithmetic of its counter. Each poll reply becomes a PollDecision that says whether to go on,
 * stop, close the order or finish as paid. Once polling is no longer due, GiveUpReason supplies
 * the message and decideClose reads the answer to the close.
 */
#include "cashier/payment/PayWaitDecision.h"

#include "request/exchange/Notices.h"
#include "cashier/payment/PaymentReplies.h"
#include "cashier/payment/PaymentRules.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

namespace {

using Json = nlohmann::ordered_json;

PollDecision close(const QString &reason) {
    PollDecision d;
    d.outcome = PollOutcome::Close;
    d.closeReason = reason;
    return d;
}

PollDecision status(PollOutcome outcome, const QString &text) {
    PollDecision d;
    d.outcome = outcome;
    d.status = text;
    return d;
}

PollDecision paid(const Json &reply) {
    // Amounts that are no amounts: the order's outcome is left to the cashier's query.
    if (!WeChatAmountsReadable(reply)) return status(PollOutcome::Unreadable, kUnreadablePaidState);
    // Both dereferences rely on the amount check above, so it has to stay first.
    const long long total = *FenMember(reply, "total_fee");
    const long long cash = *FenMember(reply, "cash_fee");
    PollDecision d;
    d.outcome = PollOutcome::Paid;
    d.transactionId = TextMember(reply, "transaction_id");
    PaymentReceiptValues &r = d.receipt;
    r.tradeTime = TextMember(reply, "time_end");
    r.merchantOrderNumber = TextMember(reply, "out_trade_no");
    r.transactionNumber = d.transactionId;
    r.paymentWay = QStringLiteral("微信");
    r.orderAmount = FenText(total);
    r.merchantDiscount = QStringLiteral("0");
    r.merchantReceived = FenText(total);
    r.discountCaption = QStringLiteral("微信优惠:");
    // The discount is what the buyer did not pay in cash: a total of 1000 fen with 800 in cash
    // gives 200.
    r.discountValue = FenText(total - cash);
    r.paidCaption = QStringLiteral("用户实付:");
    r.paidValue = FenText(cash);
    return d;
}

}  // namespace

// The order of the checks matters, as each one relies on the members tested before it. The trade
// state is read only after both result codes say SUCCESS.
PollDecision decidePoll(const QString &reply) {
    const auto json = PrepareReply(reply);
    if (!json || !json->is_object()) return close(kNoReplyData);
    if (!json->contains("return_code")) return close(QStringLiteral("响应数据有误"));
    // The default decision is Continue with no status text, so the polling goes on and the status
    // line stays as it is.
    if (TextMember(*json, "return_code") != QStringLiteral("SUCCESS")) return {};
    if (TextMember(*json, "result_code") != QStringLiteral("SUCCESS"))
        return close(QStringLiteral("提示信息:") + TextMember(*json, "err_code_des"));
    if (!json->contains("trade_state")) return close(QStringLiteral("订单状态数据有误"));
    const QString state = TextMember(*json, "trade_state");
    if (state == QStringLiteral("NOTPAY") || state == QStringLiteral("NOPAY"))
        return close(QStringLiteral("用户未支付订单！"));
    if (state == QStringLiteral("USERPAYING")) return status(PollOutcome::Continue, QStringLiteral("用户正在支付订单,请等待！"));
    if (state == QStringLiteral("SUCCESS")) return paid(*json);
    if (state == QStringLiteral("REFUND")) return status(PollOutcome::Stop, QStringLiteral("订单已转入退款！"));
    if (state == QStringLiteral("CLOSED") || state == QStringLiteral("REVOKED")) return status(PollOutcome::Stop, kOrderExpired);
    if (state == QStringLiteral("PAYERROR")) return close(QStringLiteral("用户支付订单失败！"));
    // A state not listed above does not end the wait; it is shown as received and polled again.
    return status(PollOutcome::Continue, QStringLiteral("查询成功，状态:") + state);
}

// Counter 0 shows 300 and counter 299 shows 1.
QString CountdownText(int counter) {
    return QStringLiteral("等待:") + QString::number(kPollLimit - counter);
}

// The limit itself still polls: 300 is due, 301 is not.
bool PollDue(int counter, const QString &billNumber) {
    return counter <= kPollLimit && !billNumber.isEmpty();
}

// The cancel button sets 310, which is already past the limit, and the next tick counts it to 311.
// Only that value names the cashier as the reason; 301 after a time-out gives the expired text.
QString GiveUpReason(int counter) {
    return counter == kCancelledCounter ? kOrderClosedByCashier : kOrderExpired;
}

CloseOutcome decideClose(const QString &reply) {
    if (reply.isEmpty()) return CloseOutcome::Nothing;
    const auto json = PrepareReply(reply);
    if (!json || !json->is_object()) return CloseOutcome::Nothing;
    if (TextMember(*json, "return_code") == QStringLiteral("SUCCESS") && TextMember(*json, "result_code") == QStringLiteral("SUCCESS"))
        return CloseOutcome::Closed;
    // Checked before the general refusal, because the order was paid and must not be reported as
    // closed.
    if (TextMember(*json, "err_code") == QStringLiteral("ORDERPAID")) return CloseOutcome::OrderPaid;
    return CloseOutcome::AskToQuery;
}

}  // namespace tovan
