/*
 * Turns the first usable hardware address into text, passing over loopback adapters.
 */
#include "platform/NetworkAddress.h"

#include <QNetworkInterface>

namespace tovan::platform {

QString FirstAdapterAddressText() {
    for (const QNetworkInterface &adapter : QNetworkInterface::allInterfaces()) {
        if (adapter.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString address = adapter.hardwareAddress().trimmed();
        // Six hex pairs and five colons make 17 characters; an adapter without an address gives
        // empty text and is skipped here.
        if (address.size() != 17 || address == QStringLiteral("00:00:00:00:00:00"))
            continue;
        return address.toUpper().replace(u':', u'_');
    }
    return QStringLiteral("mac not found");
}

}  // namespace tovan::platform
