#pragma once
// Finding a member operation whose outcome is unknown in the member service's day lists: the
// "vipbill" list of the operation's type, from the day it started to today, holds the service's
// record of it under its order number (a benefit redemption under its voucher code; a recharge
// void as the recharge's row marked void). No widgets.
#include <QDate>
#include <QString>

#include <optional>

#include "cashier/payment/PaymentJournal.h"
#include "members/MemberBill.h"

namespace tovan {

// The list type index that lists operations of `kind`; nothing for a kind that is no member operation.
std::optional<int> OperationListType(JournalKind kind, bool tongwanEdition);

// The list query of the operation started on `started`, up to `today`.
std::optional<MemberBillQuery> OperationListQuery(JournalKind kind, const QDate &started, const QDate &today,
                                                  bool tongwanEdition);

struct OperationFinding {
    enum class Outcome { Unreadable, Missing, Listed };
    Outcome outcome = Outcome::Unreadable;
    QString record;   // Listed: the service's record as JSON text
};
// The list reply's row of `number`, booked at or after `notBefore` ("YYYYMMDDhhmmss"; empty: at
// any time): Unreadable when the reply is no list (asked again later).
OperationFinding FindOperation(JournalKind kind, const QString &reply, const QString &number,
                               const QString &notBefore = {});

// The number the lists know the record of `entry` by: a void's recharge, else its own number.
QString ListedNumber(const JournalEntry &entry);
// The earliest booking time that can be this attempt's: a voucher may have been redeemed long
// before (a few minutes leave room for the two clocks).
QString EarliestBooking(const JournalEntry &entry);

// What the found operation reprints ("(补单)"), as the member page's reprint of its row does;
// the text instead when the operation has no receipt.
ReprintValues OperationReprint(JournalKind kind, const QString &record);

// The window's own success text of the found operation.
QString OperationDoneText(JournalKind kind, const JournalEntry &entry);

}  // namespace tovan
