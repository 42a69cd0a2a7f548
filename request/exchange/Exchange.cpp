/*
 * Turns the signal-driven CurlTransfer into a blocking call: Send() runs one transfer per address
 * in a local event loop and follows redirects until a final reply or a failure. While the loop
 * runs, transfer_ points to the current transfer, which is how IsOpen() and Abort() reach it from
 * handlers called meanwhile.
 */
#include "request/exchange/Exchange.h"

#include "request/exchange/CurlTransfer.h"
#include "request/TextCodec.h"

#include <QDeadlineTimer>
#include <QEventLoop>

#include <utility>

namespace tovan {

namespace {

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHttps(const QByteArray &url) {
    return url.left(8).compare("https://", Qt::CaseInsensitive) == 0;
}

// The address as it goes on the wire: its bytes as given, except those that can't stand on a
// request line at all (controls, space, non-ASCII), which are percent-encoded.
QByteArray WireUrl(const QByteArray &url) {
    QByteArray wire;
    for (const char c : url) {
        // A space becomes %20 and a line feed, one hex digit, is padded to %0A. A '%' passes
        // through, so existing escapes aren't encoded twice.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F)
            wire += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        else
            wire += c;
    }
    return wire;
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

ExchangeResult BlockingExchange::Send(const ExchangeRequest &request) {
    ExchangeResult result;
    // The local loop below goes on delivering events, and one of them may call Send() again on
    // this object.
    if (IsOpen()) {
        result.error = QStringLiteral("A request is already under way.");
        return result;
    }
    bool begun = false;
    CurlTransfer::Hop hop;
    hop.url = WireUrl(request.url.toUtf8());
    hop.post = request.method == ExchangeRequest::Method::Post;
    hop.body = request.body;
    hop.limits = request.limits;
    // One deadline spans all hops: of 180000 ms, a first hop of 50000 leaves 130000 for the next.
    // Negative limits become 0, as QDeadlineTimer takes -1 for no deadline.
    hop.deadline = QDeadlineTimer(std::max(0, request.limits.deadlineMs), Qt::PreciseTimer);
    hop.sink = request.sink.IsSet() ? &request.sink : nullptr;
    for (int redirects = 0;; ++redirects) {
        CurlTransfer transfer;
        transfer_ = &transfer;
        // The flag lives outside the loop, so workBegin() comes once per Send(), at the first
        // reply, even if that is a redirect.
        connect(&transfer, &CurlTransfer::begun, this, [this, &begun] {
            if (!std::exchange(begun, true))
                emit workBegin();
        });
        QEventLoop loop;
        connect(&transfer, &CurlTransfer::finished, &loop, &QEventLoop::quit);
        transfer.Start(hop);
        // Start() may already have finished; quit() does nothing to a loop not yet running, so
        // exec() would then wait with nothing left to end it.
        if (transfer.IsRunning())
            loop.exec();
        transfer_.clear();

        result.status = transfer.Status();
        if (!transfer.Error().isEmpty()) {
            result.error = transfer.Error();
            return result;
        }
        const QByteArray next = transfer.RedirectUrl();
        // A redirect status without a usable address counts as the final reply, and so does a
        // redirect under Keep: a 302 then ends as ok with its body.
        if (request.redirects == Redirects::Keep || !isRedirect(result.status) || next.isEmpty()) {
            // As the services' own client did: an error status is a failure named by its status line.
            if (result.status >= 400) {
                result.error = QString::fromLatin1(transfer.StatusLine());
                return result;
            }
            result.ok = true;
            result.body = transfer.Body();
            return result;
        }
        // Counted from 0, so 15 redirects are followed, in up to 16 transfers, and the next one
        // fails.
        if (redirects == kMaxRedirects) {
            result.error = TooManyRedirectsText();
            return result;
        }
        // Only the step from https down to http is refused; http to https is followed.
        if (isHttps(hop.url) && !isHttps(next)) {
            result.error = QStringLiteral("Insecure redirect to %1.").arg(QString::fromUtf8(next));
            return result;
        }
        // As browsers do: 307 and 308 repeat the request as it was, the others fetch the new address.
        if (result.status != 307 && result.status != 308) {
            hop.post = false;
            hop.body.clear();
        }
        hop.url = WireUrl(next);
    }
}

}  // namespace tovan
