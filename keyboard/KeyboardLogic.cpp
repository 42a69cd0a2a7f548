/*
 * Turns touched keys into key events for another program's window and hands the focus back to that
 * window. Control numbers enter through command(), which picks characters or codes from the key's
 * action and the two latches; SendKey() reduces them to down and up events on KeyboardSystem.
 * beforeMessage() notices a new foreground window and remembers it as the target for activated()
 * and returnFocus(). initialise() must run before the first key, since it copies Caps Lock into
 * the latch.
 */
#include "keyboard/KeyboardLogic.h"

#include "keyboard/KeyboardPlacement.h"
#include "keyboard/KeyboardTexts.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace tovan {

namespace {

// The four-iterator form makes texts of different length unequal. The casts are needed because
// std::tolower is undefined for negative char values.
bool sameTextIgnoringCase(const std::string &a, const std::string &b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Cuts at the byte limit without splitting a UTF-8 sequence.
std::string limitedName(std::string name) {
  if (name.size() <= inputMethodNameLimit)
    return name;
  // The byte at the limit is the first one dropped, so the cut moves back while that byte
  // continues a sequence. After one ASCII byte, three-byte characters start at 1, 4, ... 253, so
  // the cut falls to 253, not 255.
  std::size_t end = inputMethodNameLimit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
    --end;
  name.resize(end);
  return name;
}

}  // namespace

// The foreground window is read here, before the keyboard shows. The window reference is stored
// without being called, because its owner may still be under construction.
KeyboardLogic::KeyboardLogic(KeyboardSystem &system, KeyboardWindowControl &window)
    : system_(system), window_(window), inputMethodLabel_(keyboard_texts::englishLayout),
      startWindow_(system.foregroundWindow()) {}

bool KeyboardLogic::mayStart(KeyboardSystem &system) { return system.claimInstance(); }

void KeyboardLogic::initialise() {
  capsLatch_ = system_.capsLockOn();
  shiftLatch_ = false;
  window_.makeTopmost();
  // With a 1920x1080 display, a 700x400 window and no stored gaps, x is 1920 - 700 - 25 = 1195 and
  // y is 1080 - 400 - 82 = 598.
  const PixelPoint position = keyboardPosition(system_.displaySize(), window_.windowSize(),
                                               system_.placementValue("KeyboardXPos"),
                                               system_.placementValue("KeyboardYPos"));
  window_.moveWindow(position);
  window_.startKeyboardTimer(KeyboardTimer::HandBack, handBackInterval);
}

void KeyboardLogic::tap(KeyCode key) {
  system_.keyEvent(key, 0, false);
  system_.keyEvent(key, 0, true);
}

void KeyboardLogic::release(SpecialKey key) { system_.keyEvent(system_.keyFor(key), 0, true); }

// A character goes out as a plain tap of its key, so the Shift and Caps Lock state at that moment
// decides what appears: 'a' and 'A' tap the same key on a US layout.
void KeyboardLogic::SendKey(KeyDescriptor key) {
  if (key.character != 0) {
    tap(system_.keyForCharacter(key.character));
    // A Shift or Ctrl held on the real keyboard is let go after the character, so it
    // cannot turn the next touched key into a capital or a shortcut.
    if (system_.isDown(SpecialKey::Shift))
      release(SpecialKey::Shift);
    if (system_.isDown(SpecialKey::Control))
      release(SpecialKey::Control);
    return;
  }
  switch (key.code) {
  case key_codes::tab:
    tap(system_.keyFor(SpecialKey::Tab));
    break;
  case key_codes::capsLock:
    tap(system_.keyFor(SpecialKey::CapsLock));
    break;
  // Shift stays down after this code until a later character or release() lets it go.
  case key_codes::shiftDown:
    if (!system_.isDown(SpecialKey::Shift))
      system_.keyEvent(system_.keyFor(SpecialKey::Shift), 0, false);
    break;
  case key_codes::backspace:
    tap(system_.keyFor(SpecialKey::Backspace));
    break;
  case key_codes::enter:
    tap(system_.keyFor(SpecialKey::Enter));
    break;
  // The letters are tapped without Shift, so Caps Lock decides their case. The colon comes from
  // Shift + ; on a US layout.
  case key_codes::httpText:
    for (char c : std::string("HTTP"))
      SendKey({c, 0});
    SendKey({0, key_codes::shiftDown});
    SendKey({';', 0});
    release(SpecialKey::Shift);
    for (char c : std::string("//WWW"))
      SendKey({c, 0});
    tap(system_.keyForCharacter('.'));
    break;
  default:
    break;
  }
}

// The last release sends Shift up even when SendKey() saw no Shift down.
void KeyboardLogic::shiftedCharacter(char character) {
  SendKey({0, key_codes::shiftDown});
  SendKey({character, 0});
  release(SpecialKey::Shift);
}

void KeyboardLogic::command(int control) {
  const KeyDefinition *key = findKey(control);
  if (key == nullptr)
    return;
  switch (key->action) {
  case KeyAction::Symbol:
    if (shiftLatch_)
      shiftedCharacter(key->latched);
    else
      SendKey({key->character, 0});
    break;
  // With both latches on, the shift branch is taken, and the desktop's own Caps Lock still applies
  // to the Shift + letter it sends.
  case KeyAction::Letter:
    if (shiftLatch_)
      shiftedCharacter(key->latched);
    else
      SendKey({capsLatch_ ? key->latched : key->character, 0});
    break;
  case KeyAction::ShiftedSymbol:
    shiftedCharacter(key->character);
    break;
  case KeyAction::Character:
    SendKey({key->character, 0});
    break;
  case KeyAction::Code:
    SendKey({0, key->code});
    break;
  case KeyAction::CapsLatch:
    SendKey({0, key_codes::capsLock});
    capsLatch_ = !capsLatch_;
    break;
  // No key is sent here; the latch stays on across later keys until it is touched again.
  case KeyAction::ShiftLatch:
    shiftLatch_ = !shiftLatch_;
    break;
  case KeyAction::EnglishInput:
    englishInput();
    break;
  case KeyAction::ChineseInput:
    chineseInput();
    break;
  }
}

// Passes the key's scan code along, where tap() and release() pass 0.
void KeyboardLogic::scannedEvent(SpecialKey key, bool up) {
  const KeyCode code = system_.keyFor(key);
  system_.keyEvent(code, system_.scanCodeOf(code), up);
}

void KeyboardLogic::englishInput() {
  // Ctrl+Space turns the foreground program's input method on or off.
  if (system_.foregroundUsesInputMethod()) {
    // Space goes down and up while Control is held; letting Control go first would break the
    // shortcut.
    scannedEvent(SpecialKey::Control, false);
    scannedEvent(SpecialKey::Space, false);
    scannedEvent(SpecialKey::Space, true);
    scannedEvent(SpecialKey::Control, true);
  }
  inputMethodLabel_ = keyboard_texts::englishLayout;
}

void KeyboardLogic::chineseInput() {
  // Ctrl+Shift moves to the next input method; its name is read once the switch is done.
  scannedEvent(SpecialKey::Control, false);
  scannedEvent(SpecialKey::Shift, false);
  scannedEvent(SpecialKey::Shift, true);
  scannedEvent(SpecialKey::Control, true);
  window_.startKeyboardTimer(KeyboardTimer::InputMethodLabel, inputMethodLabelDelay);
}

void KeyboardLogic::Timer1Timer() {
  inputMethodLabel_ = system_.foregroundUsesInputMethod() ? limitedName(system_.foregroundInputMethodName())
                                                          : std::string(keyboard_texts::englishLayout);
  // The timer repeats by itself, so stopping it makes this one read per switch.
  window_.stopKeyboardTimer(KeyboardTimer::InputMethodLabel);
}

void KeyboardLogic::Timer4Timer() {
  if (startWindow_ == 0)
    return;
  system_.switchToWindow(startWindow_);
  // The hand-back is done once; a timer left running would pull the start window forward every 500
  // ms.
  window_.stopKeyboardTimer(KeyboardTimer::HandBack);
}

// Follows the first child at each level, without looking at its siblings, until a class name
// matches or the chain ends. An exception is reported to the user and counts as not found.
WindowId KeyboardLogic::embeddedWebView(WindowId window) {
  try {
    for (WindowId child = system_.firstChild(window); child != 0; child = system_.firstChild(child)) {
      if (sameTextIgnoringCase(system_.className(child), keyboard_texts::webViewClass))
        return child;
    }
  } catch (const std::exception &) {
    window_.showMessage(keyboard_texts::webViewSearchFailed);
  }
  return 0;
}

bool KeyboardLogic::beforeMessage(bool escapeKeyDown) {
  // The keyboard never closes on Esc.
  if (escapeKeyDown)
    return true;
  const WindowId foreground = system_.foregroundWindow();
  // The keyboard itself never becomes the target, and an unchanged foreground skips the window
  // search, which matters because this runs before every message.
  if (foreground == 0 || foreground == window_.windowId() || foreground == targetWindow_)
    return false;
  const WindowId webView = embeddedWebView(foreground);
  // The old share must end before attachedThread_ is overwritten, as that field is the one record
  // of it.
  if (targetWindow_ != 0 && system_.windowExists(targetWindow_))
    system_.shareInput(attachedThread_, false);
  targetWindow_ = foreground;
  // Sharing the target's input state makes the Shift and Ctrl tests see its keys.
  attachedThread_ = system_.threadOf(webView != 0 ? webView : foreground);
  system_.shareInput(attachedThread_, true);
  return false;
}

void KeyboardLogic::activated() {
  if (targetWindow_ != 0)
    system_.setForegroundWindow(targetWindow_);
}

void KeyboardLogic::returnFocus() {
  // A target already in front is left alone, so setFocus() does not move the focus within it.
  if (targetWindow_ == 0 || !system_.windowExists(targetWindow_) || system_.foregroundWindow() == targetWindow_)
    return;
  system_.setForegroundWindow(targetWindow_);
  system_.setFocus(targetWindow_);
}

void KeyboardLogic::closing() { englishInput(); }

}  // namespace tovan
