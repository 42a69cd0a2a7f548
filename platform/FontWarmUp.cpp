/*
 * Starts fontconfig's initialisation on a thread in the constructor and joins it at most once.
 */
#include "FontWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace tovan::platform {

FontWarmUp::FontWarmUp() : thread_([] { FcInit(); }) {}

FontWarmUp::~FontWarmUp() {
    Wait();
}

void FontWarmUp::Wait() {
    if (thread_.joinable())
        thread_.join();
}

}  // namespace tovan::platform
