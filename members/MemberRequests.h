#pragma once
// The request plumbing every member window shares: the progress display `Timer1` (300 ms) with
// its caption and counter labels, which also marks the window busy, and the one-request worker
// whose outcome arrives as message 1692 (kMemberReplyMessage): kind 0 (lookup or query), 1 (the
// window's operation) or kTransportFailureKind with the error text. While an operation runs the
// window takes no input at all (no second confirm, no close): an operation that may move money is
// never re-entered nor left behind by its window.
#include <QLabel>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "request/exchange/RequestWorker.h"
#include "request/exchange/WaitDisplay.h"

namespace tovan {

inline constexpr int kLookupKind = 0;
inline constexpr int kOperationKind = 1;

class MemberRequests : public QObject {
    Q_OBJECT
public:
    // `message` receives every outcome (after the display has stopped); `say` shows the busy notice.
    MemberRequests(QWidget &window, QLabel &caption, QLabel &counter,
                   std::function<void(int kind, const QString &text)> message, std::function<void(const QString &)> say);

    QTimer *Timer() const { return timer_; }
    // A request is under way from its start until its outcome arrives (or the window closed a lookup).
    bool Busy() const { return timer_->isActive(); }
    // An operation is under way: the window takes no input until its outcome arrives.
    bool OperationRunning() const { return operation_; }

    // The busy notice and false while a request runs; otherwise the progress display with
    // `caption` and a worker of `kind` on `build`.
    bool Start(int kind, const QString &caption, RequestWorker::Builder build);
    // The display's tick: the caption with its dots and the seconds counter.
    void Tick();
    // Stops the display and empties its labels; an operation keeps running and is still handled.
    void Stop();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void block(bool on);

    QWidget &window_;
    QLabel &caption_, &counter_;
    std::function<void(int, const QString &)> message_;
    std::function<void(const QString &)> say_;
    QTimer *timer_;
    DotsWaitDisplay progress_;
    bool operation_ = false;
};

}  // namespace tovan
