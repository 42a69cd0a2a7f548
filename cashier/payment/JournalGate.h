#pragma once
// What a window does around a money request with the journal: before it, the record is written
// (after asking, while one of the same kind, subject and amount is still open, whether to go on);
// after it, the state learnt is written, and an unknown one is said to the cashier. The follow-up
// takes every Unknown record from the journal by itself.
#include <QString>
#include <QWidget>

#include "cashier/payment/PaymentJournal.h"

namespace tovan {

// Opens `journal` in `folder` when it is not open, asks UnknownAgainText while an open record of
// the same kind, subject and amount is in it (4 s, then no), and writes `entry` (state Sent).
// False, having said why, when the request must not go: the cashier said no, or the journal
// cannot be written ("付款记录无法写入，…").
bool RecordBeforeSending(PaymentJournal &journal, const QString &folder, const JournalEntry &entry, QWidget *parent);

// Writes what the window learnt. Unknown: "<kind> <number> 状态未知，正在自动查询" is shown.
void RecordOutcome(PaymentJournal &journal, const JournalEntry &entry, JournalState state, const QString &note,
                   QWidget *parent);

}  // namespace tovan
