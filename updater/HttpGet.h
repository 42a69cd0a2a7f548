#pragma once
#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

class QNetworkAccessManager;

namespace tovan::updater {

// A request that neither connects nor receives anything for this long fails, so no
// check or download can hang forever.
constexpr int kTransportTimeoutMs = 30000;

// A GET that follows redirects and fails after kTransportTimeoutMs of silence.
QNetworkRequest UpdateRequest(const QString &url);

struct GetResult {
    bool ok = false;
    QByteArray body;
    QString error;
};

// A blocking GET on the calling thread: a local event loop runs until the reply has
// finished, so windows keep painting. An HTTP error status counts as a failure.
GetResult BlockingGet(const QString &url);

}  // namespace tovan::updater
