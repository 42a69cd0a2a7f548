#pragma once

#include "request/exchange/Exchange.h"

#include <QString>
#include <QThread>

namespace tovan {

// The window messages of worker requests and the kind that marks a transport failure.
inline constexpr int kWindowReplyMessage = 1582;   // login window and main window
inline constexpr int kMemberReplyMessage = 1692;   // member windows and the benefit window
inline constexpr int kTransportFailureKind = 1000;

// The one-request worker: a window's TMyThread derives from it, copies the inputs it needs into
// its own fields before start(), and builds its request in BuildRequest(). The worker performs
// exactly one request, reports it through replied() (queued to the window's thread) and deletes
// itself. It never touches a window's controls.
class RequestWorker : public QThread {
    Q_OBJECT
public:
    explicit RequestWorker(int kind, QObject *parent = nullptr);

    int Kind() const { return kind_; }

signals:
    // kind is the request kind, or kTransportFailureKind with the error text.
    void replied(int kind, const QString &text);

protected:
    // Runs on the worker thread; an exception thrown here is reported as a failure with its text.
    virtual ExchangeRequest BuildRequest() = 0;

    // Runs on the worker thread after a reply arrived, before it is reported (debug lines).
    virtual void ReplyArrived(const QString &text);

private:
    void run() override;

    int kind_;
};

}  // namespace tovan
