#pragma once
// The confirmation dialog "确认开票" for an order chosen in a list: its amount and number, the
// invoice type group rebuilt from the session on every activation, the remark box, 开票 and 取消.
// Made at start and reused.
#include <QPlainTextEdit>
#include <QStringList>

#include "cashier/TRadioGroup.h"
#include "invoices/qr/InvoiceQrIssuer.h"

class TF_QRKP : public tovan::InvoiceQrDialog {
    Q_OBJECT
public:
    TF_QRKP(tovan::MainContext &host, QWidget *parent);

    // What the opener sets before showing it.
    void Prepare(const QString &orderId, const QString &amount, const QString &paymentKind);

    QLabel *BILLNO, *Lab_JE;
    TRadioGroup *Radio_KPLX;
    QLabel *RemarkCaption;
    QPlainTextEdit *FPBZ_MEMO;
    QToolButton *SpeedButton1, *spd_2;

public slots:
    void FormActivate();
    void SpeedButton1Click();
    void spd_2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void arrange();

    QString paymentKind_;
    QStringList typeIds_;
};
