#include "orders/query/OrderQuery.h"

#include "cashier/payment/PaymentReplies.h"
#include "cashier/payment/PaymentRules.h"
#include "request/RequestCatalogue.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

namespace {

using Json = nlohmann::ordered_json;

// A notice with one button and a time of 0 seconds.
Notice message(const QString &text) { return Notice{text, 1, 0}; }

// Alipay amounts are yuan texts; their differences are printed as plain decimals. Only called once
// AlipayAmountsReadable has accepted the reply.
long long yuanAsFen(const Json &reply, const char *name) { return *YuanMember(reply, name); }


// Sets both the message and the status line.
QueryOutcome said(const QString &text) {
    // Starts from a fresh outcome, so paid and logReply are false unless the caller sets them
    // afterwards.
    QueryOutcome o;
    o.status = text;
    o.notice = message(text);
    return o;
}

// "响应数据有误", the reply kept in the log file: a reply without its return code.
QueryOutcome unreadable() {
    QueryOutcome o = said(QStringLiteral("响应数据有误"));
    o.logReply = true;
    return o;
}

// A paid order is reported as paid; amounts that cannot be read only leave the reprint out, with
// a notice, and the reply goes to the log file.
QueryOutcome paidWithoutReprint(QueryOutcome o) {
    o.paid = true;
    o.logReply = true;
    o.reprintSkipped = message(kReprintSkipped);
    return o;
}

// On failure the outcome is already complete and the caller returns it as it stands. An empty
// reply writes both status and message, while text that is not a JSON object writes only the
// message and leaves the status line as it was.
std::optional<Json> readObject(const QString &reply, QueryOutcome &outcome) {
    if (reply.isEmpty()) {
        outcome = said(kQueryNoData);
        return std::nullopt;
    }
    auto json = PrepareReply(reply);
    if (!json || !json->is_object()) {
        outcome.notice = message(kNoReplyData);
        return std::nullopt;
    }
    return json;
}

// The texts of the reply are printed as they are; only the two discounts are computed, in whole
// fen to avoid rounding errors. With total 100.00, receipt 95.00 and buyer 92.00, the merchant
// discount is 10000 - 9500 = 500 fen and the Alipay discount 9500 - 9200 = 300 fen.
PaymentReceiptValues alipayReprint(const Json &r) {
    PaymentReceiptValues v;
    v.reprint = true;
    v.tradeTime = TextMember(r, "send_pay_date");
    v.merchantOrderNumber = TextMember(r, "out_trade_no");
    v.transactionNumber = TextMember(r, "trade_no");
    v.paymentWay = QStringLiteral("支付宝");
    v.orderAmount = TextMember(r, "total_amount");
    v.merchantReceived = TextMember(r, "receipt_amount");
    v.merchantDiscount = FenText(yuanAsFen(r, "total_amount") - yuanAsFen(r, "receipt_amount"));
    v.discountCaption = QStringLiteral("支付宝优惠:");
    v.discountValue = FenText(yuanAsFen(r, "receipt_amount") - yuanAsFen(r, "buyer_pay_amount"));
    v.paidValue = TextMember(r, "buyer_pay_amount");
    return v;
}

PaymentReceiptValues wechatReprint(const Json &r) {
    // Both members are dereferenced unchecked, so WeChatAmountsReadable has to accept the reply
    // first.
    const long long total = *FenMember(r, "total_fee");
    const long long paid = *FenMember(r, "cash_fee");
    PaymentReceiptValues v;
    v.reprint = true;
    v.tradeTime = TextMember(r, "time_end");
    v.merchantOrderNumber = TextMember(r, "out_trade_no");
    v.transactionNumber = TextMember(r, "transaction_id");
    v.paymentWay = QStringLiteral("微信");
    v.orderAmount = FenText(total);
    // This route reports no discount given by the merchant: the shop receives the full order
    // amount and the whole difference counts as the WeChat discount. With 1000 fen ordered and 850
    // paid, that is 150 fen.
    v.merchantReceived = v.orderAmount;
    v.merchantDiscount = QStringLiteral("0");
    v.discountCaption = QStringLiteral("微信优惠:");
    v.discountValue = FenText(total - paid);
    v.paidValue = FenText(paid);
    return v;
}

}  // namespace

