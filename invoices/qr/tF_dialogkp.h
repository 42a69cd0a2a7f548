#pragma once
// The prompt after a cash collection: the order and its amount, 开票 and 关闭. It is made for one
// order and freed when it closes; it stays until the cashier answers it.
#include <QPlainTextEdit>

#include "invoices/qr/InvoiceQrIssuer.h"

class tF_dialogkp : public tovan::InvoiceQrDialog {
    Q_OBJECT
public:
    // `remarkBox`: the cashier page's remark box, read at 开票 and emptied after a printed ticket.
    tF_dialogkp(tovan::MainContext &host, QPlainTextEdit *remarkBox, QWidget *parent);

    // What the opener sets before showing it.
    void Prepare(const QString &orderId, const QString &amount, const QString &invoiceTypeId);

    QLabel *BILLNO, *Lab_JE;
    QToolButton *spb_1, *spd;

public slots:
    void spb_1Click();
    void spdClick();

private:
    QPointer<QPlainTextEdit> remarkBox_;
    QString invoiceTypeId_;
};

namespace tovan {

// Opens the prompt for a collected order (the payment controller's invoice QR seam).
void OpenInvoicePrompt(MainContext &host, QPlainTextEdit *remarkBox, const QString &orderId, const QString &amount,
                       const QString &invoiceTypeId);

}  // namespace tovan
