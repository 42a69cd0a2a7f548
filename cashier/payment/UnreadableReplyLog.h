#pragma once
// Unreadable payment replies are kept as one-line files named by the local time
// ("YYYYMMDDhhmmss.log") in the program folder. A second reply in the same second is added
// to the same file instead of replacing the first.
#include <QDateTime>
#include <QString>

namespace tovan {

// The file written, or empty when it could not be written.
QString SaveUnreadableReply(const QString &folder, const QString &reply,
                            const QDateTime &now = QDateTime::currentDateTime());

}  // namespace tovan
