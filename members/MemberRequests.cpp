#include "members/MemberRequests.h"

#include <QEvent>

#include "request/exchange/Notices.h"
#include "request/exchange/RequestPattern.h"

namespace tovan {

MemberRequests::MemberRequests(QWidget &window, QLabel &caption, QLabel &counter,
                               std::function<void(int, const QString &)> message, std::function<void(const QString &)> say)
    : QObject(&window), window_(window), caption_(caption), counter_(counter), message_(std::move(message)),
      say_(std::move(say)), timer_(new QTimer(&window)) {
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(300);
    connect(timer_, &QTimer::timeout, this, &MemberRequests::Tick);
    window_.installEventFilter(this);
}

void MemberRequests::Tick() {
    progress_.Tick();
    caption_.setText(progress_.Status());
    counter_.setText(QString::number(progress_.Count()));
}

void MemberRequests::Stop() {
    timer_->stop();
    progress_.Stop();
    caption_.clear();
    counter_.clear();
}

void MemberRequests::block(bool on) {
    operation_ = on;
    // Disabled, the window and every control in it take neither keys nor clicks.
    window_.setEnabled(!on);
}

bool MemberRequests::Start(int kind, const QString &caption, RequestWorker::Builder build) {
    RequestWindow window;
    window.busyGuard = [this] {
        if (!Busy() && !operation_) return false;
        say_(kBusyNoticeText);
        return true;
    };
    window.startWait = [this, kind, caption] {
        progress_.Start(caption);
        caption_.setText(caption);
        counter_.setText(QStringLiteral("0"));
        timer_->start();
        if (kind == kOperationKind) block(true);
    };
    WorkerCall call;
    call.kind = kind;
    call.build = std::move(build);
    const auto arrived = [this](int replyKind, const QString &text) {
        Stop();
        block(false);
        message_(replyKind, text);
    };
    call.replied = arrived;
    call.failed = [arrived](const QString &error) { arrived(kTransportFailureKind, error); };
    return StartWorker(window, this, std::move(call));
}

bool MemberRequests::eventFilter(QObject *watched, QEvent *event) {
    // Nothing closes the window while its operation runs: the outcome must reach it.
    if (watched == &window_ && operation_ && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tovan
