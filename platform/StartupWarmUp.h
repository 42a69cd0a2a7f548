#pragma once

#include <functional>
#include <thread>

namespace tovan::platform {

// Runs preparations that the first window needs on a thread of its own, while the program
// connects to the display. Wait() (or the end of the object) joins the thread.
class StartupWarmUp {
public:
    explicit StartupWarmUp(std::function<void()> work);
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp &) = delete;
    StartupWarmUp &operator=(const StartupWarmUp &) = delete;

    void Wait();

private:
    std::thread thread_;
};

}  // namespace tovan::platform
