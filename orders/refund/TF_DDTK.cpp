/*
 * Shows one order for refund, sends the refund and acts on the reply. The caller first fills the
 * dialog with one of the two prepare methods and then runs it; showing it loads the reasons, and
 * the confirm button takes a snapshot of the widgets that the rest of the refund works from. The
 * refund is written to the journal before it leaves and its outcome is added afterwards, so an
 * interrupted one can still be followed up. The widgets double as state: the card label's
 * visibility and the check box decide the route, and since the dialog is reused, both must be
 * reset for every order.
 */
#include "orders/refund/TF_DDTK.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "cashier/Controls.h"
#include "cashier/payment/JournalGate.h"
#include "cashier/payment/PaymentRules.h"
#include "cashier/payment/UnreadableReplyLog.h"
#include "orders/refund/RefundFollowUp.h"
#include "orders/refund/RefundRoutes.h"
#include "request/Money.h"
#include "request/exchange/RequestPattern.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/tF_dialogbox.h"

namespace {

QLabel *caption(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-size:16px;"));
    return l;
}

QLabel *value(QWidget *parent, const QString &name, const QString &style = QStringLiteral("font-size:16px;")) {
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(style);
    return l;
}

}  // namespace

TF_DDTK::TF_DDTK(tovan::MainContext &host, QWidget *parent) : TF_DDTK(host, false, parent) {}

