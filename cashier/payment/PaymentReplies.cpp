/*
 * Turns the raw reply text of each way of payment into a ReplyDecision: an outcome, a notice and
 * the receipt values. The handlers share one path: readReply parses the text and demands a key
 * member, the service's success member is tested, the amounts are checked, and only then is the
 * outcome set to Paid and the receipt filled. An early return therefore leaves the default outcome
 * Failed, except when WeChat says the customer is still paying. No state is kept between calls;
 * the returned decision carries everything.
 */
#include "cashier/payment/PaymentReplies.h"

#include "cashier/payment/PaymentRules.h"
#include "request/Money.h"
#include "request/exchange/PrepareReply.h"

#include <cmath>

namespace tovan {

namespace {

using Json = nlohmann::ordered_json;

std::optional<long long> withinRange(double fen) {
    if (!std::isfinite(fen) || fen < 0 || fen > static_cast<double>(kMaxFen)) return std::nullopt;
    return std::llround(fen);
}

// Invalid UTF-8 in a reply is replaced instead of making dump throw, so a damaged reply can still
// be shown in a notice.
QString jsonText(const Json &reply) {
    return QString::fromStdString(reply.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Notice message(const QString &text, int seconds = 0) {
    return Notice{text, 1, seconds};
}

// With a setting of 0 or less the notice stays empty, which means nothing is shown; the outcome
// remains Paid.
Notice success(const QString &text, int seconds) {
    return seconds > 0 ? message(text, seconds) : Notice{};
}

// The first two steps every handler shares: the reply must be JSON and carry its key member.
std::optional<Json> readReply(const QString &reply, const char *keyMember, ReplyDecision &decision) {
    auto json = PrepareReply(reply);
    // Valid JSON that is no object, such as an array or a bare number, is turned away here,
    // because the handlers look members up by name.
    if (!json || !json->is_object()) {
        // The kNoReplyData prefix is more than wording: DecideWeChatReply tests for it to tell
        // this failure from a missing key member.
        decision.notice = message(kNoReplyData + reply);
        return std::nullopt;
    }
    if (!json->contains(keyMember)) {
        decision.notice = message(QStringLiteral("响应数据有误:") + jsonText(*json));
        return std::nullopt;
    }
    return json;
}

// A paid reply whose amounts are not amounts is as unreadable as one without its key member.
void refuseAmounts(const Json &reply, ReplyDecision &decision) {
    // Starting again from a fresh decision guarantees the outcome Failed and an empty receipt,
    // whatever was filled in before.
    decision = ReplyDecision{};
    decision.notice = message(QStringLiteral("响应数据有误:") + jsonText(reply));
    decision.logReply = true;
}

}  // namespace

// A missing member reads as empty text, so a comparison with a success value fails for it without
// a separate check.
QString TextMember(const nlohmann::ordered_json &reply, const char *name) {
    return MemberText(reply, name).value_or(QString());
}

std::optional<long long> FenMember(const nlohmann::ordered_json &reply, const char *name) {
    if (!reply.is_object() || !reply.contains(name)) return 0;
    const Json &value = reply.at(name);
    // Unsigned comes first because is_number_integer is true for unsigned values too. A number
    // above the long long range would turn negative if read as signed, so it is compared with
    // kMaxFen while still unsigned.
    if (value.is_number_unsigned()) {
        const auto fen = value.get<unsigned long long>();
        if (fen > static_cast<unsigned long long>(kMaxFen)) return std::nullopt;
        return static_cast<long long>(fen);
    }
    if (value.is_number_integer()) {
        const auto fen = value.get<long long>();
        if (fen < 0 || fen > kMaxFen) return std::nullopt;
        return fen;
    }
    if (value.is_number()) return withinRange(value.get<double>());
    bool ok = false;
    // A numeric text goes through the same range check as a floating-point number: "1230" gives
    // 1230 fen and "abc" gives nothing.
    const double fen = JsonText(value).trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return withinRange(fen);
}

std::optional<long long> YuanMember(const nlohmann::ordered_json &reply, const char *name) {
    if (!reply.is_object() || !reply.contains(name)) return 0;
    try {
        // The text is in yuan, so "12.30" gives 1230 fen. InvalidAmount is caught here, so callers
        // only have to test the optional.
        const long long fen = YuanToFen(TextMember(reply, name).trimmed().toStdString());
        if (fen < 0) return std::nullopt;
        return fen;
    } catch (const InvalidAmount &) {
        return std::nullopt;
    }
}

bool WeChatAmountsReadable(const nlohmann::ordered_json &reply) {
    const auto total = FenMember(reply, "total_fee");
    const auto cash = FenMember(reply, "cash_fee");
    // Cash of 800 fen in a total of 1000 passes, 1200 does not. This keeps the discount on the
    // receipt, total minus cash, from going negative.
    return total && cash && *cash <= *total;
}

bool AlipayAmountsReadable(const nlohmann::ordered_json &reply) {
    const auto total = YuanMember(reply, "total_amount");
    const auto received = YuanMember(reply, "receipt_amount");
    const auto paid = YuanMember(reply, "buyer_pay_amount");
    // The chain keeps both printed differences at zero or above: total 100.00, received 95.00 and
    // paid 90.00 pass, while received 101.00 would fail.
    return total && received && paid && *received <= *total && *paid <= *received;
}

int SuccessNoticeSeconds(const QString &setting) {
    // toInt gives 0 for an empty or non-numeric setting, which switches the success notice off.
    return setting.trimmed().toInt();
}

QString PaymentTypeName(const QString &methodId) {
    return methodId == QStringLiteral("1") ? QStringLiteral("现金") : QStringLiteral("银行卡");
}

// Success is reported at two levels, and both must say SUCCESS: return_code for the exchange, then
// result_code for the payment itself.
ReplyDecision DecideWeChatReply(const QString &reply, int successSeconds) {
    ReplyDecision d;
    const auto json = readReply(reply, "return_code", d);
    if (!json) {
        // Only JSON without return_code is marked for logging; a reply that could not be read as a
        // JSON object is not.
        d.logReply = !d.notice.text.startsWith(kNoReplyData);
        return d;
    }
    if (TextMember(*json, "return_code") != QStringLiteral("SUCCESS")) {
        d.notice = message(QStringLiteral("操作失败，提示信息:") + TextMember(*json, "return_msg"));
        return d;
    }
    if (TextMember(*json, "result_code") != QStringLiteral("SUCCESS")) {
        if (TextMember(*json, "err_code") == QStringLiteral("USERPAYING")) {
            // The only way to Waiting. The notice stays empty, so the caller has to act on the
            // outcome and not on a text.
            d.outcome = ReplyOutcome::Waiting;
            return d;
        }
        d.notice = message(QStringLiteral("微信刷卡失败:") + TextMember(*json, "err_code_des"));
        return d;
    }
    // The optionals below are dereferenced without a test, so this check must stay ahead of them.
    if (!WeChatAmountsReadable(*json)) {
        refuseAmounts(*json, d);
        return d;
    }
    const long long total = *FenMember(*json, "total_fee");
    const long long cash = *FenMember(*json, "cash_fee");
    d.outcome = ReplyOutcome::Paid;
    // Member card payments come back in the same reply format, and return_msg alone tells them
    // apart. It decides the printed name and which amount counts as received.
    const bool memberCard = TextMember(*json, "return_msg") == QStringLiteral("VIP");
    const QString name = memberCard ? QStringLiteral("会员卡") : QStringLiteral("微信");
    d.notice = success(name + QStringLiteral("刷卡成功，订单号:") + TextMember(*json, "transaction_id"), successSeconds);
    PaymentReceiptValues &r = d.receipt;
    r.tradeTime = TextMember(*json, "time_end");
    r.merchantOrderNumber = TextMember(*json, "out_trade_no");
    r.transactionNumber = TextMember(*json, "transaction_id");
    r.paymentWay = name;
    r.orderAmount = FenText(total);
    r.merchantDiscount = QStringLiteral("0");
    // With a total of 1000 fen and cash of 800, a member card shows 800 as received and WeChat
    // shows 1000. The discount line is 200 in both cases.
    r.merchantReceived = FenText(memberCard ? cash : total);
    r.discountCaption = name + QStringLiteral("优惠:");
    r.discountValue = FenText(total - cash);
    r.paidCaption = QStringLiteral("用户实付:");
    r.paidValue = FenText(cash);
    return d;
}

// The member code only has to be present; success is read from msg. On failure sub_msg is
// preferred as the detail, and msg stands in when it is missing.
ReplyDecision DecideAlipayReply(const QString &reply, int successSeconds) {
    ReplyDecision d;
    const auto json = readReply(reply, "code", d);
    if (!json) return d;
    if (TextMember(*json, "msg") != QStringLiteral("Success")) {
        const auto detail = MemberText(*json, "sub_msg");
        d.notice = message(QStringLiteral("支付宝刷卡失败，提示信息:") + detail.value_or(TextMember(*json, "msg")));
        return d;
    }
    if (!AlipayAmountsReadable(*json)) {
        refuseAmounts(*json, d);
        return d;
    }
    // The fen values serve the two differences only. AlipayAmountsReadable has just proved that
    // all three optionals hold a value.
    const long long total = *YuanMember(*json, "total_amount");
    const long long received = *YuanMember(*json, "receipt_amount");
    const long long paid = *YuanMember(*json, "buyer_pay_amount");
    d.outcome = ReplyOutcome::Paid;
    d.notice = success(QStringLiteral("支付宝刷卡成功，订单号:") + TextMember(*json, "trade_no"), successSeconds);
    PaymentReceiptValues &r = d.receipt;
    r.tradeTime = TextMember(*json, "gmt_payment");
    r.merchantOrderNumber = TextMember(*json, "out_trade_no");
    r.transactionNumber = TextMember(*json, "trade_no");
    r.paymentWay = QStringLiteral("支付宝");
    // The amounts themselves print as the service wrote them ("12.30"); only differences are computed.
    r.orderAmount = TextMember(*json, "total_amount");
    // For total 100.00, received 95.00 and paid 90.00, this is the merchant's part, 500 fen; the
    // Alipay part below is received minus paid, also 500.
    r.merchantDiscount = FenText(total - received);
    r.merchantReceived = TextMember(*json, "receipt_amount");
    r.discountCaption = QStringLiteral("支付宝优惠:");
    r.discountValue = FenText(received - paid);
    r.paidCaption = QStringLiteral("用户实付:");
    r.paidValue = TextMember(*json, "buyer_pay_amount");
    return d;
}

ReplyDecision DecideCardReply(const QString &reply, int successSeconds) {
    ReplyDecision d;
    const auto json = readReply(reply, "result_code", d);
    if (!json) return d;
    if (TextMember(*json, "result_code") != QStringLiteral("SUCCESS")) {
        d.notice = message(QStringLiteral("卡券消费失败，提示信息:") + TextMember(*json, "return_msg"));
        return d;
    }
    const auto totalFee = FenMember(*json, "total_fee");
    // There is a single amount here, so it has nothing to be compared with and only needs to be
    // readable.
    if (!totalFee) {
        refuseAmounts(*json, d);
        return d;
    }
    d.outcome = ReplyOutcome::Paid;
    d.notice = success(QStringLiteral("卡券消费成功，订单号:") + TextMember(*json, "out_trade_no"), successSeconds);
    const bool bossCard = TextMember(*json, "return_msg") == QStringLiteral("L");
    const QString total = FenText(*totalFee);
    PaymentReceiptValues &r = d.receipt;
    r.tradeTime = TextMember(*json, "time_end");
    r.merchantOrderNumber = TextMember(*json, "out_trade_no");
    // The receipt has no separate transaction number on this route, so the order number fills both
    // fields.
    r.transactionNumber = r.merchantOrderNumber;
    r.paymentWay = bossCard ? QStringLiteral("老总卡") : QStringLiteral("礼品卡");
    r.orderAmount = total;
    // A card payment prints its whole amount as merchant discount and 0 as received.
    r.merchantDiscount = total;
    r.merchantReceived = QStringLiteral("0");
    // A boss card reuses the discount and paid rows for the card number and the holder's name; a
    // gift card keeps their usual meaning.
    r.discountCaption = bossCard ? QStringLiteral("卡号:") : QStringLiteral("优惠:");
    r.discountValue = bossCard ? TextMember(*json, "cardcode") : QStringLiteral("0");
    r.paidCaption = bossCard ? QStringLiteral("姓名:") : QStringLiteral("用户实付:");
    r.paidValue = bossCard ? TextMember(*json, "names") : total;
    return d;
}

// The methodId does not affect the outcome; it only picks the payment name on the receipt.
ReplyDecision DecidePaymentTypeReply(const QString &reply, const QString &methodId) {
    ReplyDecision d;
    const auto json = readReply(reply, "code", d);
    if (!json) return d;
    if (TextMember(*json, "code") != QStringLiteral("0")) {
        d.notice = message(TextMember(*json, "msg"));
        return d;
    }
    // Parsed as a check only: the receipt and the decision carry the amount as the text the
    // service wrote.
    const auto totalAmount = YuanMember(*json, "total_amount");
    if (!totalAmount) {
        refuseAmounts(*json, d);
        return d;
    }
    d.outcome = ReplyOutcome::Paid;
    d.tradeNumber = TextMember(*json, "trade_no");
    d.totalAmount = TextMember(*json, "total_amount");
    const QString total = d.totalAmount;
    PaymentReceiptValues &r = d.receipt;
    r.tradeTime = TextMember(*json, "time_end");
    r.merchantOrderNumber = d.tradeNumber;
    r.transactionNumber = d.tradeNumber;
    r.paymentWay = PaymentTypeName(methodId);
    r.orderAmount = total;
    r.merchantDiscount = QStringLiteral("0");
    r.merchantReceived = total;
    r.discountCaption = QStringLiteral("优惠:");
    r.discountValue = QStringLiteral("0");
    r.paidCaption = QStringLiteral("用户实付:");
    r.paidValue = total;
    return d;
}

}  // namespace tovan
