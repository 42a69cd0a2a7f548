/*
 * Performs one blocking GET through the exchange and copies out its outcome; an empty address is
 * refused with an error text and nothing is sent.
 */
#include "updater/HttpGet.h"

#include "request/exchange/Exchange.h"

namespace tovan::updater {

GetResult BlockingGet(const QString &url) {
    GetResult result;
    if (url.isEmpty()) {
        result.error = QStringLiteral("invalid address");
        return result;
    }
    const ExchangeResult reply = BlockingExchange().Send(ExchangeRequest::Get(url));
    result.ok = reply.ok;
    result.body = reply.body;
    result.error = reply.error;
    return result;
}

}  // namespace tovan::updater
