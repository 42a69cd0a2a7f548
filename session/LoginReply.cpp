/*
 * Turns the text of the login service's replies into decisions that a caller can act on, without
 * touching the running session or any window. Both evaluators parse with PrepareReply, accept
 * nothing but a JSON object and then read members through MemberText. For a login the checks run
 * in a fixed order and the first failure returns its notice, so the order decides which message
 * the cashier sees. Masking works on the raw text instead, so it needs no parsable reply.
 */
#include "session/LoginReply.h"

#include "request/exchange/PrepareReply.h"

#include <QRegularExpression>

namespace tovan {

namespace {

const QString kNoLoginData = QStringLiteral("获取不到响应数据！");

// With the default of 0 seconds the notice carries no time of its own; missingField passes
// ErrorNoticeSeconds instead.
Notice refused(const QString &text, int seconds = 0) {
    return {text, 1, seconds};
}

// A field that the session cannot do without: its absence ends the login like an unexpected error.
Notice missingField(const char *name) {
    return refused(QStringLiteral("响应数据缺少字段:%1").arg(QString::fromLatin1(name)), ErrorNoticeSeconds);
}

// An entry counts once a ';' ends it: "a;b;" gives a and b, while "a;b" gives a alone. Empty text
// gives an empty list, and ";;" gives two empty entries.
QStringList paymentTypes(QString text) {
    QStringList types;
    for (qsizetype end = text.indexOf(u';'); end >= 0; end = text.indexOf(u';')) {
        types << text.left(end);
        text.remove(0, end + 1);
    }
    return types;
}

// The reply states the rate in thousandths: "6" becomes 0.006. Missing, empty or non-numeric text
// leaves ok false and gives 0.0055, but a plain "0" is a valid rate of zero.
double feeRate(const std::optional<QString> &rate) {
    bool ok = false;
    const double value = rate ? rate->trimmed().toDouble(&ok) : 0.0;
    return ok ? value * 0.001 : 0.0055;
}

// goods_info, fp_info and shoplist are kept as JSON text; a missing or null value is empty.
QString jsonValueText(const nlohmann::ordered_json &reply, const char *name) {
    const auto found = reply.find(name);
    if (found == reply.end() || found->is_null())
        return {};
    // The replace handler puts a substitute character for invalid UTF-8; the default handler would
    // throw from dump.
    return QString::fromStdString(found->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

LoginOutcome EvaluateLoginReply(const QString &reply, const QString &loginName) {
    const auto json = PrepareReply(reply, '{');
    if (!json || !json->is_object())
        return {std::nullopt, UnreadableReplyNotice(reply, kNoLoginData)};
    const auto shopinfoAt = json->find("shopinfo");
    if (shopinfoAt == json->end())
        return {std::nullopt, refused(QString::fromStdString(json->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))};
    const nlohmann::ordered_json &shopinfo = *shopinfoAt;

    SessionInfo s;
    s.goods_info = jsonValueText(*json, "goods_info");
    s.fp_info = jsonValueText(*json, "fp_info");
    s.shoplist = jsonValueText(*json, "shoplist");
    // The parsed list is kept beside its text; when it is missing or null, shoplistJson stays a
    // null value.
    if (const auto found = json->find("shoplist"); found != json->end() && !found->is_null())
        s.shoplistJson = *found;
    s.FeeRate = feeRate(MemberText(shopinfo, "rate"));
    s.key_wx = MemberText(shopinfo, "key_wx").value_or(QStringLiteral("0"));
    s.key_zfb = MemberText(shopinfo, "key_zfb").value_or(QStringLiteral("0"));
    s.PaymentTypes = paymentTypes(MemberText(shopinfo, "FKFSSTR").value_or(QString()));
    s.printmod = MemberText(shopinfo, "printmod").value_or(QStringLiteral("0"));
    s.appid_wx = MemberText(shopinfo, "appid_wx").value_or(QString());

    // Checked before the other required fields, so a shopinfo without companyid is reported with
    // its whole content, not by a field name.
    const auto companyid = MemberText(shopinfo, "companyid");
    if (!companyid)
        return {std::nullopt, refused(QStringLiteral("响应数据有误:") + JsonText(shopinfo))};

    s.mchid_wx = MemberText(shopinfo, "mchid_wx").value_or(QString());
    s.mainid_zfb = MemberText(shopinfo, "mainid_zfb").value_or(QString());
    s.appsecret_zfb = MemberText(shopinfo, "appsecret_zfb").value_or(QString());
    if (s.appsecret_zfb == QStringLiteral("null"))
        s.appsecret_zfb.clear();
    // The store id is required only when mainid_zfb holds a real value; empty text and the word
    // "null" both count as none.
    if (!s.mainid_zfb.isEmpty() && s.mainid_zfb != QStringLiteral("null")) {
        const auto storeId = MemberText(shopinfo, "alipayStoreId");
        if (!storeId)
            return {std::nullopt, missingField("alipayStoreId")};
        s.alipayStoreId = *storeId;
    }
    const auto appidZfb = MemberText(shopinfo, "appid_zfb");
    if (!appidZfb)
        return {std::nullopt, missingField("appid_zfb")};
    s.appid_zfb = *appidZfb;

    // appid_zfb is present by now but may be empty. One of the two ids is enough to go on.
    if (s.mchid_wx.isEmpty() && s.appid_zfb.isEmpty())
        return {std::nullopt, refused(QStringLiteral("该用户没有配置商务号，无法进入！"))};

    s.companyid = *companyid;
    s.goodstag = MemberText(shopinfo, "goodstag").value_or(QString());
    // Each name is paired with a pointer into s, so one loop fills all three; the first one
    // missing is named in the notice.
    for (const auto &[name, field] : {std::pair{"shopid", &s.shopid}, std::pair{"shopname", &s.shopname},
                                      std::pair{"level", &s.level}}) {
        const auto value = MemberText(shopinfo, name);
        if (!value)
            return {std::nullopt, missingField(name)};
        *field = *value;
    }
    s.LoginName = loginName;
    // WorkstationId is not read from the reply and stays empty in this record.
    return {s, {}};
}

VersionDecision EvaluateVersionReply(const QString &reply, const QString &editionVersion) {
    const auto json = PrepareReply(reply, '{');
    if (!json || !json->is_object())
        return {};
    // An unreadable reply has already returned the default, Current, so it neither asks nor
    // updates.
    const QByteArray offered = MemberText(*json, "version").value_or(QStringLiteral("1.0.0")).toUtf8();
    if (!(offered > editionVersion.toUtf8()))
        return {};
    bool numeric = false;
    // A numeric flag other than 0 updates without a question: "1" gives Update, while "0", "x" or
    // no flag gives Ask.
    const int flag = MemberText(*json, "flag").value_or(QStringLiteral("0")).trimmed().toInt(&numeric);
    if (numeric && flag != 0)
        return {VersionDecision::Action::Update, {}};
    return {VersionDecision::Action::Ask, QStringLiteral("检测到当前程序有新的版本，是否更新？\r\n") +
                                              MemberText(*json, "updatemsg").value_or(QString())};
}

QString MaskedReplyForLog(QString reply) {
    // Group 2 is the value: either a quoted string, with backslash escapes taken as part of it, or
    // a bare token up to a comma, brace or space.
    static const QRegularExpression secret(
        QStringLiteral(R"(("appsecret_zfb"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\s]+))"));
    QRegularExpressionMatch match;
    qsizetype from = 0;
    while ((match = secret.match(reply, from)).hasMatch()) {
        const QString value = match.captured(2);
        const bool quoted = value.startsWith(u'"');
        // The quotes are kept and not counted, so "abc" becomes "***" and a bare null becomes
        // ****.
        const QString stars = QString(quoted ? value.size() - 2 : value.size(), u'*');
        const QString replacement = quoted ? u'"' + stars + u'"' : stars;
        reply.replace(match.capturedStart(2), value.size(), replacement);
        // The search goes on behind the replacement; starting at the same place would match the
        // masked value again and never end.
        from = match.capturedStart(2) + replacement.size();
    }
    return reply;
}

}  // namespace tovan
