#pragma once

namespace tovan {

// A window runs at most one request at a time: a second attempt while one runs gets the busy
// notice and is turned away; the running request goes on.
class BusyGuard {
public:
    // True when the request may start; otherwise shows the busy notice.
    bool TryBegin();
    void End() { busy_ = false; }
    bool Busy() const { return busy_; }

private:
    bool busy_ = false;
};

}  // namespace tovan
