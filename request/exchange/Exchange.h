#pragma once

#include "request/exchange/HttpSettings.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

namespace tovan {

class HttpTransfer;

// One request to a service: a GET of a signed or plain address, or a POST of a text body sent as
// its bytes without a content type.
struct ExchangeRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    QString url;
    QByteArray body;
    Redirects redirects = Redirects::Follow;

    static ExchangeRequest Get(const QString &url) { return {Method::Get, url, {}, Redirects::Follow}; }
    static ExchangeRequest Post(const QString &url, QByteArray body, Redirects redirects = Redirects::Follow) {
        return {Method::Post, url, std::move(body), redirects};
    }
};

struct ExchangeResult {
    bool ok = false;
    QByteArray body;    // the reply bytes; empty after a failure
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

    // Send, and on a failure show its text in the message dialog, closing after ErrorNoticeSeconds;
    // the reply is then empty. Windows that tell failures apart use Send.
    ExchangeResult SendAndReport(const ExchangeRequest &request);

    // True while a request is under way.
    bool IsOpen() const;

    // Drops the connection of the request under way; it then ends as a failure.
    void Abort();

signals:
    // The reply has begun to arrive (headers or the first bytes): the wait display stops here.
    void workBegin();

private:
    QPointer<HttpTransfer> transfer_;
};

}  // namespace tovan
