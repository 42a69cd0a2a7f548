/*
 * Turns timer ticks into display texts and a time-out result; on giving up, both kinds reset
 * themselves first and return an empty text.
 */
#include "cashier/MainProgress.h"

namespace tovan {

void RequestProgress::Reset() {
    running_ = false;
    counter_ = 0;
    timeout_ = kDefaultRequestTimeout;
}

ProgressTick RequestProgress::Tick() {
    if (counter_ > timeout_) {
        Reset();
        return {true, {}};
    }
    // The dots grow from one to six and then start over, with the counter behind them.
    if (counter_ % 6 == 0)
        caption_ = QStringLiteral("正在请求数据.");
    else
        caption_ += QLatin1Char('.');
    ProgressTick tick{false, caption_ + QString::number(counter_)};
    ++counter_;
    return tick;
}

void PaymentProgress::Start(const QString &caption) {
    caption_ = caption;
    running_ = true;
}

void PaymentProgress::Reset() {
    running_ = false;
    ticks_ = 0;
    seconds_ = 0;
}

ProgressTick PaymentProgress::Tick() {
    if (seconds_ > 30) {
        Reset();
        return {true, {}};
    }
    ++ticks_;
    static const char *const dots[] = {"........", "..", "....", "......"};
    const int phase = ticks_ % 4;
    // Seconds rise on ticks 1, 5, 9 and so on; they reach 31 on tick 121, so tick 122 gives up.
    if (phase == 1) ++seconds_;
    return {false, caption_ + QLatin1String(dots[phase])};
}

}  // namespace tovan
