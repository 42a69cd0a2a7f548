/*
 * Carries one request for a window through its optional hooks, in two forms. SendBlocking handles
 * the reply or failure before it returns. StartWorker returns once the thread is started, and its
 * outcome comes later through a queued call on the receiver's thread. In both, the busy guard is
 * asked first and the wait display stops before a handler or notice runs.
 */
#include "request/exchange/RequestPattern.h"

namespace tovan {

int RequestWindow::Show(const Notice &notice) const {
    return notify ? notify(notice) : ShowNotice(notice);
}

bool SendBlocking(const RequestWindow &window, BlockingExchange &exchange, const BlockingCall &call) {
    if (window.busyGuard && window.busyGuard())
        return false;
    const std::optional<ExchangeRequest> request = call.prepare();
    if (!request)
        return false;
    // The wait starts after prepare, so refused input leaves no display to stop.
    if (window.startWait)
        window.startWait();
    const ExchangeResult result = exchange.Send(*request);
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
