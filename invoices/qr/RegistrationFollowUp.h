#pragma once
// The invoice registration in the journal: its record, the state its own reply leaves, and how a
// registration whose outcome is unknown is found in the invoice records (looked up by the order
// id on the day it was made). No widgets.
#include <QString>

#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/PaymentJournal.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

namespace tovan {

// Subject: the order id; detail: the amount text and the invoice kind text, for the ticket.
JournalEntry RegistrationRecord(const QString &orderId, const QString &amount, const QString &kind,
                                const QString &number, const QString &cashier);
QString RegistrationAmount(const JournalEntry &entry);
QString RegistrationKind(const JournalEntry &entry);

// Done when accepted (`code` other than "0"), NotDone when refused (`code` "0"), Unknown when the
// reply is short, unreadable or has no `code`.
JournalState StateAfterRegistrationReply(const QString &reply);

ExchangeRequest RegistrationLookup(const JournalEntry &entry, const SessionInfo &session, const AppSettings &settings);
// Found when the records hold the order registered since the record started.
FinderAnswer JudgeRegistrationLookup(const JournalEntry &entry, const QString &reply);

}  // namespace tovan
