#pragma once

#include "keyboard/KeyboardSystem.h"
#include "platform/InstanceLock.h"

struct _XDisplay;

namespace tovan {

// The keyboard's desktop on X11: XTest key events on the current layout, EWMH for the
// active window (the input focus where no window manager runs), XIM servers as the input
// methods, QSettings for the placement values and a per-user lock for the one instance.
class X11Desktop : public KeyboardSystem {
public:
  // Opens the display named by DISPLAY; throws std::runtime_error when there is none.
  X11Desktop();
  ~X11Desktop() override;
  X11Desktop(const X11Desktop &) = delete;
  X11Desktop &operator=(const X11Desktop &) = delete;

  KeyCode keyForCharacter(char character) override;
  KeyCode keyFor(SpecialKey key) override;
  unsigned scanCodeOf(KeyCode key) override;
  void keyEvent(KeyCode key, unsigned scanCode, bool up) override;
  bool isDown(SpecialKey key) override;
  bool capsLockOn() override;

  bool foregroundUsesInputMethod() override;
  std::string foregroundInputMethodName() override;

  WindowId foregroundWindow() override;
  void setForegroundWindow(WindowId window) override;
  void setFocus(WindowId window) override;
  void switchToWindow(WindowId window) override;
  bool windowExists(WindowId window) override;
  WindowId firstChild(WindowId window) override;
  std::string className(WindowId window) override;
  InputThread threadOf(WindowId window) override;
  void shareInput(InputThread thread, bool share) override;

  PixelSize displaySize() override;
  std::int32_t placementValue(const std::string &name) override;
  bool claimInstance() override;

  // Names the keyboard's window class and tells window managers never to give it the focus.
  void prepareKeyboardWindow(WindowId window);
  bool isEscapeKey(unsigned keycode);

private:
  WindowId topLevelOf(WindowId window);
  bool windowManagerRuns();
  std::string inputMethodServer();
  KeyCode codeOf(unsigned long keysym);

  _XDisplay *display_ = nullptr;
  platform::InstanceLock instance_;
};

}  // namespace tovan
