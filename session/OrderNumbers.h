#pragma once
// The order numbers this terminal makes (payments, member operations) end in the unique suffix.
// No two numbers made by this program within one second are equal: a number already given out in
// that second is drawn again.
#include <QDateTime>
#include <QString>

#include "request/LinkCodes.h"

namespace tovan {

// `head` followed by a unique suffix, never one handed out before in the second of `now`.
QString UniqueInSecond(const QString &head, const LinkTables &tables, const QDateTime &now);

}  // namespace tovan
