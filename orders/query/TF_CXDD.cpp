#include "orders/query/TF_CXDD.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "cashier/Controls.h"
#include "cashier/payment/UnreadableReplyLog.h"
#include "cashier/printing/ReportPrinter.h"
#include "orders/query/OrderQuery.h"
#include "request/exchange/ConnectAhead.h"
#include "request/exchange/RequestPattern.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/tF_dialogbox.h"

namespace {

// The label belongs to the parent, so callers need not keep the pointer.
QLabel *caption(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-size:16px;"));
    return l;
}

}  // namespace

TF_CXDD::TF_CXDD(tovan::MainContext &host, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog),
      host_(host),
      exchange_(std::make_unique<tovan::BlockingExchange>()) {
    setObjectName(QStringLiteral("TF_CXDD"));
    tovan::ConnectAheadWhileTyping(this, [] { return QStringList{tovan::Settings().ServiceBase, tovan::Settings().AlipayBase}; });
    setWindowTitle(QStringLiteral("查询订单"));
    setFixedSize(377, 279);
    setStyleSheet(QStringLiteral("TF_CXDD{background:#f4f7fb;border:1px solid #7d8fa6;}"
                                 " QToolButton{background:#ffffff;border:1px solid #b8c4d0;border-radius:4px;"
                                 "font-size:16px;} QLineEdit{font-size:16px;min-height:30px;}"));
    auto *title = new QLabel(QStringLiteral("查询订单"), this);
    title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;"));
    E_BILL = new QLineEdit(this);
    E_BILL->setObjectName(QStringLiteral("E_BILL"));
    E_WXBILL = new QLineEdit(this);
    E_WXBILL->setObjectName(QStringLiteral("E_WXBILL"));
    CheckBox1 = new QCheckBox(QStringLiteral("支付宝"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    LAB_SHOW1 = new QLabel(this);
    LAB_SHOW1->setObjectName(QStringLiteral("LAB_SHOW1"));
    LAB_SHOW1->setWordWrap(true);
    LAB_SHOW1->setStyleSheet(QStringLiteral("font-size:15px;"));
    Lab_CNT = new QLabel(this);
    Lab_CNT->setObjectName(QStringLiteral("Lab_CNT"));
    Lab_CNT->setStyleSheet(QStringLiteral("color:red;font-size:16px;"));
    spb_1 = tovan::DialogButton(this, QStringLiteral("spb_1"), QStringLiteral("确定"), 40);
    spd_2 = tovan::DialogButton(this, QStringLiteral("spd_2"), QStringLiteral("取消"), 40);

    auto *fields = new QGridLayout;
    fields->addWidget(caption(this, QStringLiteral("商家单号")), 0, 0);
    fields->addWidget(E_BILL, 0, 1);
    fields->addWidget(caption(this, QStringLiteral("交易单号")), 1, 0);
    fields->addWidget(E_WXBILL, 1, 1);
    auto *state = new QHBoxLayout;
    state->addWidget(CheckBox1);
    state->addStretch();
    state->addWidget(Lab_CNT);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(spb_1);
    buttons->addWidget(spd_2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addLayout(fields);
    layout->addLayout(state);
    layout->addWidget(LAB_SHOW1);
    layout->addLayout(buttons);

    counter_ = new tovan::ProgressCounter(Lab_CNT, *exchange_, this);
    Timer1 = counter_->Timer();
    connect(spb_1, &QToolButton::clicked, this, &TF_CXDD::spb_1Click);
    connect(spd_2, &QToolButton::clicked, this, &TF_CXDD::spd_2Click);
    connect(E_BILL, &QLineEdit::returnPressed, this, &TF_CXDD::spb_1Click);
    connect(E_WXBILL, &QLineEdit::returnPressed, this, &TF_CXDD::spb_1Click);
}

TF_CXDD::~TF_CXDD() = default;

void TF_CXDD::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Runs on every show event, including those from the window system. That is harmless here, as
    // it only brings the window forward and selects the number, and sends nothing.
    FormActivate();
}

void TF_CXDD::FormActivate() {
    tovan::BringProgramToFront(this);
    // Typing or scanning replaces the prefilled order number.
    E_BILL->setFocus();
    E_BILL->selectAll();
}

void TF_CXDD::spd_2Click() {
    // Both numbers are cleared so that a cancelled query does not reappear when the same dialog is
    // shown again.
    E_BILL->clear();
    E_WXBILL->clear();
    Timer1->stop();
    close();
}

void TF_CXDD::Timer1Timer() { counter_->Tick(); }

void TF_CXDD::IdHTTP1WorkBegin() { counter_->Stop(); }

void TF_CXDD::spb_1Click() {
    const tovan::OrderQueryInput input{E_BILL->text().trimmed(), E_WXBILL->text().trimmed(), CheckBox1->isChecked()};
    tovan::BlockingCall call;
    call.prepare = [&] {
        auto request = tovan::OrderQueryRequest(input, tovan::Session(), tovan::Settings(),
                                                tovan::RequestSigning(tovan::Settings()));
        if (!request) {
            tovan::ShowMessageBox(tovan::kQueryNumbersMissing, 1, 0, this);
            return request;
        }
        counter_->Start();
        return request;
    };
    const auto decide = [&input](const QString &reply) {
        return input.alipay ? tovan::DecideAlipayQuery(reply) : tovan::DecideWeChatQuery(reply);
    };
    // A transport error is shown, and the query goes on as for an empty reply.
    call.failed = [&](const QString &error) {
        IdHTTP1WorkBegin();
        tovan::ShowMessageBox(error, 1, tovan::ErrorNoticeSeconds, this);
        handle(decide(QString()), QString());
    };
    call.replied = [&](const QString &reply) { handle(decide(reply), reply); };
    tovan::RequestWindow window;
    window.notify = [this](const tovan::Notice &n) { return tovan::ShowMessageBox(n.text, n.buttons, n.seconds, this); };
    window.window = this;
    window.confirm = spb_1;
    const bool sent = tovan::SendBlocking(window, *exchange_, call);
    if (!sent) return;
    E_BILL->clear();
    E_WXBILL->clear();
}

void TF_CXDD::handle(const tovan::QueryOutcome &outcome, const QString &reply) {
    // The reply is logged before any message is shown, so the record does not depend on the user
    // closing a box.
    if (outcome.logReply) tovan::SaveUnreadableReply(host_.Folder().Path(), reply);
    // An outcome without a status leaves the previous text in the label, for example after a
    // successful Alipay query.
    if (outcome.status) LAB_SHOW1->setText(*outcome.status);
    if (!outcome.notice.text.isEmpty())
        tovan::ShowMessageBox(outcome.notice.text, outcome.notice.buttons, outcome.notice.seconds, this);
    // An unpaid order leaves the dialog open for another query.
    if (!outcome.paid) return;
    reprint(outcome);
    E_BILL->clear();
    E_WXBILL->clear();
    close();
}

void TF_CXDD::reprint(const tovan::QueryOutcome &outcome) {
    if (tovan::Session().printmod == QStringLiteral("0")) return;
    if (outcome.reprintSkipped) {
        tovan::ShowMessageBox(outcome.reprintSkipped->text, 1, 0, this);
        return;
    }
    const QString error = host_.Layouts().PrintPaymentReceipt(outcome.receipt);
    if (!error.isEmpty()) tovan::ShowMessageBox(tovan::kPrintErrorPrefix + error, 1, 0, this);
}
