#pragma once
#include <QByteArray>
#include <QString>

namespace tovan::updater {

struct GetResult {
    bool ok = false;
    QByteArray body;
    QString error;
};

// A blocking GET through the terminal's exchange on the calling thread: a local event loop runs
// until the reply is in, so windows keep painting. Redirects are followed; an HTTP error status,
// and every transport failure, counts as a failure; the exchange's limits keep it from hanging.
GetResult BlockingGet(const QString &url);

}  // namespace tovan::updater
