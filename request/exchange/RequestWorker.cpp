/*
 * Performs one request on its own thread; run() ends by emitting replied with the reply, or with
 * the error text when building or sending failed.
 */
#include "request/exchange/RequestWorker.h"

#include <exception>

namespace tovan {

RequestWorker::RequestWorker(int kind, Builder build, QObject *parent)
    : QThread(parent), kind_(kind), build_(std::move(build)) {
    // Deletion follows the end of the thread, so the object must come from new.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void RequestWorker::run() {
    ExchangeRequest request;
    try {
        request = build_();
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
    emit replied(kind_, result.Text());
}

}  // namespace tovan
