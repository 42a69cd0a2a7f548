#pragma once
// The one way a window talks to a service: busy guard, wait display, the request (blocking on
// the window's own exchange, or on a worker), reply preparation, the failure notice, and the
// window's own handler of the reply text.
//
// A blocking request takes no second confirm: while it is on the wire the window named in
// RequestWindow::window takes no click, key or close (its confirm button is disabled too), so no
// handler re-enters and nothing in the window can cut the request. A call on an exchange that is
// still busy gets the Chinese busy notice and sends nothing.
#include "request/exchange/Exchange.h"
#include "request/exchange/Notices.h"
#include "request/exchange/RequestWorker.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tovan {

// What a window lends its requests. Every member may be left empty: no guard, no display, or
// notices through the program's message dialog.
struct RequestWindow {
    // True when a request of the window is under way; the window has then answered (busy notice).
    std::function<bool()> busyGuard;
    std::function<void()> startWait;
    // Stops the wait display and clears its labels.
    std::function<void()> stopWait;
    std::function<int(const Notice &)> notify;
    // The wait under way (0: none). A worker's outcome that arrives after the wait it started
    // has ended without it (the window's time-out gave up on the request) is dropped: the window
    // has already said so. Empty: every outcome is handled.
    std::function<unsigned()> waitId;
    // The window (a widget) whose input is held while a blocking request is on the wire, and the
    // button that started it, disabled meanwhile. Dialogs opened above the window are not held.
    QObject *window = nullptr;
    QObject *confirm = nullptr;

    int Show(const Notice &notice) const;
};

// A blocking request: sent on the window's exchange while a local event loop keeps the window live.
struct BlockingCall {
    // The input checks and the request; nothing when they refused (having said why).
    std::function<std::optional<ExchangeRequest>()> prepare;
    // The reply as text (a byte-order mark dropped, UTF-8 or GBK decoded); it may be empty.
    std::function<void(const QString &reply)> replied;
    // Replaces the failure notice (the error text, closing after ErrorNoticeSeconds).
    std::function<void(const QString &error)> failed;
};

// A worker request: built and sent on a thread of its own from copies of the window's inputs.
struct WorkerCall {
    int kind = 0;
    RequestWorker::Builder build;
    std::function<void(int kind, const QString &reply)> replied;
    // Replaces the failure notice ("网络请求失败，错误信息:" with the error text).
    std::function<void(const QString &error)> failed;
};

// False when the busy guard or the input checks turned the request away; otherwise the reply or
// the failure has been handled when it returns.
bool SendBlocking(const RequestWindow &window, BlockingExchange &exchange, const BlockingCall &call);

// False when the busy guard turned the request away. Otherwise the outcome arrives later on the
// thread of `receiver` (the window), and not at all when the receiver is gone by then.
bool StartWorker(const RequestWindow &window, QObject *receiver, WorkerCall call);

}  // namespace tovan
