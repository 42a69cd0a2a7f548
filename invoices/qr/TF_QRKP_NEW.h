#pragma once
// The confirmation dialog of the new invoice mode: the amount, the related number the cashier
// types, the payment kind group, the remark box, 开票 and 取消. Made at start and reused.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "cashier/TRadioGroup.h"
#include "invoices/qr/InvoiceQrIssuer.h"

class TF_QRKP_NEW : public tovan::InvoiceQrDialog {
    Q_OBJECT
public:
    TF_QRKP_NEW(tovan::MainContext &host, QWidget *parent);

    // What the opener sets before showing it; the first payment kind is selected.
    void Prepare(const QString &amount, const QString &relatedNumber, const QString &invoiceTypeId);

    QLabel *Lab_JE;
    QLineEdit *BILLNO;
    TRadioGroup *Radio_KPLX;
    QLabel *RemarkCaption;
    QPlainTextEdit *FPBZ_MEMO;
    QToolButton *SpeedButton1, *spd_2;

public slots:
    void SpeedButton1Click();
    void spd_2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void arrange(bool remarkShown);
};
