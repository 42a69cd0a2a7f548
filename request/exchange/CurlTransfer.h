#pragma once

#include "request/exchange/CurlConnection.h"
#include "request/exchange/HttpSettings.h"
#include "request/exchange/ReplyReader.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class QSocketNotifier;

namespace tovan {

struct BodySink;
class AheadConnection;

// One HTTP request and its reply on a connection of its own: the connection opened ahead for the
// request's service when there is one (ConnectAhead), else one opened on the spot, both by
// libcurl's connect-only mode. The request is written with curl_easy_send and the reply read
// with curl_easy_recv into a ReplyReader, waiting on the connection's socket in the calling
// thread's event loop; redirects are the caller's.
//
// A ready connection that the service has closed is found before the request is written and
// replaced; once the request's first byte is written, a cut is the request's failure, never a
// reason to send it again.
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
    int Status() const { return reader_ ? reader_->Status() : 0; }
    QByteArray StatusLine() const { return reader_ ? reader_->StatusLine() : QByteArray(); }
    const QByteArray &Body() const { return body_; }
    // The address a redirect reply points to, resolved against the request's; empty when none.
    QByteArray RedirectUrl() const;

signals:
    // The first byte of the reply arrived.
    void begun();
    void finished();

private:
    void connectOnTheSpot();
    void takeAhead();
    void use(CurlConnection connection, bool ahead);
    void write();
    void read();
    bool deliver(QByteArray bytes);
    void finish(const QString &error);

    Hop hop_;
    WireAddress address_;
    QByteArray request_;
    qsizetype written_ = 0;
    bool ahead_ = false;   // the connection in use was opened before the request
    bool running_ = false;

    QPointer<AheadConnection> waitingFor_;   // a connection ahead still opening
    std::unique_ptr<CurlConnector> connector_;
    CurlConnection connection_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;

    QTimer connect_;
    QTimer silence_;
    QTimer deadline_;

    std::unique_ptr<ReplyReader> reader_;
    bool begunSignalled_ = false;
    bool reading_ = false;
    bool headSeen_ = false;
    bool streaming_ = false;
    QByteArray body_;
    QString error_;
};

}  // namespace tovan
