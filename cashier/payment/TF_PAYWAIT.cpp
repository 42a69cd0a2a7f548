#include "cashier/payment/TF_PAYWAIT.h"

#include "cashier/Controls.h"
#include "request/exchange/ConnectAhead.h"
#include "request/exchange/Notices.h"
#include "cashier/payment/PayWaitDecision.h"
#include "cashier/printing/ReportPrinter.h"
#include "request/RequestCatalogue.h"
#include "session/tF_dialogbox.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Two ticks a second, so a counter of 10 stands for at least 5 seconds of waiting; ticks skipped
// during a slow query make it longer.
constexpr int kPollIntervalMs = 500;
constexpr int kClosePauseMs = 500;
constexpr int kPaidNoticeSeconds = 1;

QLabel *label(QWidget *parent, const QString &name) {
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

TF_PAYWAIT::TF_PAYWAIT(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog),
      exchange_(std::make_unique<tovan::BlockingExchange>()) {
    setObjectName(QStringLiteral("TF_PAYWAIT"));
    setFixedSize(305, 172);
    LAB_SHOW1 = label(this, QStringLiteral("LAB_SHOW1"));
    Lab_TIM = label(this, QStringLiteral("Lab_TIM"));
    BILLNO = label(this, QStringLiteral("BILLNO"));
    BILLNO->hide();
    spd_cx = tovan::DialogButton(this, QStringLiteral("spd_cx"), QStringLiteral("查询"), 36);
    spd_qx = tovan::DialogButton(this, QStringLiteral("spd_qx"), QStringLiteral("取消"), 36);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(spd_cx);
    buttons->addWidget(spd_qx);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LAB_SHOW1);
    layout->addWidget(Lab_TIM);
    layout->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kPollIntervalMs);
    TimerClosePause = new QTimer(this);
    TimerClosePause->setObjectName(QStringLiteral("TimerClosePause"));
    TimerClosePause->setSingleShot(true);
    TimerClosePause->setInterval(kClosePauseMs);
    connect(Timer1, &QTimer::timeout, this, &TF_PAYWAIT::Timer1Timer);
    connect(TimerClosePause, &QTimer::timeout, this, &TF_PAYWAIT::TimerClosePauseTimer);
    connect(spd_cx, &QToolButton::clicked, this, &TF_PAYWAIT::spd_cxClick);
    connect(spd_qx, &QToolButton::clicked, this, &TF_PAYWAIT::spd_qxClick);
}

TF_PAYWAIT::~TF_PAYWAIT() = default;

void TF_PAYWAIT::Prepare(Setup setup) {
    setup_ = std::move(setup);
}

void TF_PAYWAIT::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TF_PAYWAIT::FormActivate() {
    tovan::BringProgramToFront(this);
    update();
    transactionId_.clear();
    busy_ = false;
    counter_ = 0;
    Timer1->start();
    tovan::ConnectAhead(setup_.serviceBase);
}

void TF_PAYWAIT::Timer1Timer() {
    // Ticks that arrive while a poll is under way are skipped, so they never count against the limit.
    if (busy_) return;
    busy_ = true;
    Lab_TIM->setText(tovan::CountdownText(counter_));
    ++counter_;
    const QString bill = BILLNO->text();
    if (!tovan::PollDue(counter_, bill)) {
        getTIMEOUT(bill, tovan::GiveUpReason(counter_));
        return;
    }
    tovan::BlockingCall call;
    call.prepare = [this, &bill] {
        return tovan::ExchangeRequest::Get(QString::fromStdString(tovan::GetQueryUrlstr(
            setup_.signing, setup_.serviceBase.toStdString(), "", bill.toStdString(), setup_.merchantId.toStdString())));
    };
    // A poll that fails in transport gives the wait up, with the error as the reason.
    call.failed = [this, &bill](const QString &error) { getTIMEOUT(bill, error); };
    call.replied = [this, &bill](const QString &reply) {
        if (reply.isEmpty()) return;
        const tovan::PollDecision d = tovan::decidePoll(reply);
        if (d.status) LAB_SHOW1->setText(*d.status);
        switch (d.outcome) {
        case tovan::PollOutcome::Continue:
            break;
        case tovan::PollOutcome::Stop:
            stopPolling();
            learnt(tovan::JournalState::Ended, LAB_SHOW1->text());
            break;
        case tovan::PollOutcome::Unreadable:
            stopPolling();
            learnt(tovan::JournalState::Unknown, reply);
            break;
        case tovan::PollOutcome::Close:
            getTIMEOUT(bill, d.closeReason);
            break;
        case tovan::PollOutcome::Paid:
            paid(d.receipt, d.transactionId);
            break;
        }
    };
    tovan::SendBlocking(requestWindow(), *exchange_, call);
    exchange_->Abort();
    busy_ = false;
    // The next request's connection (a poll's, or the close's) is made during the pause.
    tovan::ConnectAhead(setup_.serviceBase);
}

void TF_PAYWAIT::stopPolling() {
    Lab_TIM->clear();
    counter_ = 0;
    Timer1->stop();
}

void TF_PAYWAIT::learnt(tovan::JournalState state, const QString &note) {
    if (setup_.learnt) setup_.learnt(state, note);
}

