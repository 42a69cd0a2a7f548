#pragma once

#include "request/exchange/Notices.h"
#include "session/SessionInfo.h"

#include <QString>

#include <optional>

namespace tovan {

// What a login reply leads to: a filled session, or the refusal notice to show.
struct LoginOutcome {
    std::optional<SessionInfo> session;
    Notice refusal;
};

// Judges the login service's reply for the cashier `loginName`.
LoginOutcome EvaluateLoginReply(const QString &reply, const QString &loginName);

// What the version reply says to do.
struct VersionDecision {
    enum class Action { Current, Update, Ask };
    Action action = Action::Current;
    QString question;   // for Ask: the two-button question, which answers "no" after 4 seconds
};
inline constexpr int kVersionQuestionSeconds = 4;

// Compares the service's version with the edition's as byte strings; "1.0.0" when it gives none.
VersionDecision EvaluateVersionReply(const QString &reply, const QString &editionVersion);

// The reply as the debug log may show it: the value of appsecret_zfb replaced by asterisks.
QString MaskedReplyForLog(QString reply);

}  // namespace tovan
