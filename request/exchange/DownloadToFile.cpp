/*
 * Streams a reply body into a QSaveFile while keeping its first bytes for the signature check,
 * then commits the file or discards it. The download counts only when the exchange, the signature
 * and the commit succeed, tested in that order. The other paths meet at one notice and return
 * false.
 */
#include "request/exchange/DownloadToFile.h"

#include "request/exchange/Exchange.h"
#include "request/exchange/Notices.h"

#include <QSaveFile>

namespace tovan {

namespace {

constexpr qsizetype kSignatureWithin = 1024;

}  // namespace

QString WrongContentText() { return QStringLiteral("下载的文件内容有误"); }

bool DownloadToFile(const QString &url, const QString &path, QByteArrayView signature) {
    // The bytes go into a file beside the old one, which takes its place only once the reply is whole.
    QSaveFile file(path);
    QString error;
    if (file.open(QIODevice::WriteOnly)) {
        QByteArray head;
        ExchangeRequest request = ExchangeRequest::Get(url);
        request.sink.write = [&file, &head](QByteArrayView bytes) {
            // At most 1024 bytes are kept across blocks: with 1000 held and 500 arriving, only 24
            // are added.
            if (head.size() < kSignatureWithin) head += bytes.first(std::min(bytes.size(), kSignatureWithin - head.size()));
            return file.write(bytes.data(), bytes.size()) == bytes.size();
        };
        const ExchangeResult result = BlockingExchange().Send(request);
        const bool recognised = signature.isEmpty() || head.contains(signature);
        if (result.ok && recognised && file.commit())
            return true;
        // A short write makes the sink return false and so fails the request; the file's own error
        // then names the cause better.
        if (!result.ok)
            error = file.error() != QFileDevice::NoError ? file.errorString() : result.error;
        else
            error = recognised ? file.errorString() : WrongContentText();
        file.cancelWriting();
    } else {
        error = file.errorString();
    }
    ShowNotice(DownloadFailureNotice(error));
    return false;
}

}  // namespace tovan
