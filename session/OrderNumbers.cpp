#include "session/OrderNumbers.h"

#include <QSet>

#include <mutex>

namespace tovan {

QString UniqueInSecond(const QString &head, const LinkTables &tables, const QDateTime &now) {
    static std::mutex mutex;
    static QString second;
    static QSet<QString> given;
    const QString time = now.toString(QStringLiteral("yyyyMMddhhmmss"));
    const std::lock_guard lock(mutex);
    if (time != second) {
        second = time;
        given.clear();
    }
    QString number;
    // The suffix space is large, so a few draws suffice; the bound only keeps a broken random
    // source from looping.
    for (int attempt = 0; attempt < 64; ++attempt) {
        number = head + QString::fromStdString(UniqueSuffix(tables));
        if (!given.contains(number)) break;
    }
    given.insert(number);
    return number;
}

}  // namespace tovan
