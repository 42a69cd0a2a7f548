#pragma once
// Refunds in the journal: the record a refund writes before it leaves, the state its own reply
// leaves, and how a refund whose outcome is unknown is found: WeChat and Alipay by the order
// query's refunded state, the card routes in the member service's day list of the order. No widgets.
#include <QString>

#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/PaymentJournal.h"
#include "orders/refund/RefundRoutes.h"

namespace tovan {

// The record of a refund: its own number ("TK" and the order number's form), the order it acts
// on as its subject, and in `detail` what its follow-up and its receipt need.
JournalEntry RefundRecord(RefundRoute route, const RefundInput &input, const QString &tradeTime,
                          const QString &number, const QString &cashier);

// Done on the service's success, NotDone on its refusal, Unknown when the reply is empty or cannot
// be read (no `return_code` / `code`).
JournalState StateAfterRefundReply(RefundRoute route, const QString &reply);

// The lookup of an open refund record.
ExchangeRequest RefundLookup(const JournalEntry &entry, const SessionInfo &session, const AppSettings &settings,
                             const SigningContext &signing);
// Found when the order is refunded; NotFound while it is still paid or unknown to the service;
// an unreadable answer keeps asking.
FinderAnswer JudgeRefundLookup(const JournalEntry &entry, const QString &reply);
// The refund receipt of a found refund, marked as a reprint, and its notice.
RefundOutcome FoundRefundOutcome(const JournalEntry &entry, const QString &now);

}  // namespace tovan
