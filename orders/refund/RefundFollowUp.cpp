/*
 * Carries a refund through the journal: what is known at sending time is packed into the record's
 * JSON detail, and later steps rebuild the refund from that record alone. The refund's own reply
 * is judged first; if that leaves the outcome unknown, a lookup is built for the record's route
 * and its answer is judged by the same route. Three answers are possible there: found, not found,
 * and a default-constructed one that decides nothing. The writer and the reader of the detail must
 * keep the same keys and route names.
 */
#include "orders/refund/RefundFollowUp.h"

#include "cashier/payment/PaymentReplies.h"
#include "request/Money.h"
#include "request/RequestCatalogue.h"
#include "request/exchange/PrepareReply.h"

#include <array>
#include <utility>

namespace tovan {

namespace {

using Json = nlohmann::ordered_json;

// These names are stored in journal records. Changing one makes records already written read back
// as WeChat, the default route of `Detail`.
constexpr std::array kRouteNames{std::pair{RefundRoute::WeChat, "wechat"}, std::pair{RefundRoute::Alipay, "alipay"},
                                 std::pair{RefundRoute::StoredValue, "stored"},
                                 std::pair{RefundRoute::BossCard, "boss"}};
// The member service's day lists: 0 the card payments and their refunds (dated by the refund),
// 2 the boss and gift card payments (dated by the payment, a refunded one marked "退款").
constexpr auto kStoredValueList = "0";
constexpr auto kBossCardList = "2";

std::string s(const QString &text) {
    return text.toStdString();
}

struct Detail {
    RefundRoute route = RefundRoute::WeChat;
    RefundInput input;
    QString tradeDay;   // yyyy-MM-dd of the order's trade time
};

// The reverse of the detail written by `RefundRecord`. The order number comes from the record's
// subject, so it survives an unreadable detail; the route then stays WeChat and the other fields
// empty. The flags `cardRefund`, `alipay` and `variant` are not stored and keep their defaults, so
// later code must go by the route.
Detail readDetail(const JournalEntry &entry) {
    Detail d;
    d.input.orderNumber = entry.subject;
    const auto json = PrepareReply(entry.detail, '{');
    if (!json || !json->is_object()) return d;
    const QString route = TextMember(*json, "route");
    for (const auto &[r, name] : kRouteNames)
        if (route == QLatin1String(name)) d.route = r;
    d.input.amount = TextMember(*json, "amount");
    d.input.reason = TextMember(*json, "reason");
    d.input.cardKind = TextMember(*json, "card");
    d.input.shopInfo = TextMember(*json, "shop");
    d.tradeDay = TextMember(*json, "day");
    return d;
}

const char *routeName(RefundRoute route) {
    for (const auto &[r, name] : kRouteNames)
        if (r == route) return name;
    return kRouteNames.front().second;
}

FinderAnswer notFound(const QString &state) {
    return {FinderAnswer::Outcome::NotFound, state};
}

FinderAnswer found(const QString &state) {
    return {FinderAnswer::Outcome::Found, state};
}

// `return_code` tells whether the query got through, `result_code` whether it succeeded, and only
// then does `trade_state` count. A state of REFUND is found, and SUCCESS, a paid order, is not
// found. Among the errors only ORDERNOTEXIST settles the matter; another one, such as SYSTEMERROR,
// says nothing about the refund and leaves the answer open.
FinderAnswer weChat(const Json &r) {
    if (TextMember(r, "return_code") != QStringLiteral("SUCCESS")) return {};
    if (TextMember(r, "result_code") != QStringLiteral("SUCCESS")) {
        const QString err = TextMember(r, "err_code");
        return err == QStringLiteral("ORDERNOTEXIST") ? notFound(err) : FinderAnswer{};
    }
    const QString state = TextMember(r, "trade_state");
    if (state == QStringLiteral("REFUND")) return found(state);
    return state.isEmpty() ? FinderAnswer{} : notFound(state);
}

// Code 10000 marks a query that succeeded. With it, TRADE_SUCCESS means the order is still paid
// and gives not found; a missing status leaves the answer open, as does an error other than
// ACQ.TRADE_NOT_EXIST.
FinderAnswer alipay(const Json &r) {
    if (!r.contains("code")) return {};
    if (TextMember(r, "code") != QStringLiteral("10000")) {
        const QString sub = TextMember(r, "sub_code");
        return sub == QStringLiteral("ACQ.TRADE_NOT_EXIST") ? notFound(sub) : FinderAnswer{};
    }
    // A paid trade refunded in full is closed.
    const QString state = TextMember(r, "trade_status");
    if (state == QStringLiteral("TRADE_CLOSED")) return found(state);
    return state.isEmpty() ? FinderAnswer{} : notFound(state);
}

// A row must match both the order number and the refunded mark, because the same order can also be
// listed as a plain payment. An empty list is a valid answer and gives not found; a reply that is
// no array decides nothing.
FinderAnswer memberList(const JournalEntry &entry, const QString &reply) {
    const auto list = PrepareReply(reply, '[');
    if (!list || !list->is_array()) return {};
    for (const Json &row : *list)
        if (row.is_object() && TextMember(row, "out_trade_no") == entry.subject &&
            TextMember(row, "rsta") == QStringLiteral("退款"))
            return found(QStringLiteral("退款"));
    return notFound(QStringLiteral("not refunded in the member list"));
}

}  // namespace

JournalEntry RefundRecord(RefundRoute route, const RefundInput &input, const QString &tradeTime,
                          const QString &number, const QString &cashier) {
    JournalEntry e;
    e.billNumber = number;
    e.kind = JournalKind::Refund;
    e.subject = input.orderNumber;
    e.fen = YuanToFen(s(input.amount));
    e.started = QDateTime::currentDateTime();
    e.cashier = cashier;
    // Only the date part of the trade time is kept: "2024-03-05 14:20:00" is stored as
    // "2024-03-05". The amount goes in as the listed text, since the receipt prints it, while
    // `fen` holds it as a number.
    const Json detail = {{"route", routeName(route)}, {"amount", s(input.amount)}, {"reason", s(input.reason)},
                         {"card", s(input.cardKind)}, {"shop", s(input.shopInfo)}, {"day", s(tradeTime.left(10))}};
    e.detail = QString::fromStdString(detail.dump());
    return e;
}

JournalState StateAfterRefundReply(RefundRoute route, const QString &reply) {
    const auto json = PrepareReply(reply);
    if (!json || !json->is_object()) return JournalState::Unknown;
    if (route == RefundRoute::Alipay) {
        if (!json->contains("code")) return JournalState::Unknown;
        return TextMember(*json, "msg") == QStringLiteral("Success") ? JournalState::Done : JournalState::NotDone;
    }
    if (!json->contains("return_code")) return JournalState::Unknown;
    // The second code is required on the WeChat route only. `return_code` SUCCESS with
    // `result_code` FAIL is therefore NotDone for WeChat, but the same `return_code` alone makes a
    // card refund Done.
    const bool success = TextMember(*json, "return_code") == QStringLiteral("SUCCESS") &&
                         (route != RefundRoute::WeChat || TextMember(*json, "result_code") == QStringLiteral("SUCCESS"));
    return success ? JournalState::Done : JournalState::NotDone;
}

ExchangeRequest RefundLookup(const JournalEntry &entry, const SessionInfo &session, const AppSettings &settings,
                             const SigningContext &signing) {
    const Detail d = readDetail(entry);
    const std::string order = s(entry.subject);
    switch (d.route) {
    case RefundRoute::WeChat:
        return ExchangeRequest::Get(QString::fromStdString(
            GetQueryUrlstr(signing, s(settings.ServiceBase), "", order, s(session.mchid_wx))));
    case RefundRoute::Alipay:
        return ExchangeRequest::Get(QString::fromStdString(GetAliQuery(
            signing, s(settings.AlipayBase), "", order, s(session.appid_zfb), s(session.appsecret_zfb))));
    case RefundRoute::StoredValue:
    case RefundRoute::BossCard:
        break;
    }
    // A stored-value refund is listed on the day it was made, a boss card order on its own day.
    const bool boss = d.route == RefundRoute::BossCard;
    // For an order paid on 2024-03-01 and refunded on 2024-03-03, a boss card lookup asks for
    // 03-01 and a stored-value one for 03-03. A boss card record without a trade day falls back to
    // the day the refund started.
    const std::string day =
        s(boss && !d.tradeDay.isEmpty() ? d.tradeDay : entry.started.date().toString(QStringLiteral("yyyy-MM-dd")));
    // The shops go out as one quoted, comma-separated text: shop 12 gives '-1','12'.
    const std::string shops = "'-1','" + s(session.shopid) + "'";
    return ExchangeRequest::Get(QString::fromStdString(
        GetVipbillUrlstr(signing, s(settings.ServiceBase), day, day, boss ? kBossCardList : kStoredValueList,
                         s(session.companyid), shops, s(session.appid_wx), "0")));
}

FinderAnswer JudgeRefundLookup(const JournalEntry &entry, const QString &reply) {
    const Detail d = readDetail(entry);
    // The card routes branch off before the parse below because their reply is an array, which the
    // object check would reject.
    if (d.route == RefundRoute::StoredValue || d.route == RefundRoute::BossCard) return memberList(entry, reply);
    const auto json = PrepareReply(reply);
    if (!json || !json->is_object()) return {};
    return d.route == RefundRoute::Alipay ? alipay(*json) : weChat(*json);
}

// Built from the record alone, as the dialog's fields may by now show another order. `close` and
// `logReply` stay false: there is no open dialog to close and no reply to keep. The order number
// also serves as the refund number, and the refunded amount as the order amount.
RefundOutcome FoundRefundOutcome(const JournalEntry &entry, const QString &now) {
    const Detail d = readDetail(entry);
    RefundOutcome o;
    o.notice = Notice{QStringLiteral("退款成功，退款单号:") + entry.subject, 1, 1};
    o.printReceipt = true;
    RefundReceiptValues &v = o.receipt;
    v.reprint = true;
    v.refundTime = now;
    v.merchantOrderNumber = entry.subject;
    v.refundNumber = entry.subject;
    // A card record without a card kind is printed as a stored-value card.
    v.paymentWay = d.route == RefundRoute::WeChat   ? QStringLiteral("微信")
                   : d.route == RefundRoute::Alipay ? QStringLiteral("支付宝")
                   : d.input.cardKind.isEmpty()     ? kStoredValueCard
                                                    : d.input.cardKind;
    v.orderAmount = d.input.amount;
    v.refundAmount = d.input.amount;
    v.reason = d.input.reason;
    return o;
}

}  // namespace tovan