std::optional<ExchangeRequest> OrderQueryRequest(const OrderQueryInput &input, const SessionInfo &session,
                                                 const AppSettings &settings, const SigningContext &signing) {
    // The caller reads an empty result as missing input and shows kQueryNumbersMissing.
    if (input.orderNumber.isEmpty() && input.transactionNumber.isEmpty()) return std::nullopt;
    const auto s = [](const QString &text) { return text.toStdString(); };
    const std::string url =
        input.alipay ? GetAliQuery(signing, s(settings.AlipayBase), s(input.transactionNumber), s(input.orderNumber),
                                   s(session.appid_zfb), s(session.appsecret_zfb))
                     : GetQueryUrlstr(signing, s(settings.ServiceBase), s(input.transactionNumber),
                                      s(input.orderNumber), s(session.mchid_wx));
    return ExchangeRequest::Get(QString::fromStdString(url));
}

QueryOutcome DecideAlipayQuery(const QString &reply) {
    QueryOutcome o;
    const auto json = readObject(reply, o);
    if (!json) return o;
    const Json &r = *json;
    if (!r.contains("code")) {
        o.notice = message(QStringLiteral("响应数据有误") +
                           QString::fromStdString(r.dump(-1, ' ', false, Json::error_handler_t::replace)));
        return o;
    }
    if (TextMember(r, "msg") != QStringLiteral("Success")) {
        const QString why = r.contains("sub_msg") ? TextMember(r, "sub_msg") : TextMember(r, "msg");
        o.notice = message(QStringLiteral("查询失败，提示信息:") + why);
        return o;
    }
    const QString state = TextMember(r, "trade_status");
    if (state == QStringLiteral("TRADE_SUCCESS")) {
        o.notice = message(QStringLiteral("支付宝交易成功！订单号:") + TextMember(r, "trade_no"));
        if (!AlipayAmountsReadable(r)) return paidWithoutReprint(o);
        o.paid = true;
        o.receipt = alipayReprint(r);
        return o;
    }
    QString words = state;
    if (state == QStringLiteral("WAIT_BUYER_PAY"))
        words = QStringLiteral("等待用户支付");
    else if (state == QStringLiteral("TRADE_CLOSED"))
        words = QStringLiteral("订单已关闭，交易失败");
    o.notice = message(QStringLiteral("查询成功，交易状态:") + words);
    return o;
}

QueryOutcome DecideWeChatQuery(const QString &reply) {
    QueryOutcome o;
    const auto json = readObject(reply, o);
    if (!json) return o;
    const Json &r = *json;
    if (!r.contains("return_code")) return unreadable();
    // A communication failure of the service ends the query without a word.
    if (TextMember(r, "return_code") != QStringLiteral("SUCCESS")) return o;
    if (TextMember(r, "result_code") != QStringLiteral("SUCCESS"))
        return said(QStringLiteral("提示信息:") + TextMember(r, "err_code_des"));
    if (!r.contains("trade_state")) return said(QStringLiteral("订单状态数据有误！"));
    const QString state = TextMember(r, "trade_state");
    if (state == QStringLiteral("NOTPAY") || state == QStringLiteral("NOPAY")) return said(QStringLiteral("用户未支付订单！"));
    if (state == QStringLiteral("USERPAYING")) return said(QStringLiteral("用户正在支付订单！"));
    if (state == QStringLiteral("SUCCESS")) {
        o = said(QStringLiteral("微信支付订单成功，订单号:") + TextMember(r, "transaction_id"));
        if (!WeChatAmountsReadable(r)) return paidWithoutReprint(o);
        o.paid = true;
        o.receipt = wechatReprint(r);
        return o;
    }
    if (state == QStringLiteral("REFUND")) return said(QStringLiteral("订单已转入退款！"));
    if (state == QStringLiteral("CLOSED") || state == QStringLiteral("REVOKED")) {
        o.status = QStringLiteral("订单已过期");
        o.notice = message(QStringLiteral("订单已过期！"));
        return o;
    }
    if (state == QStringLiteral("PAYERROR")) return said(QStringLiteral("用户支付订单失败！"));
    return said(QStringLiteral("查询成功，状态:") + state);
}

}  // namespace tovan
