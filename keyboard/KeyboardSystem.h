#pragma once

#include <cstdint>
#include <string>

namespace tovan {

// A key as the desktop knows it (a key code of the current layout); 0 means no key.
using KeyCode = std::uint32_t;
// A window of any program; 0 means none.
using WindowId = std::uint64_t;
// The owner of a window's input state; 0 means none.
using InputThread = std::uint64_t;

enum class SpecialKey { Tab, CapsLock, Shift, Control, Backspace, Enter, Space };

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize &) const = default;
};

struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint &) const = default;
};

// What the keyboard needs from the desktop it types into. The keyboard's logic speaks
// only to this, so it runs the same against the X11 layer and against a test desktop.
class KeyboardSystem {
public:
  virtual ~KeyboardSystem() = default;

  // Key events. keyForCharacter gives the key that produces the character on the
  // current layout, ignoring the shift state that character would need.
  virtual KeyCode keyForCharacter(char character) = 0;
  virtual KeyCode keyFor(SpecialKey key) = 0;
  virtual unsigned scanCodeOf(KeyCode key) = 0;
  virtual void keyEvent(KeyCode key, unsigned scanCode, bool up) = 0;
  // Whether Shift or Control is down right now (physically or by an earlier event).
  virtual bool isDown(SpecialKey key) = 0;
  virtual bool capsLockOn() = 0;

  // Input methods of the foreground window.
  virtual bool foregroundUsesInputMethod() = 0;
  virtual std::string foregroundInputMethodName() = 0;

  // Windows and focus. firstChild and className may throw std::exception.
  virtual WindowId foregroundWindow() = 0;
  virtual void setForegroundWindow(WindowId window) = 0;
  virtual void setFocus(WindowId window) = 0;
  virtual void switchToWindow(WindowId window) = 0;
  virtual bool windowExists(WindowId window) = 0;
  virtual WindowId firstChild(WindowId window) = 0;
  virtual std::string className(WindowId window) = 0;
  virtual InputThread threadOf(WindowId window) = 0;
  virtual void shareInput(InputThread thread, bool share) = 0;

  // Pixel size of the current display mode.
  virtual PixelSize displaySize() = 0;

  // A placement value; missing or unreadable values read as 0.
  virtual std::int32_t placementValue(const std::string &name) = 0;

  // Claims the one keyboard of this user; false when another keyboard runs.
  virtual bool claimInstance() = 0;
};

enum class KeyboardTimer { InputMethodLabel = 1, HandBack = 4 };

// What the logic asks of its own window.
class KeyboardWindowControl {
public:
  virtual ~KeyboardWindowControl() = default;
  virtual WindowId windowId() const = 0;
  virtual PixelSize windowSize() const = 0;
  virtual void makeTopmost() = 0;
  virtual void moveWindow(PixelPoint topLeft) = 0;
  virtual void startKeyboardTimer(KeyboardTimer timer, int milliseconds) = 0;
  virtual void stopKeyboardTimer(KeyboardTimer timer) = 0;
  virtual void showMessage(const std::string &text) = 0;
};

}  // namespace tovan
