#include "request/exchange/RequestPattern.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace tovan {

namespace {

// Holds the input of one window while a blocking request is on the wire: clicks, keys, wheel,
// touch and close requests to the window or any of its controls are dropped. The walk up from the
// receiver stops at a dialog, so a message shown above the window still takes its answer.
class InputHold : public QObject {
public:
    InputHold(QObject *window, QObject *confirm) : window_(window), confirm_(confirm) {
        if (confirm_) {
            confirmWasEnabled_ = confirm_->property("enabled").toBool();
            confirm_->setProperty("enabled", false);
        }
        if (window_) QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputHold() override {
        if (window_) QCoreApplication::instance()->removeEventFilter(this);
        if (confirm_) confirm_->setProperty("enabled", confirmWasEnabled_);
    }
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!isInput(event->type())) return false;
        for (QObject *o = watched; o; o = o->parent()) {
            if (o == window_) {
                // A close event dropped unanswered would still close the window.
                event->ignore();
                return true;
            }
            if (o->inherits("QDialog")) return false;
        }
        return false;
    }

private:
    static bool isInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }

    QPointer<QObject> window_;
    QPointer<QObject> confirm_;
    bool confirmWasEnabled_ = true;
};

}  // namespace

int RequestWindow::Show(const Notice &notice) const {
    return notify ? notify(notice) : ShowNotice(notice);
}

bool SendBlocking(const RequestWindow &window, BlockingExchange &exchange, const BlockingCall &call) {
    if (window.busyGuard && window.busyGuard())
        return false;
    // A second call while the first is on the wire (only code can make one: the window's input is
    // held) sends nothing and never touches the first.
    if (exchange.IsOpen()) {
        window.Show(BusyNotice());
        return false;
    }
    const std::optional<ExchangeRequest> request = call.prepare();
    if (!request)
        return false;
    if (window.startWait)
        window.startWait();
    ExchangeResult result;
    {
        const InputHold hold(window.window, window.confirm);
        result = exchange.Send(*request);
    }
    // The display stops when the reply begins; after a failure it stops here.
    if (window.stopWait)
        window.stopWait();
    if (!result.ok) {
        if (call.failed)
            call.failed(result.error);
        else
            window.Show(BlockingFailureNotice(result.error));
        return true;
    }
    if (call.replied)
        call.replied(result.Text());
    return true;
}

bool StartWorker(const RequestWindow &window, QObject *receiver, WorkerCall call) {
    if (window.busyGuard && window.busyGuard())
        return false;
    if (window.startWait)
        window.startWait();
    // Read after startWait, so it names the wait of this request. If it is 7 and waitId gives 8 or
    // 0 when the outcome arrives, the lambda leaves at once and a newer display keeps running.
    const unsigned wait = window.waitId ? window.waitId() : 0;
    auto *worker = new RequestWorker(call.kind, std::move(call.build));
    QObject::connect(worker, &RequestWorker::replied, receiver,
                     [window, wait, replied = std::move(call.replied), failed = std::move(call.failed)](
                         int kind, const QString &text) {
                         if (window.waitId && window.waitId() != wait)
                             return;
                         if (window.stopWait)
                             window.stopWait();
                         if (kind != kTransportFailureKind) {
                             if (replied)
                                 replied(kind, text);
                         } else if (failed) {
                             failed(text);
                         } else {
                             window.Show(WorkerFailureNotice(text));
                         }
                     },
                     Qt::QueuedConnection);
    worker->start();
    return true;
}

}  // namespace tovan
