#pragma once
// The payment journal: every code payment is written to an SQLite file in the program folder
// before its request goes on the wire, and keeps its final state once the terminal learns it.
// A payment still open in the journal is one whose outcome somebody must find out. No widgets.
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

#include "cashier/payment/PaymentRules.h"

struct sqlite3;

namespace tovan {

inline const QString kPaymentJournalFile = QStringLiteral("payments.journal");

// Sent: on the wire. Waiting: the wait window polls it. Unknown: followed up by itself.
// Paid, Closed (closed on the service, cannot be paid any more), Ended (refused, or ended on the
// service) are final.
enum class JournalState { Sent, Waiting, Unknown, Paid, Closed, Ended };

bool Settled(JournalState state);
QString JournalStateName(JournalState state);

struct JournalEntry {
    QString billNumber;       // the order number the service knows the payment by
    PaymentWay way = PaymentWay::WeChat;
    long long fen = 0;
    QDateTime started;
    QString cashier;
    JournalState state = JournalState::Sent;
    QString note;             // the last thing learnt about it (a transport error, a state)
};

class PaymentJournal {
public:
    PaymentJournal() = default;
    ~PaymentJournal();
    PaymentJournal(const PaymentJournal &) = delete;
    PaymentJournal &operator=(const PaymentJournal &) = delete;

    // Opens (or makes) kPaymentJournalFile in `folder` and proves it can be written. False with
    // Error() set when it cannot; the terminal then takes no code payment.
    bool Open(const QString &folder);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const QString &Error() const { return error_; }
    const QString &Path() const { return path_; }

    // Written before the request is sent; false (and Error()) when the write failed. A bill
    // number already in the journal is written over: the service answers it as the same order.
    bool Record(const JournalEntry &entry);
    // The state the terminal learnt, with what it learnt. False when the write failed.
    bool SetState(const QString &billNumber, JournalState state, const QString &note = {});

    std::optional<JournalEntry> Find(const QString &billNumber) const;
    // Sent, Waiting and Unknown entries, oldest first.
    std::vector<JournalEntry> Unsettled() const;
    // Unsettled entries started at or after `since` (the shift's start).
    int UnsettledCount(const QDateTime &since) const;

private:
    bool exec(const char *sql);
    bool fail(const QString &what);

    sqlite3 *db_ = nullptr;
    QString path_;
    QString error_;
};

}  // namespace tovan
