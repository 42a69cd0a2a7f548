/*
 * Joins the session's head to a time or serial and hands the result to UniqueInSecond together
 * with the same `now`, so that the digits and the check for repeats refer to one moment.
 */
#include "members/MemberOrderNumber.h"

#include "session/OrderNumbers.h"


namespace tovan {

namespace {

// `hh` without an AM/PM mark counts 24 hours: 14:07:09 on 5 March 2024 gives 20240305140709.
QString TimeDigits(const QDateTime &now) { return now.toString(QStringLiteral("yyyyMMddhhmmss")); }

QString Head(const SessionInfo &session, QChar letter) { return session.companyid + session.shopid + letter; }

}  // namespace

QString DeductionOrderNumber(const SessionInfo &session, const LinkTables &tables, const QDateTime &now) {
    return UniqueInSecond(Head(session, QLatin1Char('K')) + TimeDigits(now), tables, now);
}

QString RechargeOrderNumber(const SessionInfo &session, const LinkTables &tables, const QDateTime &now) {
    return UniqueInSecond(Head(session, QLatin1Char('C')) + TimeDigits(now), tables, now);
}

QString PointsOrderNumber(const SessionInfo &session, const QString &serial, const LinkTables &tables,
                          const QDateTime &now) {
    return UniqueInSecond(Head(session, QLatin1Char('S')) + serial, tables, now);
}

}  // namespace tovan
