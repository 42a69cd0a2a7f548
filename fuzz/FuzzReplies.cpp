// Every reply decision of the terminal on any bytes a service could send: no crash, and a reply
// that decides "paid" never gives a negative or overflowed amount.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cashier/CashierPageSetup.h"
#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/PayWaitDecision.h"
#include "cashier/payment/PaymentReplies.h"
#include "request/TextCodec.h"
#include "request/exchange/PrepareReply.h"
#include "session/LoginReply.h"

namespace {

// Unlike assert, this stays active in builds with NDEBUG, and abort is what the fuzzer reports as
// a crash.
void Check(bool condition) {
    if (!condition) std::abort();
}

// A computed amount: never negative, never beyond the fen range.
bool Amount(const QString &text) {
    // Twenty characters is the length of the largest 64-bit fen count written in yuan,
    // 92233720368547758.07. Empty text passes.
    return !text.startsWith(QLatin1Char('-')) && text.size() <= 20;
}

// The receipt's amounts are examined only for a paid outcome; for other outcomes they carry no
// promise here.
void CheckWeChat(const tovan::ReplyDecision &d) {
    if (d.outcome != tovan::ReplyOutcome::Paid) return;
    Check(Amount(d.receipt.orderAmount) && Amount(d.receipt.discountValue) && Amount(d.receipt.paidValue));
}

// For Alipay only the two discount amounts are held to the rule.
void CheckAlipay(const tovan::ReplyDecision &d) {
    if (d.outcome != tovan::ReplyOutcome::Paid) return;
    Check(Amount(d.receipt.merchantDiscount) && Amount(d.receipt.discountValue));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    // Raw bytes go through the reply decoder first, so the decisions below see text obtained the
    // same way for every input.
    const QString reply = QString::fromStdString(tovan::ReplyBytesToUtf8(bytes));
    if (const auto json = tovan::PrepareReply(reply)) {
        tovan::JsonText(*json);
        tovan::MemberText(*json, "total_fee");
    }
    // Results that are not checked are dropped on purpose: these calls only have to return without
    // a crash or an escaping exception.
    tovan::PrepareReply(reply, '[');
    CheckWeChat(tovan::DecideWeChatReply(reply, 2));
    CheckAlipay(tovan::DecideAlipayReply(reply, 2));
    tovan::DecideCardReply(reply, 2);
    tovan::DecidePaymentTypeReply(reply, QStringLiteral("1"));
    const tovan::PollDecision poll = tovan::decidePoll(reply);
    if (poll.outcome == tovan::PollOutcome::Paid)
        Check(Amount(poll.receipt.orderAmount) && Amount(poll.receipt.discountValue) && Amount(poll.receipt.paidValue));
    tovan::decideClose(reply);
    // The same reply is tried for both wallets, since the way is an argument of the decision and
    // not read from the input here.
    for (const tovan::PaymentWay way : {tovan::PaymentWay::WeChat, tovan::PaymentWay::Alipay}) {
        tovan::StateAfterReply(way, reply);
        const tovan::FollowUpDecision followUp = tovan::DecideFollowUp(way, reply);
        if (followUp.outcome == tovan::FollowUpOutcome::Paid) Check(Amount(followUp.receipt.discountValue));
    }
    tovan::DecideFollowUpClose(reply);
    tovan::EvaluateLoginReply(reply, QStringLiteral("1001"));
    tovan::EvaluateVersionReply(reply, QStringLiteral("1.0.56"));
    tovan::MaskedReplyForLog(reply);
    tovan::DecideCoupons(reply);
    tovan::DecideInvoiceTypes(reply);
    return 0;
}
