/*
 * Keeps a map of payment records whose outcome is open and asks about them on a timer until each
 * one settles. A tick first takes over the journal's Unknown records, then queries those that are
 * due: code payments by order query, other kinds through a registered finder. Answers that settle
 * a record pass through settle(), which writes the journal, drops the record and emits Settled;
 * other answers leave it in the map for a later tick. The requests share one exchange, and busy_
 * lets only one run at a time. Prepare() has to supply addresses and signing data before the first
 * query.
 */
#include "cashier/payment/PaymentFollowUp.h"

#include "cashier/printing/ReportPrinter.h"
#include "request/RequestCatalogue.h"
#include "session/tF_dialogbox.h"

namespace tovan {

namespace {

std::string s(const QString &text) {
    return text.toStdString();
}

}  // namespace

// Holds the journal and the window by reference, so both must outlive this object. The timer is
// only set up here; Follow() or Watch() starts it.
PaymentFollowUp::PaymentFollowUp(PaymentJournal &journal, QWidget &window, QObject *parent)
    : QObject(parent), journal_(journal), window_(window), exchange_(std::make_unique<BlockingExchange>()) {
    TimerFollowUp = new QTimer(this);
    TimerFollowUp->setObjectName(QStringLiteral("TimerFollowUp"));
    TimerFollowUp->setInterval(kFollowUpTickMs);
    connect(TimerFollowUp, &QTimer::timeout, this, &PaymentFollowUp::TimerFollowUpTimer);
}

PaymentFollowUp::~PaymentFollowUp() = default;

void PaymentFollowUp::Prepare(Setup setup) {
    setup_ = std::move(setup);
}

// One finder per kind: a second call for the same kind replaces the first. Without a finder,
// findNow() returns false and the records of that kind stay open.
void PaymentFollowUp::SetFinder(JournalKind kind, FollowUpFinder finder) {
    finders_[kind] = std::move(finder);
}

void PaymentFollowUp::Watch() {
    TimerFollowUp->start();
}

int PaymentFollowUp::notify(const QString &text, int seconds) {
    return ShowMessageBox(text, 1, seconds, &window_);
}

// Following a bill again replaces its entry and sets its tick count back to 0, so its query
// schedule begins anew. Starting a timer that already runs restarts its current interval.
void PaymentFollowUp::Follow(const JournalEntry &entry, bool announce) {
    followed_[entry.billNumber] = Followed{entry, 0};
    TimerFollowUp->start();
    if (announce) notify(FollowUpStartedText(entry.billNumber));
}

bool PaymentFollowUp::Following(const QString &billNumber) const {
    return followed_.count(billNumber) != 0;
}

void PaymentFollowUp::Drop(const QString &billNumber) {
    followed_.erase(billNumber);
}

// Unsettled() also returns Sent and Waiting records; only Unknown ones are taken. Bills already
// followed are skipped, since replacing them would reset their ticks and they might never become
// due.
void PaymentFollowUp::adoptUnknown() {
    for (const JournalEntry &entry : journal_.Unsettled())
        if (entry.state == JournalState::Unknown && !Following(entry.billNumber))
            followed_[entry.billNumber] = Followed{entry, 0};
}

void PaymentFollowUp::TimerFollowUpTimer() {
    // A payment, a wait or a query of its own under way: the tick counts once it is over.
    if (busy_ || (hold_ && hold_())) return;
    adoptUnknown();
    // The due bills are copied out first because a query can settle a record and erase it from
    // followed_, which would break a loop still walking that map. Ticks are raised before the
    // test, so a new record is first judged at tick 1.
    std::vector<QString> due;
    for (auto &[bill, f] : followed_)
        if (FollowUpDue(++f.ticks)) due.push_back(bill);
    // An earlier query in this round, or a listener to Settled, may have dropped the bill in the
    // meantime.
    for (const QString &bill : due)
        if (Following(bill)) QueryNow(bill);
}

// Only Alipay has its own address, app id and token; every other way is asked at the service base
// with the merchant id.
ExchangeRequest PaymentFollowUp::queryRequest(const JournalEntry &entry) const {
    const std::string bill = s(entry.billNumber);
    if (entry.way == PaymentWay::Alipay)
        return ExchangeRequest::Get(QString::fromStdString(GetAliQuery(
            setup_.signing, s(setup_.alipayBase), "", bill, s(setup_.alipayAppId), s(setup_.alipayToken))));
    return ExchangeRequest::Get(QString::fromStdString(
        GetQueryUrlstr(setup_.signing, s(setup_.serviceBase), "", bill, s(setup_.merchantId))));
}

// True only when a reply arrived; otherwise `error` holds what the exchange reported. busy_ stays
// set for the whole call, so a tick, QueryNow() or CloseNow() arriving meanwhile returns without
// touching the shared exchange.
bool PaymentFollowUp::send(const ExchangeRequest &request, QString &reply, QString &error) {
    busy_ = true;
    bool ok = false;
    BlockingCall call;
    call.prepare = [&request] { return std::optional<ExchangeRequest>(request); };
    call.replied = [&](const QString &text) {
        reply = text;
        ok = true;
    };
    call.failed = [&](const QString &text) { error = text; };
    // The follow-up speaks only of outcomes: a failed query is asked again on a later tick.
    SendBlocking(RequestWindow{}, *exchange_, call);
    exchange_->Abort();
    busy_ = false;
    return ok;
}

bool PaymentFollowUp::QueryNow(const QString &billNumber) {
    const auto found = followed_.find(billNumber);
    if (found == followed_.end() || busy_) return false;
    if (found->second.entry.kind != JournalKind::CodePayment) return findNow(found->second.entry);
    QString reply, error;
    // A failed query says nothing about the payment, so the record stays followed and Unknown,
    // with the error as its note.
    if (!send(queryRequest(found->second.entry), reply, error)) {
        journal_.SetState(billNumber, JournalState::Unknown, error);
        return false;
    }
    return answerQuery(billNumber, reply);
}

// `entry` is a copy: settling drops the followed record.
bool PaymentFollowUp::findNow(JournalEntry entry) {
    const auto finder = finders_.find(entry.kind);
    if (finder == finders_.end() || !finder->second.lookup || !finder->second.judge) return false;
    // Works on its own copy, so a SetFinder() call during the exchange cannot replace the
    // functions in use.
    const FollowUpFinder f = finder->second;
    const std::optional<ExchangeRequest> lookup = f.lookup(entry);
    if (!lookup) return false;
    QString reply, error;
    if (!send(*lookup, reply, error)) {
        journal_.SetState(entry.billNumber, JournalState::Unknown, error);
        return false;
    }
    const FinderAnswer answer = f.judge(entry, reply);
    switch (answer.outcome) {
    case FinderAnswer::Outcome::Found:
        // Settled before the module's `found` runs, so that code already sees the record as Done.
        // The empty notice leaves the message to the module.
        settle(entry.billNumber, JournalState::Done, answer.note, QString());
        if (f.found) f.found(entry, reply);
        return true;
    case FinderAnswer::Outcome::NotFound:
        // A missing record counts as not done only once it is old enough, because the request may
        // still be arriving. With a window of 120 seconds, a lookup 90 seconds after the start
        // leaves it Unknown, and one at 120 seconds settles it as NotDone.
        if (entry.started.secsTo(QDateTime::currentDateTime()) >= f.notDoneAfterSeconds) {
            settle(entry.billNumber, JournalState::NotDone, answer.note,
                   FollowUpNotDoneText(entry.kind, entry.billNumber));
            return true;
        }
        break;
    case FinderAnswer::Outcome::KeepAsking:
        break;
    }
    journal_.SetState(entry.billNumber, JournalState::Unknown, answer.note);
    return false;
}

bool PaymentFollowUp::answerQuery(const QString &billNumber, const QString &reply) {
    // Looked up again because the bill may have been dropped while the query was out. The entry is
    // copied since settle() erases the original.
    const auto found = followed_.find(billNumber);
    if (found == followed_.end()) return false;
    const JournalEntry entry = found->second.entry;
    const FollowUpDecision d = DecideFollowUp(entry.way, reply);
    switch (d.outcome) {
    case FollowUpOutcome::KeepAsking:
        journal_.SetState(billNumber, JournalState::Unknown, d.state);
        return false;
    case FollowUpOutcome::Ended:
        settle(billNumber, JournalState::Ended, d.state, FollowUpEndedText(billNumber, d.state));
        return true;
    case FollowUpOutcome::NotPaid:
        // An unpaid Alipay order is settled as Ended without a close request. For the other ways
        // the order is closed first, and the result of that close decides the state.
        if (entry.way == PaymentWay::Alipay) {
            settle(billNumber, JournalState::Ended, d.state, FollowUpEndedText(billNumber, d.state));
            return true;
        }
        return CloseNow(billNumber);
    case FollowUpOutcome::Paid:
        break;
    }
    // Written to the journal before printing, so a printer problem cannot leave a paid bill open.
    // The empty notice holds the message back until the receipt has been tried.
    settle(billNumber, JournalState::Paid, d.transactionId, QString());
    // The receipt goes out first: the notice stays until the cashier has read it.
    QString problem;
    if (setup_.printmod != QStringLiteral("0") && setup_.printReceipt) problem = setup_.printReceipt(d.receipt);
    notify(FollowUpPaidText(billNumber, d.transactionId));
    if (!problem.isEmpty()) notify(kPrintErrorPrefix + problem);
    return true;
}

bool PaymentFollowUp::CloseNow(const QString &billNumber) {
    const auto found = followed_.find(billNumber);
    if (found == followed_.end() || busy_) return false;
    const JournalEntry &entry = found->second.entry;
    // `entry` refers into followed_, so it is read only before the exchange, during which the
    // record could be dropped.
    if (entry.kind != JournalKind::CodePayment || entry.way == PaymentWay::Alipay) return QueryNow(billNumber);
    QString reply, error;
    const ExchangeRequest close = ExchangeRequest::Get(QString::fromStdString(
        GetCloseUrlstr(setup_.signing, s(setup_.serviceBase), s(billNumber), s(setup_.merchantId))));
    if (!send(close, reply, error)) {
        journal_.SetState(billNumber, JournalState::Unknown, error);
        return false;
    }
    switch (DecideFollowUpClose(reply)) {
    case FollowUpClose::Closed:
        settle(billNumber, JournalState::Closed, QStringLiteral("CLOSED"), FollowUpClosedText(billNumber));
        return true;
    case FollowUpClose::NoSuchOrder:
        settle(billNumber, JournalState::Ended, QStringLiteral("ORDERNOTEXIST"),
               FollowUpEndedText(billNumber, QStringLiteral("ORDERNOTEXIST")));
        return true;
    case FollowUpClose::Paid:
        // The customer paid just before the close: the query finds it paid.
        return QueryNow(billNumber);
    case FollowUpClose::KeepAsking:
        break;
    }
    // The close gave no final answer: the journal keeps its last state and a later tick asks
    // again.
    return false;
}

// The journal is written before the drop: in the other order, a tick in between would find the
// bill still Unknown and follow it again. `billNumber` must not refer into followed_, because it
// is still used after the erase.
void PaymentFollowUp::settle(const QString &billNumber, JournalState state, const QString &note,
                             const QString &notice) {
    journal_.SetState(billNumber, state, note);
    Drop(billNumber);
    emit Settled(billNumber);
    if (!notice.isEmpty()) notify(notice);
}

}  // namespace tovan
