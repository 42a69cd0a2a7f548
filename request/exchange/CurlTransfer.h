#pragma once

#include "request/exchange/HttpSettings.h"

#include <QByteArray>
#include <QList>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <curl/curl.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace tovan {

struct BodySink;

// One HTTP request and its reply on a connection of its own, on libcurl's multi-socket interface
// driven by the calling thread's event loop: a QSocketNotifier per socket that curl watches and
// one QTimer for curl's own time-outs. No thread of its own, so a payment's request is on the
// wire, and its reply in hand, without waiting for anything else; redirects are the caller's.
//
// curl's callbacks only take note; everything that could run other code (the begun signal, the
// sink) happens once curl has returned, so nothing re-enters curl from inside it.
class CurlTransfer : public QObject {
    Q_OBJECT
public:
    struct Hop {
        QByteArray url;              // as it goes on the wire
        bool post = false;           // POST as HTTP/1.0, else GET as HTTP/1.1
        QByteArray body;
        TransportLimits limits;
        QDeadlineTimer deadline;     // of the whole request, redirects included
        const BodySink *sink = nullptr;   // takes the body of a 2xx reply instead of Body()
    };

    explicit CurlTransfer(QObject *parent = nullptr);
    ~CurlTransfer() override;

    // Starts the request; the outcome comes with finished() (perhaps before Start returns).
    void Start(const Hop &hop);
    // Drops the connection; the transfer finishes as failed with that text.
    void Abort(const QString &error = CanceledText());

    bool IsRunning() const { return running_; }
    // After finished(): the failure's text, empty when the whole reply arrived; then the reply.
    QString Error() const { return error_; }
    int Status() const { return status_; }
    QByteArray StatusLine() const { return statusLine_; }
    const QByteArray &Body() const { return body_; }
    // The address a redirect reply points to, resolved against the request's; empty when none.
    QByteArray RedirectUrl() const { return redirectUrl_; }

signals:
    // The first line of the reply arrived.
    void begun();
    void finished();

private:
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static int onProgress(void *self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                          curl_off_t uploaded);
    static int onConnected(void *self, char *, char *, int, int);
    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *socketData);
    static int onTimer(CURLM *multi, long timeoutMs, void *self);
    static CURLcode onTlsContext(CURL *easy, void *sslContext, void *self);

    size_t takeHeader(QByteArrayView line);
    size_t takeBody(QByteArrayView bytes);
    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void deliver();
    void finish(const QString &error);
    QString failureText(CURLcode code) const;

    CURLM *multi_ = nullptr;
    CURL *easy_ = nullptr;
    curl_slist *headers_ = nullptr;
    char curlError_[CURL_ERROR_SIZE] = {};
    QByteArray url_;
    QByteArray body_;
    QByteArray requestBody_;
    Hop hop_;
    bool running_ = false;

    QTimer curlTimer_;   // curl's own next time-out
    QTimer silence_;
    QTimer deadline_;
    std::map<curl_socket_t, Watch> watches_;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;   // every notifier made, disabled once curl lets go

    // What the callbacks noted, taken up once curl returns.
    bool begunNoted_ = false;
    bool begunSignalled_ = false;
    bool sinkBegins_ = false;
    bool streaming_ = false;
    QList<QByteArray> forSink_;   // as curl handed them over, so progress shows as the bytes arrive
    QString refusal_;    // why a callback stopped the transfer

    // The reply as its head arrives: status, framing checks, length.
    int status_ = 0;
    QByteArray statusLine_;
    std::optional<qint64> contentLength_;
    bool headEnded_ = false;   // the final reply's head arrived whole
    qint64 received_ = 0;
    qint64 uploaded_ = 0;
    QByteArray redirectUrl_;
    QString error_;
};

}  // namespace tovan
