#pragma once

#include <cstdint>
#include <string>

class QSettings;

namespace tovan {

// The keyboard's placement values live machine-wide under Morlak/Velbrin4.0, group
// Navigator (the registry key SOFTWARE\Morlak\Velbrin4.0\Navigator on Windows).
// They are only read, never written.
std::int32_t readPlacementValue(QSettings &settings, const std::string &name);
std::int32_t readPlacementValue(const std::string &name);

}  // namespace tovan
