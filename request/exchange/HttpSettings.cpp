#include "request/exchange/HttpSettings.h"

#include <QUrl>

#include <atomic>

namespace tovan {

namespace {
std::atomic<int> transportTimeoutMs{kDefaultTransportTimeoutMs};
}

int TransportTimeoutMs() {
    return transportTimeoutMs.load();
}

void SetTransportTimeoutMs(int milliseconds) {
    transportTimeoutMs.store(milliseconds);
}

QString TimeoutErrorText() {
    return QStringLiteral("Read timed out.");
}

QString ConnectionClosedText() {
    return QStringLiteral("Connection Closed Gracefully.");
}

QString TooManyRedirectsText() {
    return QStringLiteral("Too many redirects (more than %1).").arg(kMaxRedirects);
}

QByteArray RequestHead(const QByteArray &method, const QUrl &url, qsizetype bodySize) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    // GET speaks HTTP/1.1; a POST goes as HTTP/1.0, as the services have always been spoken to.
    const bool post = method == "POST";
    QByteArray head = method + ' ' + target + (post ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n");
    head += "Host: " + url.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toLatin1() + "\r\n";
    head += QByteArray("Accept: ") + kAcceptHeader + "\r\n";
    head += QByteArray("User-Agent: ") + kUserAgentHeader + "\r\n";
    head += QByteArray("Accept-Encoding: ") + kAcceptEncodingHeader + "\r\n";
    // One connection per request, closed once its reply is in.
    head += "Connection: close\r\n";
    if (post || bodySize > 0)
        head += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    return head + "\r\n";
}

}  // namespace tovan
