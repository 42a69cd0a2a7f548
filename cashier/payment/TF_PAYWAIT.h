#pragma once
// The payment wait window: polls a WeChat order that waits for the customer's password, shows
// the countdown and the latest state, and closes the order when the wait is given up.
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "request/exchange/RequestPattern.h"
#include "cashier/payment/PaymentJournal.h"
#include "cashier/printing/ReceiptValues.h"
#include "request/Signing.h"

class TF_PAYWAIT : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        tovan::SigningContext signing;
        QString serviceBase;
        QString merchantId;      // `mchid_wx`
        QString printmod;        // "0": no receipt
        // Fills and prints the payment receipt; empty on success, else the error text.
        std::function<QString(const tovan::PaymentReceiptValues &)> printReceipt;
        // What the wait learnt of the order, for the journal: paid, closed, ended on the service,
        // or unknown (a close that failed or was refused).
        std::function<void(tovan::JournalState, const QString &note)> learnt;
    };

    explicit TF_PAYWAIT(QWidget *parent = nullptr);
    ~TF_PAYWAIT() override;

    // Every opener sets the fields afresh.
    void Prepare(Setup setup);

    QLabel *LAB_SHOW1;
    QLabel *Lab_TIM;
    QLabel *BILLNO;
    QToolButton *spd_cx;
    QToolButton *spd_qx;
    QTimer *Timer1;
    // The pause between giving up and asking the service to close the order.
    QTimer *TimerClosePause;

    int PollCounter() const { return counter_; }
    const QString &TransactionId() const { return transactionId_; }

public slots:
    void FormActivate();
    void Timer1Timer();
    void TimerClosePauseTimer();
    void spd_cxClick();
    void spd_qxClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Close-order: stops polling at once; the close itself follows after the pause.
    void getTIMEOUT(const QString &billNumber, const QString &message);
    void stopPolling();
    tovan::RequestWindow requestWindow();
    void closeAnswered(const QString &reply);
    void paid(const tovan::PaymentReceiptValues &receipt, const QString &transactionId);
    void learnt(tovan::JournalState state, const QString &note);

    Setup setup_;
    std::unique_ptr<tovan::BlockingExchange> exchange_;
    int counter_ = 0;
    bool busy_ = false;
    QString transactionId_;
    QString closeBill_;
    QString closeMessage_;
};
