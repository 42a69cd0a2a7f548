/*
 * Runs one HTTP exchange through socket signals: connecting sends the request, arriving bytes feed
 * the parser, and one timer, restarted by traffic in either direction, catches silence. Success,
 * errors, time-out and Abort() all end in finish(), which lets only the first outcome count. An
 * object serves a single request, because the parser and begun_ are not reset. Callers connect to
 * finished() before Start(), which can already emit it.
 */
#include "request/exchange/HttpTransfer.h"

#include "request/exchange/HttpSettings.h"

#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>

namespace tovan {

HttpTransfer::HttpTransfer(QObject *parent) : QObject(parent) {
    silence_.setSingleShot(true);
    connect(&silence_, &QTimer::timeout, this, [this] { finish(TimeoutErrorText()); });
}

HttpTransfer::~HttpTransfer() {
    if (socket_) {
        // Disconnected first, because abort() can emit signals that would call into an object
        // being destroyed.
        socket_->disconnect(this);
        socket_->abort();
    }
}

void HttpTransfer::Start(const QUrl &url, const QByteArray &method, const QByteArray &body) {
    // Set before the address check, since finish() does nothing while running_ is false.
    running_ = true;
    const bool secure = url.scheme() == QStringLiteral("https");
    if (!url.isValid() || url.host().isEmpty() || (!secure && url.scheme() != QStringLiteral("http"))) {
        finish(QStringLiteral("Invalid address: ") + url.toString());
        return;
    }
    request_ = RequestHead(method, url, body.size()) + body;
    socket_.reset(secure ? new QSslSocket : new QTcpSocket);
    // The terminal talks to its services directly: no proxy, and so no proxy lookup either.
    socket_->setProxy(QNetworkProxy::NoProxy);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket_.get(), &QTcpSocket::connected, this, [this] {
        // Without an argument the timer keeps the interval given to it when connecting began.
        silence_.start();
        // Written out at once rather than at the next turn of the event loop.
        socket_->write(request_);
        socket_->flush();
    });
    // Progress in sending counts as activity, so a long body on a slow line is not taken for
    // silence.
    connect(socket_.get(), &QTcpSocket::bytesWritten, this, [this] { silence_.start(); });
    connect(socket_.get(), &QTcpSocket::readyRead, this, &HttpTransfer::readAvailable);
    connect(socket_.get(), &QTcpSocket::disconnected, this, &HttpTransfer::connectionEnded);
    connect(socket_.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The far end closing is not always a failure: a reply without a length ends just that
        // way.
        if (error == QAbstractSocket::RemoteHostClosedError)
            connectionEnded();
        else
            finish(socket_->errorString());
    });
    silence_.start(TransportTimeoutMs());
    const quint16 port = static_cast<quint16>(url.port(secure ? 443 : 80));
    if (secure)
        static_cast<QSslSocket *>(socket_.get())->connectToHostEncrypted(url.host(), port);
    else
        socket_->connectToHost(url.host(), port);
}

void HttpTransfer::Abort() {
    if (running_)
        finish(QStringLiteral("Operation canceled"));
}

void HttpTransfer::readAvailable() {
    if (!running_)
        return;
    silence_.start();
    const QByteArray bytes = socket_->readAll();
    if (bytes.isEmpty())
        return;
    if (!begun_) {
        begun_ = true;
        emit begun();
        // A handler of begun() may have called Abort(); the transfer is then over and the bytes
        // must not finish it anew.
        if (!running_)
            return;
    }
    switch (parser_.Feed(bytes)) {
    case HttpReplyParser::State::Complete: finish({}); break;
    case HttpReplyParser::State::Malformed: finish(QStringLiteral("The reply is not HTTP.")); break;
    default: break;
    }
}

// The service closed (or cut) the connection: a reply that is whole by then is kept, anything
// short of that is reported as the connection closed.
void HttpTransfer::connectionEnded() {
    if (!running_)
        return;
    // Bytes still in the socket are read before judging the reply, and they may complete it, hence
    // the second check.
    readAvailable();
    if (!running_)
        return;
    finish(parser_.Close() == HttpReplyParser::State::Complete ? QString() : ConnectionClosedText());
}

void HttpTransfer::finish(const QString &error) {
    if (!running_)
        return;
    // Cleared first, so calls that come back in from here on are ignored. The socket is aborted
    // but not deleted, as this often runs inside one of its own signals. finished() comes last,
    // when error_ and the state are final.
    running_ = false;
    error_ = error;
    silence_.stop();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
    emit finished();
}

}  // namespace tovan
