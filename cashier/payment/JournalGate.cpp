/*
 * Guards a money request with the journal: the request may go out once its record is written, and
 * the state learnt afterwards is stored under the same bill number.
 */
#include "cashier/payment/JournalGate.h"

#include "cashier/payment/FollowUpDecision.h"
#include "session/tF_dialogbox.h"

namespace tovan {

namespace {

constexpr int kQuestionSeconds = 4;
// Enough of a reply to tell what the service said about the record.
constexpr int kNoteLength = 300;

}  // namespace

bool RecordBeforeSending(PaymentJournal &journal, const QString &folder, const JournalEntry &entry, QWidget *parent) {
    if (!journal.IsOpen() && !journal.Open(folder)) {
        ShowMessageBox(NotRecordedText(entry.kind, journal.Error()), 1, 0, parent);
        return false;
    }
    // An answer other than 1, a run-out countdown included, drops the request before a second
    // record is written.
    if (journal.UnknownFor(entry.kind, entry.subject, entry.fen) &&
        ShowMessageBox(UnknownAgainText(entry.kind), 2, kQuestionSeconds, parent) != 1)
        return false;
    if (journal.Record(entry)) return true;
    ShowMessageBox(NotRecordedText(entry.kind, journal.Error()), 1, 0, parent);
    // Closed so that the next attempt opens the journal afresh.
    journal.Close();
    return false;
}

void RecordOutcome(PaymentJournal &journal, const JournalEntry &entry, JournalState state, const QString &note,
                   QWidget *parent) {
    journal.SetState(entry.billNumber, state, note.left(kNoteLength));
    if (state == JournalState::Unknown) ShowMessageBox(UnknownStateText(entry.kind, entry.billNumber), 1, 0, parent);
}

}  // namespace tovan
