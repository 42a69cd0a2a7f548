#pragma once
// The handover save in the journal: its record, the state its own reply leaves, and how a save
// whose outcome is unknown is found: the service's figures of the shift ("payjbnew") name a new
// handover once the saved one is closed, and the same one while it is still open. No widgets.
#include <QString>

#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/PaymentJournal.h"
#include "orders/handover/HandoverFigures.h"

namespace tovan {

// Subject: the handover id; amount: the total received amount shown; detail: the figures text
// the window was opened with, so that the report can be printed again.
JournalEntry HandoverRecord(const QString &figuresText, const HandoverFigures &figures, const QString &shownTotal,
                            const QString &number, const QString &cashier);

// Done when saved, NotDone when the service refused, Unknown when the reply is empty or unreadable.
JournalState StateAfterSaveReply(const QString &reply);

ExchangeRequest HandoverLookup(const SessionInfo &session, const AppSettings &settings, const SigningContext &signing);
// Found when the figures name another handover than the record's; NotFound while they name the
// record's own; anything else keeps asking.
FinderAnswer JudgeHandoverLookup(const JournalEntry &entry, const QString &reply);

}  // namespace tovan
