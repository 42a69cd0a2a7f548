/*
 * Runs one given function on a thread of its own.
 */
#include "StartupWarmUp.h"

namespace tovan::platform {

// An exception that escapes work would terminate the process.
StartupWarmUp::StartupWarmUp(std::function<void()> work) : thread_(std::move(work)) {}

StartupWarmUp::~StartupWarmUp() {
    Wait();
}

void StartupWarmUp::Wait() {
    if (thread_.joinable())
        thread_.join();
}

}  // namespace tovan::platform
