#pragma once
// The payment journal: every request that moves money or closes a record (code payments, the
// payment-type records, member operations, refunds, the handover save, the invoice registration)
// is written to an SQLite file in the program folder, committed and synced to the disk, before its
// request goes on the wire, and keeps its final state once the terminal learns it. A record still
// open is one whose outcome somebody must find out. No widgets.
//
// How a window uses it (any number of PaymentJournal objects may hold the file open at once):
//   PaymentJournal journal;                       // one per window is fine
//   if (!journal.Open(folder)) -> refuse, saying NotRecordedText(kind, journal.Error())
//   if (auto open = journal.UnknownFor(kind, subject, fen)) -> ask UnknownAgainText(kind), 4 s, no = stop
//   JournalEntry e{.billNumber = own unique number, .fen, .started, .cashier}; e.kind, e.subject, e.detail
//   if (!journal.Record(e)) -> refuse as above (nothing sent)
//   ... send; then SetState(number, Done / NotDone / Unknown, note)
//   Unknown: say UnknownStateText(kind, number); the follow-up (PaymentFollowUp) takes the record
//   from the journal by itself and asks the finder registered for its kind.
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
// service) are the code payments' final states; Done and NotDone those of every other kind.
enum class JournalState { Sent, Waiting, Unknown, Paid, Closed, Ended, Done, NotDone };

bool Settled(JournalState state);
QString JournalStateName(JournalState state);

// What a record moves or closes. Code payments are the records written before there were kinds.
enum class JournalKind {
    CodePayment,           // wxfkpay / alibarpay (way: WeChat or Alipay)
    PaymentType,           // fkfspay: cash, bank card, points (detail: the payment-method id)
    CardDeduction,
    Recharge,
    RechargeVoid,
    ManualPoints,
    BenefitRedemption,
    Refund,                // subject: the refunded order
    HandoverSave,          // subject: the handover id
    InvoiceRegistration,   // subject: the order id
};
inline constexpr int kJournalKinds = 10;

QString JournalKindName(JournalKind kind);   // the cashier's word for it ("退款", "会员充值", …)
// "<kind> <number> 状态未知，正在自动查询": what a window says when the outcome is unknown.
QString UnknownStateText(JournalKind kind, const QString &number);
// "上一笔<kind>结果未知，是否仍要继续？": asked before a new attempt on the same subject and amount.
QString UnknownAgainText(JournalKind kind);
// A request the journal could not hold is not sent: code payments pause, any other kind says that
// this one did not go.
QString NotRecordedText(JournalKind kind, const QString &error);

struct JournalEntry {
    QString billNumber;       // the record's own order or refund number, unique in the journal
    PaymentWay way = PaymentWay::WeChat;
    long long fen = 0;
    QDateTime started;
    QString cashier;
    JournalState state = JournalState::Sent;
    QString note;             // the last thing learnt about it (a transport error, a state)
    JournalKind kind = JournalKind::CodePayment;
    QString subject;          // the member or order it acts on
    QString detail;           // what the follow-up and the receipt need (the kind's own text)
};

class PaymentJournal {
public:
    PaymentJournal() = default;
    ~PaymentJournal();
    PaymentJournal(const PaymentJournal &) = delete;
    PaymentJournal &operator=(const PaymentJournal &) = delete;

    // Opens (or makes) kPaymentJournalFile in `folder` and proves it can be written. False with
    // Error() set when it cannot; the terminal then sends no money request.
    bool Open(const QString &folder);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const QString &Error() const { return error_; }
    const QString &Path() const { return path_; }
    // The connection's PRAGMA synchronous (2: FULL, every commit synced); -1 when not open.
    int Synchronous() const;

    // Written and synced to the disk before the request is sent; false (and Error()) when the
    // write failed. A number already in the journal is written over: the service answers it as
    // the same order.
    bool Record(const JournalEntry &entry);
    // The state the terminal learnt, with what it learnt. False when the write failed.
    bool SetState(const QString &billNumber, JournalState state, const QString &note = {});

    std::optional<JournalEntry> Find(const QString &billNumber) const;
    // Sent, Waiting and Unknown entries, oldest first; nothing when the journal cannot be read.
    std::optional<std::vector<JournalEntry>> ReadUnsettled() const;
    // The same, empty when the journal cannot be read.
    std::vector<JournalEntry> Unsettled() const;
    // Unsettled entries started at or after `since` (the shift's start); nothing when the journal
    // cannot be read.
    std::optional<int> UnsettledCount(const QDateTime &since) const;
    // The newest unsettled record of `kind` on the same subject and amount, if any.
    std::optional<JournalEntry> UnknownFor(JournalKind kind, const QString &subject, long long fen) const;

private:
    bool exec(const char *sql);
    bool addKindColumns();
    bool fail(const QString &what);

    sqlite3 *db_ = nullptr;
    QString path_;
    QString error_;
};

}  // namespace tovan
