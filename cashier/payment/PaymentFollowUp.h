#pragma once
// Follows up the payments whose outcome is unknown: queries each with its way's order query
// (every 5 s for the first 45 s, then every minute) until the service says paid or ended; a paid
// one gets its notice and its receipt (marked as a reprint), one that was not paid is closed so
// the customer can no longer pay it. Every answer goes into the journal.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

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
    // While it answers true (a payment or a wait is under way), ticks are kept for later.
    void SetHold(std::function<bool()> hold) { hold_ = std::move(hold); }

    // Takes the journal's entry over; `announce` shows "订单 … 状态未知，正在自动查询" first.
    void Follow(const JournalEntry &entry, bool announce);
    bool Following(const QString &billNumber) const;
    // The payment was settled elsewhere (the wait window learnt it): no more queries.
    void Drop(const QString &billNumber);

    QTimer *TimerFollowUp;

public slots:
    void TimerFollowUpTimer();
    // One order query at once; true when it settled the payment.
    bool QueryNow(const QString &billNumber);
    // The close request at once (WeChat); true when it settled the payment.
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
    void settle(const QString &billNumber, JournalState state, const QString &note, const QString &notice);
    bool send(const ExchangeRequest &request, QString &reply, QString &error);
    int notify(const QString &text, int seconds = 0);

    PaymentJournal &journal_;
    QWidget &window_;
    Setup setup_;
    std::function<bool()> hold_;
    std::unique_ptr<BlockingExchange> exchange_;
    std::map<QString, Followed> followed_;
    bool busy_ = false;
};

}  // namespace tovan
