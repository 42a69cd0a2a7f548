#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace tovan {

// The HTTP client settings shared by every request of the terminal.
inline constexpr const char *kAcceptHeader = "text/html, */*";
inline constexpr const char *kUserAgentHeader = "Mozilla/3.0 (compatible; Indy Library)";
// The terminal never asks for compressed replies.
inline constexpr const char *kAcceptEncodingHeader = "identity";
inline constexpr int kMaxRedirects = 15;

enum class Redirects { Follow, Keep };   // the member exchange keeps a redirect reply as its answer

// No request may hang forever: the connection attempt and every silence in the transfer are bounded.
inline constexpr int kDefaultTransportTimeoutMs = 30000;
int TransportTimeoutMs();
void SetTransportTimeoutMs(int milliseconds);

// The error texts of a transport time-out, of a connection the service closed or cut before its
// reply was whole, and of a redirect chain longer than kMaxRedirects.
QString TimeoutErrorText();
QString ConnectionClosedText();
QString TooManyRedirectsText();

// The request line and header fields of a request to the address, the blank line included; a
// body of bodySize bytes follows them as it is, without a content type.
QByteArray RequestHead(const QByteArray &method, const QUrl &url, qsizetype bodySize);

}  // namespace tovan
