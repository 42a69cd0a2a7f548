#pragma once
// What the journal keeps after a code payment's own reply, and how a payment whose outcome is
// unknown is followed up: which ticks query it, and what each query and close answer means.
// No widgets here.
#include <QString>

#include "cashier/payment/PaymentJournal.h"
#include "cashier/payment/PaymentRules.h"
#include "cashier/printing/ReceiptValues.h"
#include "request/exchange/Exchange.h"

#include <functional>
#include <optional>

namespace tovan {

// Every 5 s for the first 45 s, then every minute.
inline constexpr int kFollowUpTickMs = 5000;
inline constexpr int kFollowUpQuickTicks = 9;
inline constexpr int kFollowUpSlowEvery = 12;

QString FollowUpStartedText(const QString &billNumber);
QString FollowUpPaidText(const QString &billNumber, const QString &transactionId);
QString FollowUpClosedText(const QString &billNumber);
QString FollowUpEndedText(const QString &billNumber, const QString &state);
inline const QString kUnsettledTitle = QStringLiteral("以下订单状态未知，正在自动查询");

// The journal's state once the payment's own reply (maybe empty) is in. A reply that cannot be
// read, or a service that says it does not know yet (WeChat SYSTEMERROR or BANKERROR, Alipay
// waiting for the buyer or its system error), leaves the outcome unknown.
JournalState StateAfterReply(PaymentWay way, const QString &reply);

// Ticks counted from 1, the first one 5 s after the outcome became unknown.
bool FollowUpDue(int tick);

enum class FollowUpOutcome { KeepAsking, Paid, NotPaid, Ended };

struct FollowUpDecision {
    FollowUpOutcome outcome = FollowUpOutcome::KeepAsking;
    QString state;                   // the service's state, for the notice and the journal
    QString transactionId;           // Paid
    PaymentReceiptValues receipt;    // Paid: marked as a reprint
};

// One order query of the way ("wxorderquery", "aliquery"). Unreadable replies and transport
// failures keep asking; only the service's own word ends the follow-up.
FollowUpDecision DecideFollowUp(PaymentWay way, const QString &reply);

// A record still not found this long after it started is not done: by then the request's own
// limits (180 s at most on the wire) have long ended it.
inline constexpr int kNotDoneAfterSeconds = 300;

QString FollowUpNotDoneText(JournalKind kind, const QString &number);

// What a finder learnt about one open record from its lookup's reply.
struct FinderAnswer {
    enum class Outcome { KeepAsking, Found, NotFound };
    Outcome outcome = Outcome::KeepAsking;
    QString note;    // for the journal: the service's number or state
};

// How the open records of one kind are looked up and what is done when one is found.
struct FollowUpFinder {
    // The lookup request (the order query, the day's list, …); nothing: asked again later.
    std::function<std::optional<ExchangeRequest>(const JournalEntry &)> lookup;
    // What the lookup's reply (as text) says about the record.
    std::function<FinderAnswer(const JournalEntry &, const QString &reply)> judge;
    // Found done (the journal says Done already): the window's success path, its receipt printed
    // as a reprint "(补单)", given the lookup's reply.
    std::function<void(const JournalEntry &, const QString &reply)> found;
    int notDoneAfterSeconds = kNotDoneAfterSeconds;
};

enum class FollowUpClose { Closed, Paid, NoSuchOrder, KeepAsking };

// The "wxclose" answer: closed; paid just before the close; the service never had the order
// (nothing can be paid); anything else asks again later.
FollowUpClose DecideFollowUpClose(const QString &reply);

}  // namespace tovan
