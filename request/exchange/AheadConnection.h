#pragma once
// The pool behind ConnectAhead, inside the exchange only.
#include "request/exchange/CurlConnection.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <mutex>
#include <optional>

namespace tovan {

// One connection opened ahead, on the thread that asked for it; closed when no request took it
// within its lifetime.
class AheadConnection : public QObject {
    Q_OBJECT
public:
    explicit AheadConnection(QByteArray origin);

    void Open();
    // After settled(), from any thread: the connection, or nothing when it could not be made.
    std::optional<CurlConnection> Take();
    bool IsSettled() const;

signals:
    void settled();

private:
    void expire();

    QByteArray origin_;
    CurlConnector connector_;
    QTimer lifetime_;
    mutable std::mutex mutex_;
    bool settled_ = false;
    std::optional<CurlConnection> ready_;
};

// What a request finds for its service: a ready connection, or (on the thread that is opening
// it) one still opening, which is then the request's to wait for; or nothing. Either way it is
// no longer offered to anyone else.
struct AheadClaim {
    std::optional<CurlConnection> ready;
    QPointer<AheadConnection> opening;
};
AheadClaim ClaimAhead(const QByteArray &origin);

}  // namespace tovan
