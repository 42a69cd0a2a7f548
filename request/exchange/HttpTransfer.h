#pragma once

#include "request/exchange/HttpReplyParser.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QTcpSocket;

namespace tovan {

// One HTTP request on a connection of its own, driven by the calling thread's event loop: the
// request goes out as soon as the connection stands, the reply is read as it arrives, and the
// connection is dropped once the reply is whole. No thread of its own and nothing shared, so a
// payment's request is on the wire, and its reply in hand, without waiting for anything else.
class HttpTransfer : public QObject {
    Q_OBJECT
public:
    explicit HttpTransfer(QObject *parent = nullptr);
    ~HttpTransfer() override;

    // Starts the request; the outcome comes with finished().
    void Start(const QUrl &url, const QByteArray &method, const QByteArray &body);
    // Drops the connection; the transfer finishes as failed.
    void Abort();

    bool IsRunning() const { return running_; }
    // After finished(): the failure's text, empty when the whole reply arrived; then the reply.
    const HttpReplyParser &Reply() const { return parser_; }
    QString Error() const { return error_; }

signals:
    // The first bytes of the reply arrived.
    void begun();
    void finished();

private:
    void readAvailable();
    void connectionEnded();
    void finish(const QString &error);

    std::unique_ptr<QTcpSocket> socket_;
    QTimer silence_;
    HttpReplyParser parser_;
    QByteArray request_;
    QString error_;
    bool running_ = false;
    bool begun_ = false;
};

}  // namespace tovan
