#include "Exchange.h"

#include "TextCodec.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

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

ExchangeResult BlockingExchange::Send(const ExchangeRequest &request) {
    ExchangeResult result;
    if (IsOpen()) {
        result.error = QStringLiteral("A request is already under way.");
        return result;
    }
    // A manager per request: one connection per request, and usable from any thread.
    QNetworkAccessManager manager;
    const QNetworkRequest networkRequest = MakeNetworkRequest(request.url, request.redirects);
    QNetworkReply *reply = request.method == ExchangeRequest::Method::Get
                               ? manager.get(networkRequest)
                               : manager.sendCustomRequest(networkRequest, "POST", request.body);
    reply_ = reply;
    aborted_ = false;

    bool begun = false;
    const auto begin = [this, &begun] {
        if (!begun) {
            begun = true;
            emit workBegin();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, begin);
    connect(reply, &QNetworkReply::readyRead, this, begin);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError) {
        result.ok = true;
        result.body = reply->readAll();
    } else {
        result.error = failureText(*reply, aborted_);
    }
    reply->disconnect(this);
    delete reply;
    return result;
}

}  // namespace tovan
