/*
 * Turns the text of a lookup reply into either a filled member record or the message to show.
 * DecideLookupReply settles the failures first, then reads the record field by field with
 * defaults, and MemberSummary lays such a record out for display. Nothing is kept between calls.
 */
#include "members/MemberLookup.h"

#include "members/MemberOperation.h"
#include "members/MemberReplyJson.h"
#include "request/Money.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Passing a non-object is allowed and gives the fallback, so callers can read from an absent or
// mistyped part without checking first.
QString FieldText(const nlohmann::ordered_json &object, const char *name, const QString &fallback = {}) {
    if (!object.is_object()) return fallback;
    return MemberText(object, name).value_or(fallback);
}

}  // namespace

// Ten characters are refused, eleven pass; the content is not checked.
bool LookupCodeAccepted(const QString &code) { return code.length() > 10; }

QString MemberSummary(const MemberRecord &m) {
    return QStringLiteral(" 卡号:") + m.cardcode + kCrLf + m.infoLine + kCrLf + QStringLiteral(" 会员类型:") + m.levelName +
           QStringLiteral(" 折扣:") + m.discount + kCrLf + QStringLiteral(" 当前余额:") + m.balanceYuan +
           QStringLiteral(" 当前积分:") + m.points;
}

LookupOutcome DecideLookupReply(const QString &text, const QString &failurePrefix) {
    const auto reply = ParseMemberReply(text);
    if (!reply) return {std::nullopt, kMemberNoReplyText};
    const QString code = FieldText(*reply, "code");
    if (code == QStringLiteral("-50")) return {std::nullopt, kUnknownMemberText};
    if (code != QStringLiteral("0")) return {std::nullopt, failurePrefix + FieldText(*reply, "msg")};

    const nlohmann::ordered_json info = reply->value("info", nlohmann::ordered_json::object());
    MemberRecord m;
    m.openid = FieldText(info, "openid");
    m.cardcode = FieldText(info, "cardcode");
    const nlohmann::ordered_json level = info.is_object() ? info.value("level", nlohmann::ordered_json::object())
                                                          : nlohmann::ordered_json::object();
    // The record's own initial value is the fallback, so a missing level keeps the defaults of
    // MemberRecord.
    m.levelName = FieldText(level, "name", m.levelName);
    m.discount = FieldText(level, "discount", m.discount);
    // The balance arrives in fen and is shown in yuan; one that is no amount shows as 0.
    m.balanceYuan = QString::fromStdString(ShortestYuan(ReadFen(FieldText(info, "balance").toStdString()).value_or(0)));
    m.points = FieldText(info, "bonus", m.points);
    m.invoiced = FieldText(info, "fpstatus") == QStringLiteral("1");
    // For a non-object both sides are info.end(), so the test below fails before entries is
    // dereferenced.
    const auto entries = info.is_object() ? info.find("userinfo") : info.end();
    if (entries != info.end() && entries->is_array()) {
        for (const auto &entry : *entries) {
            const QString name = FieldText(entry, "name");
            const QString value = FieldText(entry, "value");
            if (name == QStringLiteral("手机号")) m.phone = value;
            else if (name == QStringLiteral("姓名")) m.name = value;
            else continue;
            // With two entries of the same name the last one sets the field, while infoLine keeps
            // both.
            m.infoLine += QLatin1Char(' ') + name + QLatin1Char(':') + value;
        }
    }
    return {m, {}};
}

}  // namespace tovan
