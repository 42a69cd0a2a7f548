/*
 * Answers from Qt's reachability backend when one loads and reports a definite state, and
 * otherwise falls back to scanning the network interfaces.
 */
#include "cashier/OnlineCheck.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace tovan {

namespace {

bool interfaceUp() {
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        // Loopback is skipped because it is normally up with an address even without a network,
        // which would make the scan answer true.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (!nic.addressEntries().isEmpty()) return true;
    }
    return false;
}

}  // namespace

bool InternetConnected() {
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        switch (QNetworkInformation::instance()->reachability()) {
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Site:
            return true;
        case QNetworkInformation::Reachability::Disconnected:
        case QNetworkInformation::Reachability::Local:
            return false;
        // An undecided backend leaves the switch and goes on to the interface scan.
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
    }
    return interfaceUp();
}

}  // namespace tovan
