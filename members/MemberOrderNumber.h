#pragma once
// The order numbers member operations make before their request: `companyid` + `shopid`, the
// operation's letter, then the local time (card deduction "K", recharge "C") or the bill serial
// typed by the cashier (manual points "S"), and the unique suffix. No two numbers made by this
// program within one second are equal: a suffix already given out in that second is drawn again.
#include <QDateTime>
#include <QString>

#include "request/LinkCodes.h"
#include "session/SessionInfo.h"

namespace tovan {

QString DeductionOrderNumber(const SessionInfo &session, const LinkTables &tables,
                             const QDateTime &now = QDateTime::currentDateTime());
QString RechargeOrderNumber(const SessionInfo &session, const LinkTables &tables,
                            const QDateTime &now = QDateTime::currentDateTime());
QString PointsOrderNumber(const SessionInfo &session, const QString &serial, const LinkTables &tables,
                          const QDateTime &now = QDateTime::currentDateTime());

}  // namespace tovan
