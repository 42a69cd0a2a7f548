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

QNetworkRequest MakeNetworkRequest(const QString &url, Redirects redirects) {
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Accept", kAcceptHeader);
    request.setRawHeader("User-Agent", kUserAgentHeader);
    // One connection per request, closed afterwards.
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    if (redirects == Redirects::Follow) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(kMaxRedirects);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }
    request.setTransferTimeout(TransportTimeoutMs());
    return request;
}

}  // namespace tovan
