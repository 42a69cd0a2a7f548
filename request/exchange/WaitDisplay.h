#pragma once

#include <QString>

namespace tovan {

// The dots form of the wait display: the window's timer (300 ms, 280 ms on the main window) calls
// Tick(); the status label shows Status() and a second label Count(), which goes up every third tick.
class DotsWaitDisplay {
public:
    void Start(const QString &status);
    void Stop();
    bool Running() const { return running_; }

    void Tick();
    const QString &Status() const { return shown_; }
    int Count() const { return count_; }

private:
    QString status_;
    QString shown_;
    int ticks_ = 0;
    int count_ = 0;
    bool running_ = false;
};

// The counter form: a 500 ms timer adds one at every tick.
class CounterWaitDisplay {
public:
    void Start();
    void Stop();
    bool Running() const { return running_; }

    void Tick() { ++count_; }
    int Count() const { return count_; }

private:
    int count_ = 0;
    bool running_ = false;
};

}  // namespace tovan
