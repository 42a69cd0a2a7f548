#include "request/exchange/DownloadToFile.h"

#include "request/exchange/Exchange.h"
#include "request/exchange/Notices.h"

#include <QSaveFile>

namespace tovan {

bool DownloadToFile(const QString &url, const QString &path) {
    BlockingExchange exchange;
    const ExchangeResult result = exchange.Send(ExchangeRequest::Get(url));
    QString error = result.error;
    if (result.ok) {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(result.body) == result.body.size() && file.commit())
            return true;
        error = file.errorString();
    }
    ShowNotice(DownloadFailureNotice(error));
    return false;
}

}  // namespace tovan
