#pragma once
// The record-action dialogs of the invoice page: red reversal TF_DDCH, push TF_FPTS, extension
// and void TF_FPYQ, e-mail TF_emailTS. Each shows the order number and amount, posts one JSON
// body to the invoice service on its own client (the progress number counting while it waits)
// and tells the outcome.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <QToolButton>

#include "invoices/management/InvoiceRequests.h"
#include "request/exchange/Exchange.h"

namespace tovan::invoices {

// Where a dialog posts and what it posts for.
struct InvoiceTarget {
    QString invoiceHost, invoicePage, companyid;
};

class InvoiceActionDialog : public QDialog {
    Q_OBJECT
public:
    InvoiceActionDialog(InvoiceDialog kind, const QString &name, const QString &caption, QWidget *parent);

    // Sets the fields afresh and shows the dialog modally.
    int Open(const InvoiceTarget &target, const QString &order, const QString &amount);

    QLabel *Lab_Title;
    QLineEdit *E_BILL, *TKJE;
    QLabel *Lab_CNT;
    QToolButton *spb_1, *spd_2;
    QTimer *Timer1;

public slots:
    void spb_1Click();
    void spd_2Click();
    // The progress number: one up every 500 ms until the reply begins to arrive.
    void Timer1Timer();

protected:
    // `M` of the body, or the address for the e-mail.
    virtual QString ThirdValue() const = 0;
    // The dialog's own refusal before anything is sent; empty when it may go on.
    virtual QString Refusal() const { return {}; }
    virtual void Succeeded() {}

    // The rows below the amount start here.
    static constexpr int kExtraTop = 130;

private:
    void finish(int result);
    void say(const QString &text, int seconds = 0);

    InvoiceDialog kind_;
    InvoiceTarget target_;
    BlockingExchange exchange_;
    int count_ = 0;
};

class TF_DDCH : public InvoiceActionDialog {
    Q_OBJECT
public:
    explicit TF_DDCH(QWidget *parent = nullptr);

protected:
    QString ThirdValue() const override { return QStringLiteral("red"); }
};

class TF_FPTS : public InvoiceActionDialog {
    Q_OBJECT
public:
    explicit TF_FPTS(QWidget *parent = nullptr);

protected:
    QString ThirdValue() const override { return QStringLiteral("push"); }
};

class TF_FPYQ : public InvoiceActionDialog {
    Q_OBJECT
public:
    explicit TF_FPYQ(QWidget *parent = nullptr);

    // Invisible: "delay" (延票) or "zf" (作废).
    QLabel *Lab_M;

protected:
    QString ThirdValue() const override { return Lab_M->text(); }
};

class TF_emailTS : public InvoiceActionDialog {
    Q_OBJECT
public:
    explicit TF_emailTS(QWidget *parent = nullptr);

    QLineEdit *email;

protected:
    QString ThirdValue() const override { return email->text().trimmed(); }
    QString Refusal() const override;
    void Succeeded() override { email->clear(); }
};

}  // namespace tovan::invoices
