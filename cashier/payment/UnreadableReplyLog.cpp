/*
 * Appends the reply as one line to a log named after the given second and returns its path, or an
 * empty text on failure.
 */
#include "cashier/payment/UnreadableReplyLog.h"

#include <QDir>
#include <QFile>

namespace tovan {

QString SaveUnreadableReply(const QString &folder, const QString &reply, const QDateTime &now) {
    const QString path = QDir(folder).filePath(now.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return {};
    QString line = reply;
    // Keeps one reply on one line; a CR LF pair turns into two spaces.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = line.toUtf8() + "\n";
    return file.write(bytes) == bytes.size() ? path : QString();
}

}  // namespace tovan
