#pragma once

#include "request/exchange/HttpSettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace tovan {

class CurlTransfer;

// Where the body of a reply goes when it is not to be kept in memory (a download into a file).
// Only the body of the final 2xx reply reaches it; redirects and error pages never do.
struct BodySink {
    // The final reply is a 2xx one: its announced length, -1 when it announces none. Comes once
    // per request, before the first write.
    std::function<void(qint64 expectedLength)> begin;
    // The next bytes of the body, as they arrive; false ends the request as a failure.
    std::function<bool(QByteArrayView bytes)> write;

    bool IsSet() const { return bool(write); }
};

// One request to a service: a GET of a signed or plain address, or a POST of a text body sent as
// its bytes without a content type. The address goes on the wire byte for byte as given (bytes
// that can't stand on a request line, spaces, controls and non-ASCII, are percent-encoded).
struct ExchangeRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    QString url;
    QByteArray body;
    Redirects redirects = Redirects::Follow;
    TransportLimits limits;
    BodySink sink;   // unset: the body arrives in ExchangeResult::body

    static ExchangeRequest Get(const QString &url) {
        ExchangeRequest request;
        request.url = url;
        return request;
    }
    static ExchangeRequest Post(const QString &url, QByteArray body, Redirects redirects = Redirects::Follow) {
        ExchangeRequest request;
        request.method = Method::Post;
        request.url = url;
        request.body = std::move(body);
        request.redirects = redirects;
        return request;
    }
};

struct ExchangeResult {
    bool ok = false;
    QByteArray body;    // the reply bytes; empty after a failure, and when a sink took them
    QString error;      // the transport failure's text
    int status = 0;     // HTTP status of the last reply, 0 when none arrived

    // The body taken as text: a byte-order mark dropped, valid UTF-8 kept, anything else read as GBK.
    QString Text() const;
};

// Sends one request on the calling thread and waits in a local event loop, so timers, painting and
// user input go on meanwhile. Usable on the UI thread (blocking requests) and inside a worker.
class BlockingExchange : public QObject {
    Q_OBJECT
public:
    explicit BlockingExchange(QObject *parent = nullptr);
    ~BlockingExchange() override;

    ExchangeResult Send(const ExchangeRequest &request);

    // True while a request is under way.
    bool IsOpen() const;

    // Drops the connection of the request under way; it then ends as a failure.
    void Abort();

signals:
    // The reply has begun to arrive (its status line): the wait display stops here.
    void workBegin();

private:
    QPointer<CurlTransfer> transfer_;
};

}  // namespace tovan
