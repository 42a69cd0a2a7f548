#include "members/BenefitRedemption.h"

#include <QLocale>

#include "members/MemberExchange.h"
#include "members/MemberOperation.h"
#include "members/MemberReplyJson.h"
#include "request/Signing.h"
#include "request/exchange/JsonBody.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

namespace {

QString Text(const nlohmann::ordered_json &object, const char *name) {
    if (!object.is_object()) return {};
    return MemberText(object, name).value_or(QString());
}

// `msg` is the benefit record on success and a text otherwise.
QString MessageText(const nlohmann::ordered_json &reply) {
    const auto msg = reply.find("msg");
    if (msg == reply.end() || msg->is_null()) return {};
    if (msg->is_string()) return QString::fromStdString(msg->get<std::string>());
    return QString::fromStdString(msg->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

nlohmann::ordered_json Record(const nlohmann::ordered_json &reply) {
    const auto msg = reply.find("msg");
    return msg != reply.end() && msg->is_object() ? *msg : nlohmann::ordered_json::object();
}

}  // namespace

QString BenefitQueryToken(const QString &appid, const QString &exchangeKey) {
    return QString::fromStdString(Md5Hex((appid + exchangeKey).toStdString()));
}

QByteArray BenefitQueryBody(const QString &appid, const QString &voucherCode, const QString &exchangeKey) {
    return Body({{"sub_appid", appid}, {"changeId", voucherCode}, {"token", BenefitQueryToken(appid, exchangeKey)}});
}

ExchangeRequest BenefitQueryRequest(const QString &vipCardBase, QByteArray body) {
    return ExchangeRequest::Post(vipCardBase + QStringLiteral("exchange/showQrCode"), std::move(body), Redirects::Keep);
}

QByteArray BenefitRedeemBody(const SessionInfo &session, const QString &voucherCode) {
    return Body({{"appid", session.appid_wx},
                 {"companyid", session.companyid},
                 {"openid", voucherCode},
                 {"username", session.shopid + QLatin1Char(';') + session.LoginName},
                 {"storename", session.shopname},
                 {"method", QStringLiteral("qyhx")}});
}

BenefitQueryOutcome DecideBenefitQueryReply(const QString &text) {
    const auto reply = ParseMemberReply(text);
    if (!reply) return {{}, kMemberNoReplyText};
    if (Text(*reply, "code") != QStringLiteral("0"))
        return {{}, QStringLiteral("查询权益信息出错！！") + MessageText(*reply)};
    const nlohmann::ordered_json record = Record(*reply);
    const bool redeemed = Text(record, "status") == QStringLiteral("4");
    return {QStringLiteral("兑换权益:") + Text(record, "prize") +
                (redeemed ? QStringLiteral(";状态:已被核销") : QStringLiteral(";状态:未核销")),
            {}};
}

BenefitRedeemOutcome DecideBenefitRedeemReply(const QString &text) {
    using Kind = BenefitRedeemOutcome::Kind;
    const auto reply = ParseMemberReply(text);
    if (!reply) return {Kind::Unreadable, kMemberNoReplyText, {}};
    const QString code = Text(*reply, "code");
    if (code == QStringLiteral("0")) return {Kind::Done, kBenefitDoneText, Text(Record(*reply), "prize")};
    if (code == QStringLiteral("-40")) return {Kind::Refused, MessageText(*reply), {}};
    return {Kind::Failed, QStringLiteral("获取权益信息出错！！") + MessageText(*reply), {}};
}

BenefitVoucherValues BenefitVoucher(const QString &voucherCode, const QString &prize, const QString &shopName,
                                    const QDateTime &now) {
    const QLocale locale = QLocale::system();
    return {voucherCode, prize, shopName,
            locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(now.time(), QLocale::LongFormat),
            {}};
}

}  // namespace tovan
