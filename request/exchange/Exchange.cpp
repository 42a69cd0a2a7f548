#include "Exchange.h"

#include "Notices.h"
#include "TextCodec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QThread>

#include <memory>

namespace tovan {

namespace {

QString failureText(const QNetworkReply &reply, bool abortedByUs) {
    switch (reply.error()) {
    case QNetworkReply::OperationCanceledError:
        // The transfer time-out cancels the reply the same way an abort does.
        return abortedByUs ? reply.errorString() : TimeoutErrorText();
    case QNetworkReply::RemoteHostClosedError:
        // The payment windows tell a connection cut off by the service by this text.
        return QStringLiteral("Connection Closed Gracefully.");
    default:
        return reply.errorString();
    }
}

// The terminal talks to its services directly: no proxy, and so no proxy lookup per request.
QNetworkAccessManager *newManager(QObject *parent) {
    auto *manager = new QNetworkAccessManager(parent);
    manager->setProxy(QNetworkProxy::NoProxy);
    return manager;
}

// Requests of the program's main thread share one manager: its network thread starts once, so a
// payment does not wait for it.
QNetworkAccessManager &mainThreadManager() {
    static QPointer<QNetworkAccessManager> shared;
    if (!shared)
        shared = newManager(QCoreApplication::instance());
    return *shared;
}

}  // namespace

QString ExchangeResult::Text() const {
    return QString::fromStdString(ReplyBytesToUtf8(std::string_view(body.constData(), body.size())));
}

BlockingExchange::BlockingExchange(QObject *parent) : QObject(parent) {}

BlockingExchange::~BlockingExchange() {
    Abort();
}

bool BlockingExchange::IsOpen() const {
    return !reply_.isNull() && !reply_->isFinished();
}

void BlockingExchange::Abort() {
    if (IsOpen()) {
        aborted_ = true;
        reply_->abort();
    }
}

ExchangeResult BlockingExchange::SendAndReport(const ExchangeRequest &request) {
    ExchangeResult result = Send(request);
    if (!result.ok)
        ShowNotice(BlockingFailureNotice(result.error));
    return result;
}

ExchangeResult BlockingExchange::Send(const ExchangeRequest &request) {
    ExchangeResult result;
    if (IsOpen()) {
        result.error = QStringLiteral("A request is already under way.");
        return result;
    }
    // A worker thread runs one request and ends, so it keeps a manager of its own for that request.
    const bool onMainThread = QCoreApplication::instance() && QThread::currentThread() == qApp->thread();
    std::unique_ptr<QNetworkAccessManager> own(onMainThread ? nullptr : newManager(nullptr));
    QNetworkAccessManager &manager = own ? *own : mainThreadManager();
    aborted_ = false;
    bool begun = false;
    const auto begin = [this, &begun] {
        if (!begun) {
            begun = true;
            emit workBegin();
        }
    };

    QUrl url(request.url);
    QByteArray method = request.method == ExchangeRequest::Method::Get ? QByteArray("GET") : QByteArray("POST");
    QByteArray body = request.body;
    for (int redirects = 0;; ++redirects) {
        const QNetworkRequest networkRequest = MakeNetworkRequest(url);
        std::unique_ptr<QNetworkReply> reply(method == "GET" ? manager.get(networkRequest)
                                                             : manager.sendCustomRequest(networkRequest, method, body));
        reply_ = reply.get();
        connect(reply.get(), &QNetworkReply::metaDataChanged, this, begin);
        connect(reply.get(), &QNetworkReply::readyRead, this, begin);
        QEventLoop loop;
        connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        reply->disconnect(this);

        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError) {
            result.error = failureText(*reply, aborted_);
            return result;
        }
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (request.redirects == Redirects::Keep || target.isEmpty()) {
            result.ok = true;
            result.body = reply->readAll();
            return result;
        }
        if (redirects == kMaxRedirects) {
            result.error = TooManyRedirectsText();
            return result;
        }
        const QUrl next = url.resolved(target);
        if (url.scheme() == QStringLiteral("https") && next.scheme() != QStringLiteral("https")) {
            result.error = QStringLiteral("Insecure redirect to %1.").arg(next.toString());
            return result;
        }
        // As browsers do: 307 and 308 repeat the request as it was, the others fetch the new address.
        if (result.status != 307 && result.status != 308) {
            method = "GET";
            body.clear();
        }
        url = next;
    }
}

}  // namespace tovan
