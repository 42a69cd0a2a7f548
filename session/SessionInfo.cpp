/*
 * Holds the one session record, built on the first call and shared by reference, and derives the
 * level caption and workstation id.
 */
#include "session/SessionInfo.h"

#include "platform/NetworkAddress.h"
#include "request/Signing.h"

namespace tovan {

SessionInfo &Session() {
    static SessionInfo session;
    return session;
}

QString LevelCaption(const QString &level) {
    if (level == QStringLiteral("0"))
        return QStringLiteral("级别:普通用户");
    if (level == QStringLiteral("1"))
        return QStringLiteral("级别:操作员");
    if (level == QStringLiteral("999"))
        return QStringLiteral("级别:超级用户");
    // Other codes, an empty one included, are captioned as administrator.
    return QStringLiteral("用户级别:管理员");
}

QString ComputeWorkstationId() {
    return QString::fromStdString(Md5Hex(platform::FirstAdapterAddressText().trimmed().toStdString()));
}

}  // namespace tovan
