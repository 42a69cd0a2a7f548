#pragma once
// The refund dialog: shows the order picked in a list, sends its one refund request by the
// order's route, reports the outcome and prints the refund receipts. TF_DDTK_twn is the 桐湾
// edition's variant without a refund reason. Both are made once and reused, so every opener
// sets the order's fields afresh.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "cashier/MainContext.h"
#include "cashier/payment/PaymentJournal.h"
#include "cashier/printing/ReceiptValues.h"
#include "orders/SelectedOrder.h"
#include "request/exchange/WaitDisplay.h"
#include "cashier/ProgressCounter.h"

namespace tovan {
struct RefundInput;
}

class TF_DDTK : public QDialog {
    Q_OBJECT
public:
    explicit TF_DDTK(tovan::MainContext &host, QWidget *parent = nullptr);
    ~TF_DDTK() override;

    // The order of a transactions list; CheckBox1 shown and checked for an Alipay list.
    void PrepareForList(const tovan::SelectedOrder &order, bool alipayList);
    // The order of the member page: a card refund, LabVip reading `cardKind`.
    void PrepareForCard(const tovan::SelectedOrder &order, const QString &cardKind);
    // A refund the follow-up found made: its notice and its receipts, marked as a reprint.
    void FoundByFollowUp(const tovan::JournalEntry &entry);

    QLabel *TKJE;
    QLabel *E_BILL;
    QComboBox *ComboBox1;
    QLabel *Lab_reason;
    QLabel *Lab_info;
    QLabel *LabVip;
    QCheckBox *CheckBox1;
    QLabel *Lab_CNT;
    QToolButton *spb_1;
    QToolButton *spd_2;
    QTimer *Timer1;

public slots:
    void FormActivate();
    void spb_1Click();
    void spd_2Click();
    void Timer1Timer();
    void IdHTTP1WorkBegin();

protected:
    TF_DDTK(tovan::MainContext &host, bool variant, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    tovan::RefundInput input() const;
    void printReceipts(const tovan::RefundReceiptValues &receipt);

    tovan::MainContext &host_;
    const bool variant_;
    std::unique_ptr<tovan::BlockingExchange> exchange_;
    tovan::ProgressCounter *counter_;
    tovan::PaymentJournal journal_;
    QString tradeTime_;   // of the order shown, for the follow-up's lookup
};

class TF_DDTK_twn : public TF_DDTK {
    Q_OBJECT
public:
    explicit TF_DDTK_twn(tovan::MainContext &host, QWidget *parent = nullptr);
};
