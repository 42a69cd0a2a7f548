/*
 * Decides how a refund is sent and what its answer means, without touching a widget or sending
 * anything itself. ChooseRefundRoute picks the route, RefundRequest builds its request, and
 * DecideRefundReply turns the reply into a RefundOutcome that tells the caller what to show, log,
 * close and print. The request and the reply step need the same route value, because each route's
 * reply has its own members. Only a success asks for a receipt.
 */
#include "orders/refund/RefundRoutes.h"

#include "cashier/payment/PaymentReplies.h"
#include "cashier/payment/PaymentRules.h"
#include "members/MemberExchange.h"
#include "request/RequestCatalogue.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kSuccessSeconds = 1;
const QString kUnreadable = QStringLiteral("响应数据有误");
const QString kSucceeded = QStringLiteral("退款成功，退款单号:");
const QString kFailedBecause = QStringLiteral("退款失败，错误信息:");

Notice message(const QString &text, int seconds = 0) { return Notice{text, 1, seconds}; }

RefundOutcome closing(const QString &text) {
    RefundOutcome o;
    o.close = true;
    o.notice = message(text);
    return o;
}

RefundOutcome refunded(const QString &number, RefundReceiptValues receipt) {
    RefundOutcome o;
    o.close = true;
    o.notice = message(kSucceeded + number, kSuccessSeconds);
    o.printReceipt = true;
    o.receipt = std::move(receipt);
    return o;
}

// The dialog stays open here, and the raw reply is marked for the log because the message itself
// does not show it.
RefundOutcome logged() {
    RefundOutcome o;
    o.notice = message(kUnreadable);
    o.logReply = true;
    return o;
}

// A refused card refund leaves the dialog open, whereas a refusal on the Alipay and WeChat routes
// closes it. On success the order number serves as refund number too, and both amounts come from
// the input, since no amount is read from the reply.
RefundOutcome card(const Json &r, const RefundInput &input, const QString &now) {
    if (!r.contains("return_code")) return logged();
    if (TextMember(r, "return_code") != QStringLiteral("SUCCESS")) {
        RefundOutcome o;
        o.notice = message(QStringLiteral("退款失败！") + TextMember(r, "return_msg"));
        return o;
    }
    RefundReceiptValues v;
    v.refundTime = now;
    v.merchantOrderNumber = TextMember(r, "out_trade_no");
    v.refundNumber = v.merchantOrderNumber;
    v.paymentWay = input.cardKind.isEmpty() ? kStoredValueCard : input.cardKind;
    v.orderAmount = input.amount;
    v.refundAmount = input.amount;
    v.reason = input.reason;
    return refunded(v.merchantOrderNumber, v);
}

RefundOutcome alipay(const Json &r, const RefundInput &input) {
    if (!r.contains("code")) {
        RefundOutcome o;
        // The replace handler puts a substitute character where the reply holds invalid UTF-8; the
        // default handler would throw while the message is being built.
        o.notice = message(kUnreadable + QString::fromStdString(r.dump(-1, ' ', false, Json::error_handler_t::replace)));
        return o;
    }
    // The more specific `sub_msg` is preferred, with `msg` as the fallback when it is absent.
    if (TextMember(r, "msg") != QStringLiteral("Success"))
        return closing(kFailedBecause + (r.contains("sub_msg") ? TextMember(r, "sub_msg") : TextMember(r, "msg")));
    RefundReceiptValues v;
    v.refundTime = TextMember(r, "gmt_refund_pay");
    v.merchantOrderNumber = TextMember(r, "out_trade_no");
    v.refundNumber = TextMember(r, "trade_no");
    v.paymentWay = QStringLiteral("支付宝");
    // The receipt shows `refund_fee` as both order and refund amount.
    v.orderAmount = TextMember(r, "refund_fee");
    v.refundAmount = v.orderAmount;
    v.reason = input.reason;
    return refunded(v.refundNumber, v);
}

