#include "HttpSettings.h"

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

QString TooManyRedirectsText() {
    return QStringLiteral("Too many redirects (more than %1).").arg(kMaxRedirects);
}

QNetworkRequest MakeNetworkRequest(const QUrl &url) {
    QNetworkRequest request{url};
    request.setRawHeader("Accept", kAcceptHeader);
    request.setRawHeader("User-Agent", kUserAgentHeader);
    request.setRawHeader("Accept-Encoding", kAcceptEncodingHeader);
    // One connection per request, closed once its reply is in.
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed by the exchange itself: Qt's own limit lets more hops through than it is given.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(TransportTimeoutMs());
    return request;
}

}  // namespace tovan
