/*
 * Holds the process-wide silence limit, the wording of transport errors, and the rule that
 * stretches a request's limits past a window's time-out.
 */
#include "request/exchange/HttpSettings.h"

#include <algorithm>

#include <QLocale>

#include <atomic>

namespace tovan {

namespace {
// Atomic, so it can be set on one thread while requests on others read it.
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

QString ConnectTimeoutText() {
    return QStringLiteral("Connect timed out.");
}

QString DeadlineErrorText(int deadlineMs) {
    // The C locale keeps the decimal point whatever the system's language: 1500 ms reads "1.5 s".
    return QStringLiteral("The reply was not whole within %1 s.").arg(QLocale::c().toString(deadlineMs / 1000.0, 'g', 4));
}

QString BodyTooLargeText(qint64 maxBodyBytes) {
    return QStringLiteral("The reply is larger than %1 bytes.").arg(maxBodyBytes);
}

QString CanceledText() {
    return QStringLiteral("Operation canceled");
}

void TransportLimits::Outlast(int windowMs) {
    // Enough for the window's last tick to come first.
    constexpr int kMarginMs = 10000;
    // For a window of 122000 ms this is 132000: a connect limit of 40000 rises to it, while a
    // deadline of 180000 stays.
    const int past = windowMs + kMarginMs;
    connectMs = std::max(connectMs, past);
    // Reads SilenceMs() rather than the field, whose 0 stands for the shared limit; the result is
    // then fixed for this request.
    silenceMs = std::max(SilenceMs(), past);
    deadlineMs = std::max(deadlineMs, past);
}

}  // namespace tovan