// Two levels have to succeed: `return_code` first, then `result_code`. Each has its own error
// text, so the order of the tests decides which one the cashier sees.
RefundOutcome wechat(const Json &r, const RefundInput &input, const QString &now) {
    if (!r.contains("return_code")) return logged();
    if (TextMember(r, "return_code") != QStringLiteral("SUCCESS")) return closing(kFailedBecause + TextMember(r, "return_msg"));
    if (TextMember(r, "result_code") != QStringLiteral("SUCCESS"))
        return closing(kFailedBecause + TextMember(r, "err_code_des"));
    RefundReceiptValues v;
    v.refundTime = now;
    v.merchantOrderNumber = TextMember(r, "out_trade_no");
    v.refundNumber = TextMember(r, "refund_id");
    v.paymentWay = QStringLiteral("微信");
    // The refund is made; an amount of the reply that is no amount gives way to the one refunded.
    const auto total = FenMember(r, "total_fee");
    const auto refund = FenMember(r, "refund_fee");
    v.orderAmount = total ? FenText(*total) : input.amount;
    v.refundAmount = refund ? FenText(*refund) : input.amount;
    v.reason = input.reason;
    return refunded(v.refundNumber, v);
}

}  // namespace

RefundRoute ChooseRefundRoute(const RefundInput &input) {
    // The card tests come first, so the `alipay` flag has no effect on a card refund. In the
    // variant, any card kind other than 储值卡, even an empty one, takes the boss card route.
    if (input.cardRefund && input.variant && input.cardKind != kStoredValueCard) return RefundRoute::BossCard;
    if (input.cardRefund) return RefundRoute::StoredValue;
    return input.alipay ? RefundRoute::Alipay : RefundRoute::WeChat;
}

QString WithReason(const QString &url, const QString &reason) {
    if (reason.isEmpty()) return url;
    // Joined with an ampersand, so the URL must already carry a query. Encoding keeps an "&" or
    // "=" inside the reason from starting another parameter.
    return url + QStringLiteral("&reason=") + QString::fromStdString(PercentEncode(reason.toStdString()));
}

ExchangeRequest RefundRequest(RefundRoute route, const RefundInput &input, const SessionInfo &session,
                              const AppSettings &settings, const SigningContext &signing) {
    const auto s = [](const QString &text) { return text.toStdString(); };
    const std::string operatorId = s(OperatorId(session, settings.Station));
    std::string url;
    switch (route) {
    // Returns directly and so skips WithReason: a boss card refund carries no reason.
    case RefundRoute::BossCard:
        // The member exchange refunds the card payment of the order number; the order number
        // also stands where the exchange expects the member.
        return MemberRequest(settings.ServiceBase, BossCardRefundBody(session, input.orderNumber, input.orderNumber));
    case RefundRoute::StoredValue:
        url = GetVipRefundUrlstr(signing, s(settings.ServiceBase), s(input.orderNumber), s(session.companyid),
                                 s(session.shopname), operatorId);
        break;
    case RefundRoute::Alipay:
        url = GetAlirefund(signing, s(settings.AlipayBase), "", s(input.orderNumber), s(input.amount),
                           s(session.appid_zfb), s(settings.Station), s(session.appsecret_zfb));
        break;
    case RefundRoute::WeChat:
        // The listed amount fills both amount arguments. A text that is no number raises
        // InvalidAmount, which TF_DDTK::spb_1Click catches.
        url = GetRefundUrlstr(signing, s(settings.ServiceBase), "", s(input.orderNumber), s(session.mchid_wx),
                              s(input.amount), s(input.amount), s(input.shopInfo), operatorId);
        break;
    }
    return ExchangeRequest::Get(WithReason(QString::fromStdString(url), input.reason));
}

RefundOutcome DecideRefundReply(RefundRoute route, const QString &reply, const RefundInput &input, const QString &now) {
    // An empty reply gives an outcome with no text and no flags, so the dialog stays open and
    // shows nothing.
    if (reply.isEmpty()) return {};
    const auto json = PrepareReply(reply);
    // The route readers look members up by name, so anything but a JSON object is turned away
    // here.
    if (!json || !json->is_object()) {
        RefundOutcome o;
        o.notice = message(kNoReplyData);
        return o;
    }
    switch (route) {
    case RefundRoute::BossCard:
    case RefundRoute::StoredValue:
        return card(*json, input, now);
    case RefundRoute::Alipay:
        return alipay(*json, input);
    case RefundRoute::WeChat:
        break;
    }
    return wechat(*json, input, now);
}

}  // namespace tovan
