#pragma once
// The member invoice mark "fpzt": the body, the summary with its invoice line, and the reply,
// whose success is `code` "200" (not the "0" of the other member methods).
#include <QByteArray>
#include <QString>

#include "members/MemberLookup.h"
#include "members/MemberOperation.h"
#include "session/SessionInfo.h"

namespace tovan {

inline const QString kInvoiceMarkCaption = QStringLiteral("正在给会员标记开票状态...");
inline const QString kInvoiceMarkNoMemberText = QStringLiteral("请先获取会员资料！！");
inline const QString kInvoiceMarkCardDeletedText = QStringLiteral("会员卡已经被客户删除，无法进行标记！");

// `mark` "0" for "未开票", "1" for "已开票".
QByteArray InvoiceMarkBody(const SessionInfo &session, const QString &openid, const QString &mark);

// The lookup summary followed by " 开票:" and "已开" or "未开".
QString InvoiceMarkSummary(const MemberRecord &member);

OperationOutcome DecideInvoiceMarkReply(const QString &text);

}  // namespace tovan
