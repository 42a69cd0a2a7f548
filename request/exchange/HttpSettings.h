#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tovan {

// The HTTP client settings shared by every request of the terminal.
inline constexpr const char *kAcceptHeader = "text/html, */*";
inline constexpr const char *kUserAgentHeader = "Mozilla/3.0 (compatible; Indy Library)";
// The terminal never asks for compressed replies.
inline constexpr const char *kAcceptEncodingHeader = "identity";
inline constexpr int kMaxRedirects = 15;

enum class Redirects { Follow, Keep };   // the member exchange keeps a redirect reply as its answer

// No request may hang forever. Each limit is longer than the time-out of any window that has one
// (the payment's ~34 s, the list request's 122 s), so the window's own message always wins.
inline constexpr int kDefaultTransportTimeoutMs = 40000;   // connecting, and every silence in the transfer
inline constexpr int kDefaultDeadlineMs = 180000;          // the whole request, redirects included
inline constexpr qint64 kDefaultMaxBodyBytes = qint64(64) << 20;

// The silence limit of requests that don't name their own (kDefaultTransportTimeoutMs unless set).
int TransportTimeoutMs();
void SetTransportTimeoutMs(int milliseconds);

// The limits of one request; a caller may raise them (a package download) or lower them.
struct TransportLimits {
    int connectMs = kDefaultTransportTimeoutMs;   // until the connection stands (TLS handshake included)
    int silenceMs = 0;                            // longest time without a byte either way; 0: TransportTimeoutMs()
    int deadlineMs = kDefaultDeadlineMs;          // until the whole reply is in
    qint64 maxBodyBytes = kDefaultMaxBodyBytes;   // a longer reply body is refused

    int SilenceMs() const { return silenceMs > 0 ? silenceMs : TransportTimeoutMs(); }
    // Raises every limit past a window's own time-out of `windowMs`, so that the window's
    // message is the one the cashier sees.
    void Outlast(int windowMs);
};

// Certificates and host names are always verified, against the system store and, when set, the
// certificates of one extra CA bundle (PEM), deploy.ini's [service] ca_file. Set once at start;
// an empty path trusts the system store alone. Returns the problem when the file can't be used
// (the setting is then left as it was).
std::optional<QString> SetExtraCaFile(const QString &path);
QString ExtraCaFile();

// The error texts of a silence, of a connection the service closed or cut before its reply was
// whole, of a redirect chain longer than kMaxRedirects, of a connection that did not stand in
// time, and of a reply that was not whole by its deadline.
QString TimeoutErrorText();
QString ConnectionClosedText();
QString TooManyRedirectsText();
QString ConnectTimeoutText();
QString DeadlineErrorText(int deadlineMs);
QString BodyTooLargeText(qint64 maxBodyBytes);
QString CanceledText();

}  // namespace tovan
