#pragma once
// The cashier's own password change at the payment service, without widgets: the check before
// sending, the request, and what the reply shows.
#include <QString>

#include <optional>

#include "request/exchange/Exchange.h"
#include "request/exchange/Notices.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

namespace tovan {

inline const QString kPasswordMismatch = QStringLiteral("两次密码输入不一致");
inline const QString kPasswordChangeCaption = QStringLiteral("正在请求修改密码");
inline const QString kPasswordReplyUnreadable = QStringLiteral("修改密码的应答无法识别:");
inline constexpr int kPasswordLength = 6;

// Why nothing is sent: the new password and its confirmation differ. Two equal texts pass,
// empty ones and short ones too; the service judges them.
std::optional<Notice> PasswordChangeRefusal(const QString &newPassword, const QString &confirmation);

// "loginusers" with flag "xgmm" for the logged-in cashier, to the payment service.
ExchangeRequest PasswordChangeRequest(const AppSettings &settings, const SessionInfo &session,
                                      const QString &oldPassword, const QString &newPassword);

struct PasswordChangeOutcome {
    Notice notice;
    bool clearFields = false;   // the service answered: the three fields are emptied
};

// The reply shown as the JSON reader writes it back (a string as its text, anything else as
// compact JSON) with the quote repair; an empty reply and one that is not JSON keep the fields.
PasswordChangeOutcome PasswordChangeReply(const QString &reply);

}  // namespace tovan
