#pragma once

#include "request/exchange/Exchange.h"

#include <QString>
#include <QThread>

#include <functional>

namespace tovan {

// The window messages of worker requests and the kind that marks a transport failure.
inline constexpr int kWindowReplyMessage = 1582;   // login window and main window
inline constexpr int kMemberReplyMessage = 1692;   // member windows and the benefit window
inline constexpr int kTransportFailureKind = 1000;

// The one-request worker: it builds its request from the copies its builder holds, performs it
// on an exchange of its own, reports it through replied() (queued to the window's thread) and
// deletes itself. It never touches a window's controls.
class RequestWorker : public QThread {
    Q_OBJECT
public:
    // Runs on the worker thread; an exception thrown there is reported as a failure with its text.
    using Builder = std::function<ExchangeRequest()>;

    RequestWorker(int kind, Builder build, QObject *parent = nullptr);

    int Kind() const { return kind_; }

signals:
    // kind is the request kind, or kTransportFailureKind with the error text.
    void replied(int kind, const QString &text);

private:
    void run() override;

    int kind_;
    Builder build_;
};

}  // namespace tovan
