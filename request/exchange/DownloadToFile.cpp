#include "request/exchange/DownloadToFile.h"

#include "request/exchange/Exchange.h"
#include "request/exchange/Notices.h"

#include <QSaveFile>

namespace tovan {

bool DownloadToFile(const QString &url, const QString &path) {
    // The bytes go into a file beside the old one, which takes its place only once the reply is whole.
    QSaveFile file(path);
    QString error;
    if (file.open(QIODevice::WriteOnly)) {
        ExchangeRequest request = ExchangeRequest::Get(url);
        request.sink.write = [&file](QByteArrayView bytes) {
            return file.write(bytes.data(), bytes.size()) == bytes.size();
        };
        const ExchangeResult result = BlockingExchange().Send(request);
        if (result.ok && file.commit())
            return true;
        error = result.ok || file.error() != QFileDevice::NoError ? file.errorString() : result.error;
        file.cancelWriting();
    } else {
        error = file.errorString();
    }
    ShowNotice(DownloadFailureNotice(error));
    return false;
}

}  // namespace tovan
