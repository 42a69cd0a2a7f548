/*
 * Decides what a password change sends and shows, keeping no state between calls: a refusal check,
 * the signed request, and the reading of the reply.
 */
#include "settings/PasswordChange.h"

#include "request/RequestCatalogue.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

std::optional<Notice> PasswordChangeRefusal(const QString &newPassword, const QString &confirmation) {
    if (newPassword != confirmation)
        return Notice{kPasswordMismatch, 1, 0};
    return std::nullopt;
}

ExchangeRequest PasswordChangeRequest(const AppSettings &settings, const SessionInfo &session,
                                      const QString &oldPassword, const QString &newPassword) {
    return ExchangeRequest::Get(QString::fromStdString(GetChangeusers(
        RequestSigning(settings), settings.ServiceBase.toStdString(), session.LoginName.toStdString(),
        oldPassword.toStdString(), newPassword.toStdString(), "xgmm")));
}

// Any reply that parses as JSON clears the fields, even if its text reports a rejection. An
// unreadable one is quoted in the notice and keeps them for another try.
PasswordChangeOutcome PasswordChangeReply(const QString &reply) {
    if (reply.isEmpty())
        return {{kNoReplyData, 1, 0}, false};
    const auto value = PrepareReply(reply);
    if (!value)
        return {{kPasswordReplyUnreadable + reply, 1, ErrorNoticeSeconds}, false};
    return {{RepairQuotes(JsonText(*value)), 1, 0}, true};
}

}  // namespace tovan
