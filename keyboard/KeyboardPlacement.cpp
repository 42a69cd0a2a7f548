#include "keyboard/KeyboardPlacement.h"

#include <algorithm>
#include <limits>

namespace tovan {

namespace {

// Gaps may be any 32-bit value; the sum is taken wide and clamped so an extreme setting
// puts the window far off-screen instead of overflowing.
int edge(int displayLength, int windowLength, std::int32_t gap) {
  const std::int64_t position = std::int64_t{displayLength} - windowLength - gap;
  return static_cast<int>(std::clamp<std::int64_t>(position, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

PixelPoint keyboardPosition(PixelSize display, PixelSize window, std::int32_t rightGap, std::int32_t bottomGap) {
  const bool configured = rightGap != 0 && bottomGap != 0;
  return {edge(display.width, window.width, configured ? rightGap : defaultRightGap),
          edge(display.height, window.height, configured ? bottomGap : defaultBottomGap)};
}

}  // namespace tovan
