#include "DownloadToFile.h"

#include "Exchange.h"
#include "Notices.h"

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
