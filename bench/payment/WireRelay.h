#pragma once
// A loopback TCP relay in front of a service: it passes bytes both ways unchanged and notes
// when a request's first byte came in and when the reply's latest bytes went back out, so a
// client's own time before and after the exchange can be told apart from the exchange itself.
#include <atomic>
#include <chrono>
#include <thread>

namespace tovan::bench {

using Clock = std::chrono::steady_clock;

class WireRelay {
public:
    explicit WireRelay(int targetPort);   // listens on a free loopback port
    ~WireRelay();
    WireRelay(const WireRelay &) = delete;
    WireRelay &operator=(const WireRelay &) = delete;

    int Port() const { return port_; }
    // Forgets the noted times; the next client byte is the next request's first.
    void Reset();
    Clock::time_point RequestArrived() const { return point(requestArrived_); }
    Clock::time_point ReplySent() const { return point(replySent_); }

private:
    static Clock::time_point point(const std::atomic<Clock::rep> &ticks) {
        return Clock::time_point(Clock::duration(ticks.load()));
    }
    void serve();

    int targetPort_;
    int listener_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    std::atomic<Clock::rep> requestArrived_{0};
    std::atomic<Clock::rep> replySent_{0};
    std::thread thread_;
};

}  // namespace tovan::bench
