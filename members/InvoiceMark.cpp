#include "members/InvoiceMark.h"

#include "members/MemberReplyJson.h"
#include "members/Recharge.h"
#include "request/exchange/JsonBody.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

QByteArray InvoiceMarkBody(const SessionInfo &session, const QString &openid, const QString &mark) {
    return Body({{"appid", session.appid_wx}, {"openid", openid}, {"fpstatus", mark}, {"method", QStringLiteral("fpzt")}});
}

QString InvoiceMarkSummary(const MemberRecord &member) {
    return MemberSummary(member) + QStringLiteral("\r\n 开票:") +
           (member.invoiced ? QStringLiteral("已开") : QStringLiteral("未开"));
}

OperationOutcome DecideInvoiceMarkReply(const QString &text) {
    using Kind = OperationOutcome::Kind;
    const auto reply = ParseMemberReply(text);
    if (!reply) return {Kind::Unreadable, kMemberNoReplyText};
    const auto field = [&reply](const char *name) { return MemberText(*reply, name).value_or(QString()); };
    if (field("code") != QStringLiteral("200"))
        return {Kind::Refused, ServiceMessageText(field("msg"), kInvoiceMarkCardDeletedText)};
    return {Kind::Done, QStringLiteral("会员开票状态标记成功！") +
                            (field("fpstatus") != QStringLiteral("0") ? QStringLiteral("当前开票:已开")
                                                                      : QStringLiteral("当前开票:未开"))};
}

}  // namespace tovan