// The payment is reported before the window closes and before any message or printing, so a failed
// print cannot keep it from being reported. The messages hang on parentWidget because this window
// is already closed by then.
void TF_PAYWAIT::paid(const tovan::PaymentReceiptValues &receipt, const QString &transactionId) {
    transactionId_ = transactionId;
    learnt(tovan::JournalState::Paid, transactionId);
    close();
    Timer1->stop();
    tovan::ShowMessageBox(QStringLiteral("用户微信支付订单成功，订单号:") + transactionId_, 1, kPaidNoticeSeconds,
                          parentWidget());
    counter_ = 0;
    busy_ = false;
    Lab_TIM->clear();
    if (setup_.printmod == QStringLiteral("0") || !setup_.printReceipt) return;
    const QString error = setup_.printReceipt(receipt);
    if (!error.isEmpty()) tovan::ShowMessageBox(tovan::kPrintErrorPrefix + error, 1, 0, parentWidget());
}

// Bill and reason are stored in members because the close request is only built when
// TimerClosePause fires, 500 ms later, after this call has returned. The reason becomes the
// journal note and the message shown once the close succeeds.
void TF_PAYWAIT::getTIMEOUT(const QString &billNumber, const QString &message) {
    Lab_TIM->clear();
    transactionId_.clear();
    LAB_SHOW1->clear();
    counter_ = 0;
    busy_ = false;
    Timer1->stop();
    closeBill_ = billNumber;
    closeMessage_ = message;
    TimerClosePause->start();
}

void TF_PAYWAIT::TimerClosePauseTimer() {
    // The timer has to be inactive before the reply is handled: for a paid order closeAnswered
    // calls spd_cxClick, which does nothing while the pause is running.
    TimerClosePause->stop();
    tovan::BlockingCall call;
    call.prepare = [this] {
        return tovan::ExchangeRequest::Get(QString::fromStdString(tovan::GetCloseUrlstr(
            setup_.signing, setup_.serviceBase.toStdString(), closeBill_.toStdString(), setup_.merchantId.toStdString())));
    };
    call.replied = [this](const QString &reply) { closeAnswered(reply); };
    // A close that does not go through leaves the order open: it is followed up by itself.
    call.failed = [this](const QString &error) {
        learnt(tovan::JournalState::Unknown, error);
        tovan::ShowMessageBox(error, 1, tovan::ErrorNoticeSeconds, this);
    };
    tovan::SendBlocking(requestWindow(), *exchange_, call);
    exchange_->Abort();
}

tovan::RequestWindow TF_PAYWAIT::requestWindow() {
    // The window's own busy flag and countdown stand for the guard and the wait display.
    tovan::RequestWindow window;
    window.notify = [this](const tovan::Notice &notice) {
        return tovan::ShowMessageBox(notice.text, notice.buttons, notice.seconds, this);
    };
    return window;
}

void TF_PAYWAIT::closeAnswered(const QString &reply) {
    switch (tovan::decideClose(reply)) {
    case tovan::CloseOutcome::Closed:
        learnt(tovan::JournalState::Closed, closeMessage_);
        close();
        if (!closeMessage_.isEmpty()) tovan::ShowMessageBox(closeMessage_, 1, 0, parentWidget());
        break;
    case tovan::CloseOutcome::OrderPaid:
        // The customer paid just before the close: one more poll reaches the paid path.
        spd_cxClick();
        break;
    case tovan::CloseOutcome::AskToQuery:
        // The window stays open with both timers stopped, so the cashier can press query for
        // another poll or cancel to leave.
        learnt(tovan::JournalState::Unknown, reply);
        tovan::ShowMessageBox(tovan::kAskToQuery, 1, 0, this);
        break;
    case tovan::CloseOutcome::Nothing:
        learnt(tovan::JournalState::Unknown, reply);
        break;
    }
}

void TF_PAYWAIT::spd_cxClick() {
    // During the pause before the close, nothing may go out beside the close.
    if (TimerClosePause->isActive()) return;
    if (Timer1->isActive()) {
        tovan::ShowMessageBox(tovan::kAlreadyPolling, 1, 0, this);
        return;
    }
    counter_ = tovan::kLastPollCounter;
    Timer1->start();
}

void TF_PAYWAIT::spd_qxClick() {
    if (TimerClosePause->isActive()) return;
    // Once polling has stopped, the button only shuts the window; no close request is sent.
    if (!Timer1->isActive()) {
        close();
        return;
    }
    const int answer = tovan::ShowMessageBox(tovan::kConfirmCancel, 2, 4, this);
    // Cancelling is not done here: the counter is set so that the next tick gives up through
    // getTIMEOUT, the same way as a wait that ran out. Answer 2 leaves the wait running.
    if (answer != 2) counter_ = tovan::kCancelCounter;
}

void TF_PAYWAIT::hideEvent(QHideEvent *event) {
    // A hidden wait polls nothing: no order is queried that nobody watches.
    Timer1->stop();
    QDialog::hideEvent(event);
}

void TF_PAYWAIT::keyPressEvent(QKeyEvent *event) {
    // The wait ends only when the order is paid, ended or closed: Escape does nothing here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_PAYWAIT::closeEvent(QCloseEvent *event) {
    // Nor does the window system's close (Alt+F4 under a window manager).
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    // A close-order already under way still goes out, so a cancelled order cannot be paid later.
    Timer1->stop();
    busy_ = false;
    exchange_->Abort();
    QDialog::closeEvent(event);
}
