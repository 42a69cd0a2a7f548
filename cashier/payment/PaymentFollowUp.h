#pragma once
// Follows up the journal's records whose outcome is unknown, every 5 s for the first 45 s, then
// every minute. Code payments are asked with their way's order query until the service says paid
// or ended; a paid one gets its notice and its receipt (marked as a reprint), one that was not
// paid is closed so the customer can no longer pay it. Every other kind is asked through the
// finder its module registers (SetFinder): found → the module's success path with its receipt as
// a reprint "(补单)"; still not found once the follow-up window has passed → not done, and the
// cashier may do it again. Every answer goes into the journal.
//
// A window never hands a record over: it writes Unknown into the journal (its own PaymentJournal
// is fine) and says UnknownStateText(); the next tick takes every Unknown record from the journal.
// Records an earlier run left open are taken at the session start.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/PaymentJournal.h"
#include "cashier/printing/ReceiptValues.h"
#include "request/Signing.h"
#include "request/exchange/RequestPattern.h"

namespace tovan {

class PaymentFollowUp : public QObject {
    Q_OBJECT
public:
    struct Setup {
        SigningContext signing;
        QString serviceBase;
        QString alipayBase;
        QString merchantId;       // `mchid_wx`
        QString alipayAppId;      // `appid_zfb`
        QString alipayToken;      // `appsecret_zfb`
        QString printmod;         // "0": no receipt
        // Fills and prints the payment receipt; empty on success, else the error text.
        std::function<QString(const PaymentReceiptValues &)> printReceipt;
    };

    // `window` is the parent of the notices.
    PaymentFollowUp(PaymentJournal &journal, QWidget &window, QObject *parent = nullptr);
    ~PaymentFollowUp() override;

    void Prepare(Setup setup);
    // The finder of `kind` (not the code payments, which the follow-up asks itself).
    void SetFinder(JournalKind kind, FollowUpFinder finder);
    // While it answers true (a payment or a wait is under way), ticks are kept for later.
    void SetHold(std::function<bool()> hold) { hold_ = std::move(hold); }

    // Takes the journal's entry over; `announce` shows "订单 … 状态未知，正在自动查询" first. The
    // timer runs from then on and takes every Unknown record of the journal at its ticks.
    void Follow(const JournalEntry &entry, bool announce);
    // Starts the ticks, which take the journal's Unknown records.
    void Watch();
    bool Following(const QString &billNumber) const;
    // The payment was settled elsewhere (the wait window learnt it): no more queries.
    void Drop(const QString &billNumber);

    QTimer *TimerFollowUp;

public slots:
    void TimerFollowUpTimer();
    // One order query (or the finder's lookup) at once; true when it settled the record.
    bool QueryNow(const QString &billNumber);
    // The close request at once (WeChat code payments; any other record is looked up); true when
    // it settled the record.
    bool CloseNow(const QString &billNumber);

signals:
    void Settled(const QString &billNumber);

private:
    struct Followed {
        JournalEntry entry;
        int ticks = 0;
    };
    ExchangeRequest queryRequest(const JournalEntry &entry) const;
    bool answerQuery(const QString &billNumber, const QString &reply);
    bool findNow(JournalEntry entry);
    void adoptUnknown();
    void settle(const QString &billNumber, JournalState state, const QString &note, const QString &notice);
    bool send(const ExchangeRequest &request, QString &reply, QString &error);
    int notify(const QString &text, int seconds = 0);

    PaymentJournal &journal_;
    QWidget &window_;
    Setup setup_;
    std::function<bool()> hold_;
    std::unique_ptr<BlockingExchange> exchange_;
    std::map<QString, Followed> followed_;
    std::map<JournalKind, FollowUpFinder> finders_;
    bool busy_ = false;
};

}  // namespace tovan
