#include "members/MemberExchange.h"

#include "members/MemberReplyJson.h"
#include "request/JsonLimits.h"
#include "request/exchange/JsonBody.h"
#include "request/exchange/PrepareReply.h"

#include <utility>

namespace tovan {

namespace {

QString Number(std::int64_t value) { return QString::number(value); }

}  // namespace

QByteArray MemberInfoBody(const SessionInfo &session, const QString &code, LookupType type, const QString &method) {
    // The phone number also travels under "openid"; "type" alone tells the service which of the
    // two it received.
    return Body({{"companyid", session.companyid},
                 {"appid", session.appid_wx},
                 {"openid", code},
                 {"type", type == LookupType::Phone ? QStringLiteral("phone") : QStringLiteral("cardcode")},
                 {"method", method}});
}

QByteArray CardPayBody(const SessionInfo &session, const QString &openid, const QString &orderNumber,
                       std::int64_t fen) {
    // The amount leaves as whole fen in a string: 88.50 yuan arrives here as 8850 and is sent as
    // "8850".
    return Body({{"appid", session.appid_wx},
                 {"openid", openid},
                 {"out_trade_no", orderNumber},
                 {"mch_id", session.mchid_wx},
                 {"discount", QStringLiteral("1")},
                 {"companyid", session.companyid},
                 {"device_info", session.shopname},
                 {"total_fee", Number(fen)},
                 {"method", QStringLiteral("cardpay")}});
}

QByteArray ManualPointsBody(const SessionInfo &session, const QString &openid, const QString &orderNumber,
                            std::int64_t points) {
    // 25 points go out as "2500". The caller passes plain points and must not scale them first.
    return Body({{"appid", session.appid_wx},
                 {"openid", openid},
                 {"out_trade_no", orderNumber},
                 {"companyid", session.companyid},
                 {"device_info", session.shopname},
                 {"total_fee", Number(points * 100)}});
}

QByteArray RechargeBody(const SessionInfo &session, const RechargeRequest &r, const QString &station) {
    std::vector<BodyField> fields = {{"appid", session.appid_wx},
                                     {"companyid", session.companyid},
                                     {"openid", r.openid},
                                     {"out_trade_no", r.orderNumber},
                                     {"transaction_id", r.relatedNumber},
                                     {"device_info", session.shopname},
                                     {"total_fee", Number(r.rechargeFen)},
                                     {"gift_money", Number(r.giftFen)},
                                     {"phone", r.phone},
                                     {"hyname", r.memberName},
                                     {"fkfs", r.paymentType},
                                     {"shop", r.store}};
    if (!station.isEmpty()) fields.emplace_back("pos", station);
    fields.emplace_back("beizhu", session.LoginName + QStringLiteral(" 手工添加！"));
    fields.emplace_back("beiz", r.remark);
    fields.emplace_back("method", QStringLiteral("vipcz"));
    return Body(fields);
}

QByteArray RechargeVoidBody(const SessionInfo &session, const QString &openid, const QString &orderNumber) {
    // The recharge is identified by member and order number; no amount is sent.
    return Body({{"appid", session.appid_wx},
                 {"companyid", session.companyid},
                 {"openid", openid},
                 {"out_trade_no", orderNumber},
                 {"beizhu", session.LoginName + QStringLiteral(" 作废！")},
                 {"method", QStringLiteral("vipczqx")}});
}

QByteArray BossCardRefundBody(const SessionInfo &session, const QString &orderNumber, const QString &openid) {
    // ReadMemberReply does not suit this operation's answer: without a `code` key it would yield
    // an empty code, which counts as failure even after a successful refund. ParseMemberReply
    // gives access to the other keys.
    return Body({{"appid", session.appid_wx},
                 {"companyid", session.companyid},
                 {"out_trade_no", orderNumber},
                 {"storename", session.shopname},
                 {"openid", openid},
                 {"method", QStringLiteral("qytk")}});
}

ExchangeRequest MemberRequest(const QString &serviceBase, QByteArray body) {
    // The path is appended as it stands, so `serviceBase` has to end with a slash.
    return ExchangeRequest::Post(serviceBase + QStringLiteral("zfmod/getmember.php"), std::move(body), Redirects::Keep);
}

std::optional<nlohmann::ordered_json> ParseMemberReply(const QString &text) {
    nlohmann::ordered_json reply = ParseOutsideJson<nlohmann::ordered_json>(text.toStdString());
    // Arrays, bare strings and numbers are turned away here, so callers can look up keys without
    // testing the type again.
    if (!reply.is_object()) return std::nullopt;
    return reply;
}

std::optional<MemberReply> ReadMemberReply(const QString &text) {
    const auto reply = ParseMemberReply(text);
    // An unreadable reply stays distinct from a readable one without fields: "{}" gives a
    // MemberReply with an empty code, a failure without a message.
    if (!reply) return std::nullopt;
    return MemberReply{MemberText(*reply, "code").value_or(QString()), MemberText(*reply, "msg").value_or(QString())};
}

}  // namespace tovan
