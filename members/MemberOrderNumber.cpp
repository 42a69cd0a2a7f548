#include "members/MemberOrderNumber.h"

#include <QSet>

#include <mutex>

namespace tovan {

namespace {

QString TimeDigits(const QDateTime &now) { return now.toString(QStringLiteral("yyyyMMddhhmmss")); }

QString UniqueNumber(const QString &head, const LinkTables &tables, const QDateTime &now) {
    static std::mutex mutex;
    static QString second;
    static QSet<QString> given;
    const QString time = TimeDigits(now);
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

QString Head(const SessionInfo &session, QChar letter) { return session.companyid + session.shopid + letter; }

}  // namespace

QString DeductionOrderNumber(const SessionInfo &session, const LinkTables &tables, const QDateTime &now) {
    return UniqueNumber(Head(session, QLatin1Char('K')) + TimeDigits(now), tables, now);
}

QString RechargeOrderNumber(const SessionInfo &session, const LinkTables &tables, const QDateTime &now) {
    return UniqueNumber(Head(session, QLatin1Char('C')) + TimeDigits(now), tables, now);
}

QString PointsOrderNumber(const SessionInfo &session, const QString &serial, const LinkTables &tables,
                          const QDateTime &now) {
    return UniqueNumber(Head(session, QLatin1Char('S')) + serial, tables, now);
}

}  // namespace tovan
