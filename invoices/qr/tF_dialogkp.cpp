/*
 * Offers an invoice for an order that has just been collected, using a dialog made for that order
 * alone. The opener creates, fills and shows it; the issue button combines the stored order with
 * the remark typed on the cashier page. That page keeps its remark until a ticket has been
 * printed.
 */
#include "invoices/qr/tF_dialogkp.h"

#include "cashier/Controls.h"
#include "session/AppSettings.h"

using namespace tovan;

tF_dialogkp::tF_dialogkp(MainContext &host, QPlainTextEdit *remarkBox, QWidget *parent)
    : InvoiceQrDialog(host, QStringLiteral("tF_dialogkp"), parent), remarkBox_(remarkBox) {
    setWindowTitle(QStringLiteral("开票"));
    // Closing also frees the dialog, so a pointer kept to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 200);
    setStyleSheet(QStringLiteral("QToolButton{background:#ffffff;border:1px solid #b8c4d0;border-radius:4px;"
                                 "font-size:18px;} #spb_1{background:#27a243;color:white;}"));
    Label(this, QStringLiteral("BillCaption"), QStringLiteral("收款成功，订单号"), QRect(20, 20, 160, 30));
    BILLNO = Label(this, QStringLiteral("BILLNO"), QString(), QRect(180, 20, 230, 30));
    Label(this, QStringLiteral("AmountCaption"), QStringLiteral("订单金额:"), QRect(20, 60, 160, 30));
    Lab_JE = Label(this, QStringLiteral("Lab_JE"), QString(), QRect(180, 60, 230, 30));
    // The prompt shows no progress number.
    Lab_CNT->hide();
    spb_1 = FlatButton(this, QStringLiteral("spb_1"), QStringLiteral("开票"));
    spb_1->setGeometry(90, 135, 110, 44);
    spd = FlatButton(this, QStringLiteral("spd"), QStringLiteral("关闭"));
    spd->setGeometry(220, 135, 110, 44);
    connect(spb_1, &QToolButton::clicked, this, &tF_dialogkp::spb_1Click);
    connect(spd, &QToolButton::clicked, this, &tF_dialogkp::spdClick);
}

void tF_dialogkp::Prepare(const QString &orderId, const QString &amount, const QString &invoiceTypeId) {
    BILLNO->setText(orderId);
    Lab_JE->setText(amount);
    invoiceTypeId_ = invoiceTypeId;
}

void tF_dialogkp::spb_1Click() {
    // The box belongs to another page and is held through a QPointer, which turns null when the
    // box is destroyed. The invoice then goes out with an empty typed remark.
    const QString box = remarkBox_ ? remarkBox_->toPlainText() : QString();
    InvoiceIssue issue{BILLNO->text(), Lab_JE->text(), InvoiceKindText(QStringLiteral("0"), invoiceTypeId_),
                       InvoiceRemarkText(Settings().DefaultInvoiceRemark, box), RegistrationVariant::Post,
                       Redirects::Follow};
    // The last argument is false because this dialog hides its progress number. On failure both
    // the prompt and the remark stay, ready for another try.
    if (!IssueInvoiceQr(issue, spb_1, false)) return;
    if (remarkBox_) remarkBox_->clear();
    close();
}

void tF_dialogkp::spdClick() { close(); }

namespace tovan {

void OpenInvoicePrompt(MainContext &host, QPlainTextEdit *remarkBox, const QString &orderId, const QString &amount,
                       const QString &invoiceTypeId) {
    // Each call makes a new prompt. The main window is its parent and frees it if it is still open
    // at the end.
    auto *prompt = new tF_dialogkp(host, remarkBox, &host.Window());
    prompt->Prepare(orderId, amount, invoiceTypeId);
    prompt->ShowOnTop();
}

}  // namespace tovan
