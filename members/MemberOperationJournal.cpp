/*
 * Keeps one operation at a time: Begin records it as sent, and the first outcome reported
 * afterwards closes it.
 */
#include "members/MemberOperationJournal.h"

#include "cashier/payment/JournalGate.h"
#include "session/SessionInfo.h"

namespace tovan {

bool MemberOperationJournal::Begin(JournalEntry entry) {
    entry.started = QDateTime::currentDateTime();
    entry.cashier = Session().LoginName;
    entry.state = JournalState::Sent;
    // On refusal current_ and open_ keep their earlier values.
    if (!RecordBeforeSending(journal_, host_.Folder().Path(), entry, &window_)) return false;
    current_ = entry;
    open_ = true;
    return true;
}

void MemberOperationJournal::learnt(JournalState state, const QString &note) {
    if (!open_) return;
    // Cleared before RecordOutcome, so a call arriving while that runs cannot record a second
    // outcome.
    open_ = false;
    RecordOutcome(journal_, current_, state, note, &window_);
}

void MemberOperationJournal::Done() { learnt(JournalState::Done, {}); }

void MemberOperationJournal::NotDone(const QString &note) { learnt(JournalState::NotDone, note); }

void MemberOperationJournal::Unknown(const QString &note) { learnt(JournalState::Unknown, note); }

}  // namespace tovan
