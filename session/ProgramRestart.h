#pragma once

namespace tovan {

// After the settings were saved: says so for a second, starts the program anew and ends this run,
// so every part reads the new settings from the start.
void RestartAfterSaving();

}  // namespace tovan
