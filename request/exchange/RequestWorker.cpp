#include "request/exchange/RequestWorker.h"

#include <exception>

namespace tovan {

RequestWorker::RequestWorker(int kind, QObject *parent) : QThread(parent), kind_(kind) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void RequestWorker::ReplyArrived(const QString &) {}

void RequestWorker::run() {
    ExchangeRequest request;
    try {
        request = BuildRequest();
    } catch (const std::exception &error) {
        emit replied(kTransportFailureKind, QString::fromStdString(error.what()));
        return;
    }
    BlockingExchange exchange;
    const ExchangeResult result = exchange.Send(request);
    if (!result.ok) {
        emit replied(kTransportFailureKind, result.error);
        return;
    }
    const QString text = result.Text();
    ReplyArrived(text);
    emit replied(kind_, text);
}

}  // namespace tovan
