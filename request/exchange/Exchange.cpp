#include "request/exchange/Exchange.h"

#include "request/exchange/HttpTransfer.h"
#include "request/exchange/Notices.h"
#include "request/TextCodec.h"

#include <QEventLoop>

#include <utility>

namespace tovan {

namespace {

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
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
    return !transfer_.isNull() && transfer_->IsRunning();
}

void BlockingExchange::Abort() {
    if (IsOpen())
        transfer_->Abort();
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
    bool begun = false;
    QUrl url(request.url);
    QByteArray method = request.method == ExchangeRequest::Method::Get ? QByteArray("GET") : QByteArray("POST");
    QByteArray body = request.body;
    for (int redirects = 0;; ++redirects) {
        HttpTransfer transfer;
        transfer_ = &transfer;
        connect(&transfer, &HttpTransfer::begun, this, [this, &begun] {
            if (!std::exchange(begun, true))
                emit workBegin();
        });
        QEventLoop loop;
        connect(&transfer, &HttpTransfer::finished, &loop, &QEventLoop::quit);
        transfer.Start(url, method, body);
        if (transfer.IsRunning())
            loop.exec();
        transfer_.clear();

        if (!transfer.Error().isEmpty()) {
            result.error = transfer.Error();
            return result;
        }
        const HttpReplyParser &reply = transfer.Reply();
        result.status = reply.Status();
        const QByteArray location = reply.Header("Location");
        if (request.redirects == Redirects::Keep || !isRedirect(result.status) || location.isEmpty()) {
            // As the services' own client did: an error status is a failure named by its status line.
            if (result.status >= 400) {
                result.error = QString::fromLatin1(reply.StatusLine());
                return result;
            }
            result.ok = true;
            result.body = reply.Body();
            return result;
        }
        if (redirects == kMaxRedirects) {
            result.error = TooManyRedirectsText();
            return result;
        }
        const QUrl next = url.resolved(QUrl::fromEncoded(location));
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
