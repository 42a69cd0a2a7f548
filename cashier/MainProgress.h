#pragma once
// The main window's two progress displays. Both also bound the wait for a reply: the request
// progress gives up after its time-out in one-second ticks, the payment progress after 30
// counted seconds. Ticks come from the window's timers; tests call them directly.
#include <QString>

namespace tovan {

inline const QString kRequestTimedOut = QStringLiteral("数据请求超时，请重新尝试！");
inline const QString kPaymentTimedOut = QStringLiteral("数据请求应答超时，请查询是否扣款成功！");
inline constexpr int kDefaultRequestTimeout = 120;
// The payment progress ticks every 280 ms and gives up on its 122nd tick.
inline constexpr int kPaymentTickMs = 280;
inline constexpr int kPaymentTimeoutMs = 122 * kPaymentTickMs;

struct ProgressTick {
    bool timedOut = false;
    QString text;            // what the display shows after this tick
};

// Timer `Timget`, 1000 ms, shown on `TransPanel1`.
class RequestProgress {
public:
    void Start() { running_ = true; }
    bool Running() const { return running_; }
    void SetTimeout(int ticks) { timeout_ = ticks; }
    int Timeout() const { return timeout_; }
    void Reset();
    ProgressTick Tick();

private:
    bool running_ = false;
    int counter_ = 0;
    int timeout_ = kDefaultRequestTimeout;
    QString caption_;
};

// Timer `timecnt`, 280 ms, shown in `Label1` (caption and dots) and `Lab_CNT` (seconds).
class PaymentProgress {
public:
    void Start(const QString &caption);
    bool Running() const { return running_; }
    int Ticks() const { return ticks_; }
    int Seconds() const { return seconds_; }
    void Reset();
    ProgressTick Tick();

private:
    bool running_ = false;
    int ticks_ = 0;
    int seconds_ = 0;
    QString caption_;
};

}  // namespace tovan
