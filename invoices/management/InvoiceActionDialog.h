#pragma once
// What the record-action dialogs of the invoice page share: the order number and amount shown,
// the one JSON body posted to the invoice service on the dialog's own client (the progress
// number counting while it waits), and the outcome told.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <QToolButton>

#include "cashier/ProgressCounter.h"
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

    // A caption and its field on one row; the rows below the amount start at kExtraTop.
    QLineEdit *AddField(const QString &name, const QString &caption, int top);
    static constexpr int kExtraTop = 130;

private:
    void finish(int result);
    void say(const QString &text, int seconds = 0);

    InvoiceDialog kind_;
    InvoiceTarget target_;
    BlockingExchange exchange_;
    ProgressCounter *counter_;
};

}  // namespace tovan::invoices
