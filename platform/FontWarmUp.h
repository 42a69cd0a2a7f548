#pragma once

#include <thread>

namespace tovan::platform {

// Loads the system's font configuration on a thread of its own while the program connects to
// the display; the first window's text fields need it before that window can appear. Wait()
// (or the end of the object) joins the thread; loading it twice is harmless, as fontconfig
// keeps one configuration and drops a racing second one.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    void Wait();

private:
    std::thread thread_;
};

}  // namespace tovan::platform
