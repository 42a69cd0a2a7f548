/*
 * Describes a handover save to the journal and decides what became of it. A readable reply to the
 * save settles it at once; otherwise HandoverLookup requests the shift's figures and
 * JudgeHandoverLookup compares their handover id with the recorded one.
 */
#include "orders/handover/HandoverFollowUp.h"

#include "cashier/payment/PaymentReplies.h"
#include "request/Money.h"
#include "request/RequestCatalogue.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

JournalEntry HandoverRecord(const QString &figuresText, const HandoverFigures &figures, const QString &shownTotal,
                            const QString &number, const QString &cashier) {
    JournalEntry e;
    e.billNumber = number;
    e.kind = JournalKind::HandoverSave;
    e.subject = figures.jbid;
    // A shown total that cannot be read is recorded as 0, so the record can still be made.
    e.fen = ReadYuan(shownTotal.toStdString()).value_or(0);
    e.started = QDateTime::currentDateTime();
    e.cashier = cashier;
    e.detail = figuresText;
    return e;
}

JournalState StateAfterSaveReply(const QString &reply) {
    switch (ReadSaveReply(reply).kind) {
    case SaveOutcome::Kind::Saved: return JournalState::Done;
    case SaveOutcome::Kind::Refused: return JournalState::NotDone;
    case SaveOutcome::Kind::Unreadable: break;
    }
    // The service may have saved the shift although its reply was unreadable, so the follow-up has
    // to find out.
    return JournalState::Unknown;
}

ExchangeRequest HandoverLookup(const SessionInfo &session, const AppSettings &settings, const SigningContext &signing) {
    const auto s = [](const QString &text) { return text.toStdString(); };
    return ExchangeRequest::Get(QString::fromStdString(GetNewJB(signing, s(settings.ServiceBase), s(session.companyid),
                                                                s(session.shopid), s(settings.Station),
                                                                s(session.LoginName), "")));
}

FinderAnswer JudgeHandoverLookup(const JournalEntry &entry, const QString &reply) {
    const auto json = PrepareReply(reply, '{');
    if (!json || !json->is_object() || TextMember(*json, "code") != QStringLiteral("0")) return {};
    const QString jbid = TextMember(*json, "jbid");
    // An empty id would differ from the recorded one and pass for a new handover.
    if (jbid.isEmpty()) return {};
    // For a record of handover "7", figures naming "7" mean it is still open, and figures naming
    // "8" mean it was closed.
    if (jbid == entry.subject) return {FinderAnswer::Outcome::NotFound, QStringLiteral("still open")};
    return {FinderAnswer::Outcome::Found, QStringLiteral("next handover ") + jbid};
}

}  // namespace tovan
