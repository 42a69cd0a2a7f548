#include "invoices/management/InvoiceActionDialog.h"

#include "cashier/Controls.h"
#include "request/exchange/Notices.h"
#include "session/tF_dialogbox.h"

namespace tovan::invoices {

namespace {

constexpr int kDialogWidth = 420, kDialogHeight = 260;

}  // namespace

InvoiceActionDialog::InvoiceActionDialog(InvoiceDialog kind, const QString &name, const QString &caption,
                                         QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      kind_(kind) {
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    setFixedSize(kDialogWidth, kDialogHeight);
    setStyleSheet(QStringLiteral("QLineEdit{font-size:18px;} QLabel{font-size:16px;} #Lab_Title{font-size:20px;"
                                 "font-weight:bold;color:#1f6fb2;} QToolButton{font-size:18px;background:#e8eef5;"
                                 "border:1px solid #b8c4d2;} #spb_1{background:#1f6fb2;color:white;}"
                                 " #Lab_CNT{color:#b03a2e;}"));
    Lab_Title = Label(this, QStringLiteral("Lab_Title"), QString(), QRect(20, 10, 380, 30));
    Lab_Title->setAlignment(Qt::AlignCenter);
    Lab_Title->hide();
    E_BILL = AddField(QStringLiteral("E_BILL"), QStringLiteral("发票单号"), 50);
    TKJE = AddField(QStringLiteral("TKJE"), QStringLiteral("发票金额"), 90);
    // The order and amount are shown, not typed: the keyboard goes to the first field that is.
    for (QLineEdit *shown : {E_BILL, TKJE}) {
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
    }
    Lab_CNT = Label(this, QStringLiteral("Lab_CNT"), QString(), QRect(20, 205, 80, 40));
    spb_1 = FlatButton(this, QStringLiteral("spb_1"), QStringLiteral("确定"));
    spb_1->setGeometry(130, 200, 120, 44);
    spd_2 = FlatButton(this, QStringLiteral("spd_2"), QStringLiteral("取消"));
    spd_2->setGeometry(270, 200, 120, 44);
    connect(spb_1, &QToolButton::clicked, this, &InvoiceActionDialog::spb_1Click);
    connect(spd_2, &QToolButton::clicked, this, &InvoiceActionDialog::spd_2Click);
    counter_ = new ProgressCounter(Lab_CNT, exchange_, this);
    Timer1 = counter_->Timer();
}

// The label gets the field's name with a suffix, such as E_BILLCaption, so the two object names
// stay distinct.
QLineEdit *InvoiceActionDialog::AddField(const QString &name, const QString &caption, int top) {
    Label(this, name + QStringLiteral("Caption"), caption, QRect(20, top, 90, 30));
    return Edit(this, name, QRect(115, top, 280, 30));
}

// Returns Accepted after a successful action and Rejected otherwise. Fields added by a derived
// dialog aren't touched.
int InvoiceActionDialog::Open(const InvoiceTarget &target, const QString &order, const QString &amount) {
    target_ = target;
    E_BILL->setText(order);
    TKJE->setText(amount);
    Lab_CNT->clear();
    return exec();
}

void InvoiceActionDialog::spd_2Click() { reject(); }

void InvoiceActionDialog::Timer1Timer() { counter_->Tick(); }

void InvoiceActionDialog::say(const QString &text, int seconds) {
    // A hidden dialog can't carry the message box, so its parent does.
    ShowMessageBox(text, 1, seconds, isVisible() ? static_cast<QWidget *>(this) : parentWidget());
}

// The red reversal stays open after a failure; the others close whatever the outcome.
void InvoiceActionDialog::finish(int result) {
    if (kind_ != InvoiceDialog::RedReversal || result == Accepted) done(result);
}

void InvoiceActionDialog::spb_1Click() {
    if (kind_ != InvoiceDialog::RedReversal) hide();
    if (E_BILL->text().isEmpty()) {
        say(QStringLiteral("商家单号不能为空"));
        finish(Rejected);
        return;
    }
    if (const QString refusal = Refusal(); !refusal.isEmpty()) {
        say(refusal);
        finish(Rejected);
        return;
    }
    counter_->Start();
    const ExchangeResult result = exchange_.Send(ExchangeRequest::Post(
        ActionUrl(kind_, target_.invoiceHost, target_.invoicePage),
        ActionBody(kind_, target_.companyid, E_BILL->text(), ThirdValue()), Redirects::Follow));
    counter_->Stop();
    if (!result.ok) {
        say(result.error, ErrorNoticeSeconds);
        finish(Rejected);
        return;
    }
    const auto verdict = JudgeActionReply(kind_, result.Text());
    if (!verdict) {
        finish(Rejected);
        return;
    }
    if (!verdict->success) {
        say(verdict->text);
        finish(Rejected);
        return;
    }
    hide();
    finish(Accepted);
    say(verdict->text);
    Succeeded();
}

}  // namespace tovan::invoices
