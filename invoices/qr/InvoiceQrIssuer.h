#pragma once
// The issue of one invoice QR ticket, shared by the three invoicing dialogs: the checks, the QR
// picture and the `rsg` value, the registration on the dialog's own exchange with its progress
// number, and the printed ticket.
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "cashier/MainContext.h"
#include "cashier/ProgressCounter.h"
#include "cashier/payment/PaymentJournal.h"
#include "invoices/qr/InvoiceIssue.h"

namespace tovan {

struct InvoiceIssue {
    QString orderId;
    QString amount;
    QString kind;     // payment kind, "~" and the invoice type id
    QString remark;   // the remark text
    RegistrationVariant variant = RegistrationVariant::Post;
    Redirects redirects = Redirects::Follow;
};

// The base of tF_dialogkp, TF_QRKP and TF_QRKP_NEW: on top, centred, with its own exchange and
// the progress number `Lab_CNT` that runs every 500 ms until the registration's reply begins.
class InvoiceQrDialog : public QDialog {
    Q_OBJECT
public:
    InvoiceQrDialog(MainContext &host, const QString &name, QWidget *parent);

    QLabel *Lab_CNT;
    QTimer *Timer1;
    // Centred on the screen, shown above every other window with the keyboard.
    void ShowOnTop();
    // A registration the follow-up found accepted: its notice and its ticket.
    void FoundByFollowUp(const JournalEntry &entry);

public slots:
    void Timer1Timer();

protected:
    // IssueInvoiceQr: true when the ticket was printed (the dialog then closes).
    bool IssueInvoiceQr(const InvoiceIssue &issue, QToolButton *issueButton, bool counted);
    // PrintInvoiceTicket: the ticket of the configured width; false when it did not print.
    bool PrintInvoiceTicket(const QString &orderId, const QString &amount, const QString &picturePath);
    int message(const QString &text, int seconds = 0);

    MainContext &host_;

private:
    bool registered(const InvoiceIssue &issue, const std::string &rsg);

    BlockingExchange exchange_;
    PaymentJournal journal_;
    ProgressCounter *counter_;
};

}  // namespace tovan
