#pragma once
// The payment-type records ("fkfspay": cash, bank card, points) in the journal: the state their
// own reply leaves, and how one whose outcome is unknown is found in the day's list of that
// payment type, looked up by its order number. No widgets.
#include <QString>

#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/PaymentJournal.h"
#include "cashier/payment/PaymentReplies.h"
#include "request/exchange/Exchange.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

namespace tovan {

// `detail` of a payment-type record: the payment-method id, then "~points" in the points mode.
QString PaymentTypeDetail(const QString &methodId, bool points);
QString PaymentTypeMethod(const JournalEntry &entry);
bool PaymentTypePoints(const JournalEntry &entry);
// The subject of a payment-type record: the name the way is taken by ("现金", "银行卡", "积分"),
// so a second press of the same way and amount after an unknown one asks first.
QString PaymentTypeSubject(const QString &methodId, bool points);

// Done on `code` "0", NotDone on any other `code`, Unknown when the reply is empty or unreadable.
JournalState StateAfterPaymentTypeReply(const QString &reply);

// The day's list ("fkfsbill") of the record's payment type on the day it started.
ExchangeRequest PaymentTypeLookup(const JournalEntry &entry, const AppSettings &settings, const SessionInfo &session);
// Found when a payment row of the list carries the record's order number; an unreadable list
// keeps asking.
FinderAnswer JudgePaymentTypeList(const JournalEntry &entry, const QString &reply);
// The found record as its own reply would have given it, its receipt marked as a reprint.
ReplyDecision FoundPaymentTypeDecision(const JournalEntry &entry, const QString &listReply);

}  // namespace tovan
