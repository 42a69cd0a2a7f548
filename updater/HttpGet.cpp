#include "updater/HttpGet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <memory>

namespace tovan::updater {

QNetworkRequest UpdateRequest(const QString &url) {
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTransportTimeoutMs);
    return request;
}

GetResult BlockingGet(const QString &url) {
    GetResult result;
    const QUrl target(url);
    if (url.isEmpty() || !target.isValid()) {
        result.error = QStringLiteral("invalid address");
        return result;
    }
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(UpdateRequest(url)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
        return result;
    }
    result.ok = true;
    result.body = reply->readAll();
    return result;
}

}  // namespace tovan::updater
