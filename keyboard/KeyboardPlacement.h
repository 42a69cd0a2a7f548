#pragma once

#include "keyboard/KeyboardSystem.h"

#include <cstdint>

namespace tovan {

inline constexpr int defaultRightGap = 25;
inline constexpr int defaultBottomGap = 82;

// Top-left corner of the keyboard: the two values are the gaps to the display's right and
// bottom edges, used only when both are nonzero; otherwise the default gaps hold.
PixelPoint keyboardPosition(PixelSize display, PixelSize window, std::int32_t rightGap, std::int32_t bottomGap);

}  // namespace tovan
