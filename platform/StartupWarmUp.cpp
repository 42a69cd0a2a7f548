#include "StartupWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace tovan::platform {

StartupWarmUp::StartupWarmUp(std::function<void()> work) : thread_(std::move(work)) {}

StartupWarmUp::~StartupWarmUp() {
    Wait();
}

void StartupWarmUp::Wait() {
    if (thread_.joinable())
        thread_.join();
}

void LoadFontConfiguration() {
    FcInit();
}

}  // namespace tovan::platform
