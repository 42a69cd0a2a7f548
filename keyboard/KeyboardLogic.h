#pragma once

#include "keyboard/KeyTable.h"
#include "keyboard/KeyboardSystem.h"

#include <string>

namespace tovan {

// One key to send: a character, or (when the character is 0) one of the codes below.
struct KeyDescriptor {
  char character = 0;
  unsigned char code = 0;
};

namespace key_codes {
inline constexpr unsigned char tab = 2;
inline constexpr unsigned char capsLock = 3;
inline constexpr unsigned char shiftDown = 4;
inline constexpr unsigned char backspace = 6;
inline constexpr unsigned char enter = 7;
inline constexpr unsigned char httpText = 21;
}  // namespace key_codes

inline constexpr int inputMethodLabelDelay = 500;
inline constexpr int handBackInterval = 500;
inline constexpr std::size_t inputMethodNameLimit = 255;

// The keyboard's decisions: what each key sends, the two latches, which window is the
// target and when it gets the focus back. It owns no window; it talks to the desktop and
// to its own window only through the two interfaces.
class KeyboardLogic {
public:
  KeyboardLogic(KeyboardSystem &system, KeyboardWindowControl &window);

  // A second keyboard of the same user ends before it shows anything.
  static bool mayStart(KeyboardSystem &system);

  // Latches from the desktop's state, placement, the hand-back timer.
  void initialise();
  // A key was released: its control number.
  void command(int control);
  // Runs before every message of the window's loop; true means drop the message.
  bool beforeMessage(bool escapeKeyDown);
  // The keyboard window became active after all.
  void activated();
  // A release on the background or a wheel turn over the window.
  void returnFocus();
  // The window is going away.
  void closing();

  void Timer1Timer();
  void Timer4Timer();

  void SendKey(KeyDescriptor key);

  bool capsLatched() const { return capsLatch_; }
  bool shiftLatched() const { return shiftLatch_; }
  const std::string &inputMethodLabel() const { return inputMethodLabel_; }
  WindowId startWindow() const { return startWindow_; }
  WindowId targetWindow() const { return targetWindow_; }

private:
  void tap(KeyCode key);
  void release(SpecialKey key);
  void shiftedCharacter(char character);
  void scannedEvent(SpecialKey key, bool up);
  void englishInput();
  void chineseInput();
  WindowId embeddedWebView(WindowId window);

  KeyboardSystem &system_;
  KeyboardWindowControl &window_;
  bool capsLatch_ = false;
  bool shiftLatch_ = false;
  std::string inputMethodLabel_;
  WindowId startWindow_ = 0;
  WindowId targetWindow_ = 0;
  InputThread attachedThread_ = 0;
};

}  // namespace tovan
