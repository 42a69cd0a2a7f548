#pragma once
// A member window's operation in the payment journal, through the windows' journal steps
// (JournalGate): recorded and synced before its request leaves, with its own number, kind, fen,
// member (or order), cashier and time, and its outcome once the window learns it. A journal that
// cannot be written refuses the operation; while one of the same kind on the same member and
// amount is still unknown, a new attempt asks first. An unknown outcome is said and stays open:
// the follow-up finds it in the member service's day lists (MemberFollowUp).
#include <QWidget>

#include "cashier/MainContext.h"
#include "cashier/payment/PaymentJournal.h"

namespace tovan {

class MemberOperationJournal {
public:
    MemberOperationJournal(MainContext &host, QWidget &window) : host_(host), window_(window) {}

    // Records the operation (`entry`: kind, number, fen, subject, detail) before its request;
    // false (having said why, or the cashier said no) when nothing may be sent.
    bool Begin(JournalEntry entry);
    // An operation begun whose outcome the window has not learnt yet.
    bool Open() const { return open_; }

    void Done();
    // The service refused it.
    void NotDone(const QString &note);
    // No known outcome (cut, silent, unreadable): "<kind> <number> 状态未知，正在自动查询" is said.
    void Unknown(const QString &note);

private:
    void learnt(JournalState state, const QString &note);

    MainContext &host_;
    QWidget &window_;
    PaymentJournal journal_;
    JournalEntry current_;
    bool open_ = false;
};

}  // namespace tovan
