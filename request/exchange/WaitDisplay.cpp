/*
 * Holds the state of two wait displays that an outside timer advances; Start resets the count and
 * Stop leaves it readable.
 */
#include "request/exchange/WaitDisplay.h"

namespace tovan {

void DotsWaitDisplay::Start(const QString &status) {
    status_ = status;
    shown_ = status;
    ticks_ = 0;
    count_ = 0;
    running_ = true;
}

void DotsWaitDisplay::Stop() {
    running_ = false;
    shown_.clear();
}

void DotsWaitDisplay::Tick() {
    ++ticks_;
    // Ticks 1, 2 and 3 show two, four and six dots; the count rises on ticks 1, 4 and 7.
    switch (ticks_ % 3) {
    case 1:
        shown_ = status_ + QStringLiteral("..");
        ++count_;
        break;
    case 2:
        shown_ = status_ + QStringLiteral("....");
        break;
    default:
        shown_ = status_ + QStringLiteral("......");
        break;
    }
}

void CounterWaitDisplay::Start() {
    count_ = 0;
    running_ = true;
}

void CounterWaitDisplay::Stop() {
    running_ = false;
}

}  // namespace tovan
