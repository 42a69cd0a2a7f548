/*
 * Turns a second request away with a notice until End clears the flag.
 */
#include "request/exchange/BusyGuard.h"

#include "request/exchange/Notices.h"

namespace tovan {

bool BusyGuard::TryBegin() {
    if (busy_) {
        ShowNotice(BusyNotice());
        return false;
    }
    busy_ = true;
    return true;
}

}  // namespace tovan