TF_DDTK::TF_DDTK(tovan::MainContext &host, bool variant, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog),
      host_(host),
      variant_(variant),
      exchange_(std::make_unique<tovan::BlockingExchange>()) {
    setObjectName(variant ? QStringLiteral("TF_DDTK_twn") : QStringLiteral("TF_DDTK"));
    setWindowTitle(QStringLiteral("订单退款"));
    setFixedSize(379, 279);
    setStyleSheet(QStringLiteral("QDialog{background:#f4f7fb;border:1px solid #7d8fa6;}"
                                 " QToolButton{background:#ffffff;border:1px solid #b8c4d0;border-radius:4px;"
                                 "font-size:16px;} QComboBox{font-size:15px;min-height:28px;}"));
    auto *title = new QLabel(QStringLiteral("订单退款"), this);
    title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;"));
    TKJE = value(this, QStringLiteral("TKJE"), QStringLiteral("color:red;font-size:22px;font-weight:bold;"));
    E_BILL = value(this, QStringLiteral("E_BILL"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Lab_reason = value(this, QStringLiteral("Lab_reason"));
    Lab_reason->setText(QStringLiteral("退款原因"));
    Lab_info = value(this, QStringLiteral("Lab_info"));
    // Never added to a layout or shown: it only holds the order's shop information until `input`
    // reads it back.
    Lab_info->hide();
    LabVip = value(this, QStringLiteral("LabVip"), QStringLiteral("color:#b05000;font-size:16px;font-weight:bold;"));
    LabVip->hide();
    CheckBox1 = new QCheckBox(QStringLiteral("支付宝"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Lab_CNT = value(this, QStringLiteral("Lab_CNT"), QStringLiteral("color:red;font-size:16px;"));
    spb_1 = tovan::DialogButton(this, QStringLiteral("spb_1"), QStringLiteral("确定退款"), 40);
    spd_2 = tovan::DialogButton(this, QStringLiteral("spd_2"), QStringLiteral("取消"), 40);

    auto *fields = new QGridLayout;
    fields->addWidget(caption(this, QStringLiteral("退款金额")), 0, 0);
    fields->addWidget(TKJE, 0, 1);
    fields->addWidget(caption(this, QStringLiteral("商家单号")), 1, 0);
    fields->addWidget(E_BILL, 1, 1);
    fields->addWidget(Lab_reason, 2, 0);
    fields->addWidget(ComboBox1, 2, 1);
    auto *state = new QHBoxLayout;
    state->addWidget(CheckBox1);
    state->addWidget(LabVip);
    state->addStretch();
    state->addWidget(Lab_CNT);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(spb_1);
    buttons->addWidget(spd_2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addLayout(fields);
    layout->addLayout(state);
    layout->addStretch();
    layout->addLayout(buttons);
    // The variant has no refund reason.
    if (variant) {
        ComboBox1->hide();
        Lab_reason->hide();
    }

    // The counter is given the label and the exchange, so both must exist before this line.
    // `Timer1` is the counter's own timer, not a second one.
    counter_ = new tovan::ProgressCounter(Lab_CNT, *exchange_, this);
    Timer1 = counter_->Timer();
    connect(spb_1, &QToolButton::clicked, this, &TF_DDTK::spb_1Click);
    connect(spd_2, &QToolButton::clicked, this, &TF_DDTK::spd_2Click);
}

TF_DDTK::~TF_DDTK() = default;

// The same dialog with the variant flag on, which takes away the reason list and opens the boss
// card route.
TF_DDTK_twn::TF_DDTK_twn(tovan::MainContext &host, QWidget *parent) : TF_DDTK(host, true, parent) {}

// Must run before the dialog is shown. Hiding the card label undoes an earlier card refund; left
// visible, it would send this order down a card route.
void TF_DDTK::PrepareForList(const tovan::SelectedOrder &order, bool alipayList) {
    CheckBox1->setVisible(alipayList);
    CheckBox1->setChecked(alipayList);
    LabVip->hide();
    tradeTime_ = order.tradeTime;
    TKJE->setText(order.amount);
    Lab_info->setText(order.shopInfo);
    E_BILL->setText(order.number);
}

// The check box is cleared as well as hidden, because `input` reads its checked state even when it
// cannot be seen. Showing the label is what marks the refund as a card refund.
void TF_DDTK::PrepareForCard(const tovan::SelectedOrder &order, const QString &cardKind) {
    CheckBox1->hide();
    CheckBox1->setChecked(false);
    LabVip->setText(cardKind);
    LabVip->show();
    tradeTime_ = order.tradeTime;
    TKJE->setText(order.amount);
    Lab_info->setText(order.shopInfo);
    E_BILL->setText(order.number);
}

void TF_DDTK::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    FormActivate();
}

// Runs at every showing, so changed settings take effect without a new dialog. The list is cleared
// first, or the reasons would pile up, and the first one is preselected. The variant returns
// early, which keeps its reason controls hidden.
void TF_DDTK::FormActivate() {
    tovan::BringProgramToFront(this);
    if (variant_) return;
    const QStringList &reasons = tovan::Settings().RefundReasons;
    ComboBox1->clear();
    ComboBox1->addItems(reasons);
    ComboBox1->setVisible(!reasons.isEmpty());
    Lab_reason->setVisible(!reasons.isEmpty());
    if (!reasons.isEmpty()) ComboBox1->setCurrentIndex(0);
}

void TF_DDTK::spd_2Click() {
    Timer1->stop();
    close();
}

void TF_DDTK::Timer1Timer() { counter_->Tick(); }

// Both ways a request can end, failure and reply, come through here before a message is shown, so
// the counter does not run on behind it.
void TF_DDTK::IdHTTP1WorkBegin() { counter_->Stop(); }

tovan::RefundInput TF_DDTK::input() const {
    tovan::RefundInput in;
    in.orderNumber = E_BILL->text();
    in.amount = TKJE->text();
    in.shopInfo = Lab_info->text();
    // `isHidden` tells whether the label itself was hidden, while `isVisible` would also be false
    // whenever the dialog is not on screen. The same holds for the reason list below.
    in.cardRefund = !LabVip->isHidden();
    in.cardKind = in.cardRefund ? LabVip->text() : QString();
    in.alipay = CheckBox1->isChecked();
    in.variant = variant_;
    if (!variant_ && !ComboBox1->isHidden() && ComboBox1->currentIndex() >= 0) in.reason = ComboBox1->currentText();
    return in;
}

// The callbacks capture this method's locals by reference, so they may run only while
// `SendBlocking` has not returned. They use the snapshot `in`, not the widgets, so the request,
// the record and the receipt all describe the same order.
void TF_DDTK::spb_1Click() {
    const auto say = [this](const tovan::Notice &n) { return tovan::ShowMessageBox(n.text, n.buttons, n.seconds, this); };
    const tovan::RefundInput in = input();
    if (in.orderNumber.isEmpty()) {
        say({tovan::kRefundNumberMissing});
        return;
    }
    const tovan::RefundRoute route = tovan::ChooseRefundRoute(in);
    if (route == tovan::RefundRoute::BossCard && tovan::Session().appid_wx.isEmpty()) {
        say({tovan::kNoMemberAccountForBossCard});
        return;
    }
    tovan::JournalEntry record;
    bool sent = false;
    // Stays Unknown unless a reply is judged. A transport error does not tell whether the service
    // made the refund, so it must not be recorded as NotDone.
    tovan::JournalState state = tovan::JournalState::Unknown;
    QString note;
    tovan::BlockingCall call;
    call.prepare = [&]() -> std::optional<tovan::ExchangeRequest> {
        const tovan::AppSettings &settings = tovan::Settings();
        try {
            // The request and the record are both built before anything is written to the journal,
            // so an invalid amount leaves no record behind.
            auto request = tovan::RefundRequest(route, in, tovan::Session(), settings, tovan::RequestSigning(settings));
            record = tovan::RefundRecord(route, in, tradeTime_,
                                         QStringLiteral("TK") + tovan::NextOrderNumber(settings.Deploy.links),
                                         tovan::Session().LoginName);
            // A refund the journal cannot hold is one nobody could follow up: it is not sent.
            if (!tovan::RecordBeforeSending(journal_, host_.Folder().Path(), record, this)) return std::nullopt;
            // Set only once the journal holds the record. When `prepare` gives up earlier, the
            // flag stays false and no outcome is recorded.
            sent = true;
            counter_->Start();
            return request;
        } catch (const tovan::InvalidAmount &) {
            say({QStringLiteral("退款金额有误:") + in.amount});
            return std::nullopt;
        }
    };
    call.failed = [&](const QString &error) {
        IdHTTP1WorkBegin();
        note = error;
        say({error, 1, tovan::ErrorNoticeSeconds});
    };
    call.replied = [&](const QString &reply) {
        IdHTTP1WorkBegin();
        // The journal state and what the cashier sees are decided separately from the same reply;
        // a change to how a route's success is read must be made in both.
        state = tovan::StateAfterRefundReply(route, reply);
        note = reply;
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const tovan::RefundOutcome outcome = tovan::DecideRefundReply(route, reply, in, now);
        if (outcome.logReply) tovan::SaveUnreadableReply(host_.Folder().Path(), reply);
        if (outcome.close) {
            // Closing does not destroy the dialog, which `RefundDesk` keeps, so the message and
            // the printing that follow can still use its members.
            hide();
            close();
        }
        if (!outcome.notice.text.isEmpty()) say(outcome.notice);
        if (outcome.printReceipt) printReceipts(outcome.receipt);
    };
    tovan::RequestWindow window;
    window.notify = say;
    window.window = this;
    window.confirm = spb_1;
    tovan::SendBlocking(window, *exchange_, call);
    if (sent) tovan::RecordOutcome(journal_, record, state, note, this);
}

// The dialog is normally not on screen here, so the message takes the main window as its parent.
// The receipt comes from the journal entry and the widgets stay untouched.
void TF_DDTK::FoundByFollowUp(const tovan::JournalEntry &entry) {
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const tovan::RefundOutcome outcome = tovan::FoundRefundOutcome(entry, now);
    tovan::ShowMessageBox(outcome.notice.text, outcome.notice.buttons, outcome.notice.seconds, &host_.Window());
    printReceipts(outcome.receipt);
}

void TF_DDTK::printReceipts(const tovan::RefundReceiptValues &receipt) {
    // A receipt that fails to print does not undo the refund; nothing is shown for it.
    const int copies = tovan::Settings().RefundCopies.trimmed().toInt();
    tovan::PrintLayouts &layouts = host_.Layouts();
    // `toInt` gives 0 for an empty or non-numeric setting, so nothing is printed then, nor for a
    // negative number; " 2 " prints two. The layout is filled anew for each copy.
    for (int copy = 0; copy < copies; ++copy) {
        layouts.FillRefundReceipt(receipt);
        layouts.Print(layouts.RefundReceipt());
    }
}
