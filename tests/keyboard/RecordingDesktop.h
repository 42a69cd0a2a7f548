/*
 * Implements both interfaces the keyboard logic talks to, so a test can pass the same object for
 * each. Queries are answered from public fields that the test sets, while window, focus and timer
 * calls only append a line of text in call order. Key events go further: they update one set of
 * held keys, and a key going down is turned into text from that set and the Caps Lock flag. Keys
 * held by the test and keys pressed by events share the set, so an up event releases either kind.
 */
#pragma once

// A test desktop for the keyboard's logic: it records every key event and window request,
// keeps the key state the events leave behind (plus keys held on the "physical" keyboard),
// and types what a US layout would type for those events.

#include "keyboard/KeyboardSystem.h"

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tovan::testing {

class RecordingDesktop : public KeyboardSystem, public KeyboardWindowControl {
public:
  static constexpr WindowId keyboardWindow = 900;

  // --- what the test arranges
  bool capsLock = false;
  bool anotherInstanceRuns = false;
  bool inputMethod = false;
  std::string inputMethodName = "Chinese (Simplified) - Pinyin";
  std::map<std::string, std::int32_t> placement;
  PixelSize display{1024, 768};
  PixelSize window{509, 233};
  WindowId foreground = 0;
  std::set<WindowId> windows;
  std::map<WindowId, WindowId> children;
  std::map<WindowId, std::string> classes;
  std::set<WindowId> brokenWindows;  // asking for their first child throws

  // Records no event, so eventText() shows only what the logic sent. The key stays down until an
  // up event for it arrives.
  void hold(SpecialKey key) { down_.insert(keyFor(key)); }

  // --- what the test reads
  std::vector<std::string> events;    // "A↓", "Shift↑", "Ctrl↓:29" (scan code when given)
  std::string typed;                   // the text a US layout makes of the events
  std::vector<std::string> requests;  // window, focus, timer and message requests

  std::string eventText() const {
    std::string text;
    for (const auto &event : events)
      text += (text.empty() ? "" : " ") + event;
    return text;
  }

  // --- KeyboardSystem
  KeyCode keyForCharacter(char character) override {
    // Both cases of a letter share the capital's code, and '@' gives the code of '2'. The result
    // does not tell that Shift is needed, so the caller has to know.
    if (character >= 'a' && character <= 'z')
      return static_cast<KeyCode>(character - 'a' + 'A');
    const auto base = shiftedToBase().find(character);
    return static_cast<unsigned char>(base != shiftedToBase().end() ? base->second : character);
  }
  // Special keys start at 0x100, above any unsigned char, so they cannot collide with character
  // codes. Space keeps its character code.
  KeyCode keyFor(SpecialKey key) override {
    return key == SpecialKey::Space ? ' ' : 0x100 + static_cast<KeyCode>(key);
  }
  // Keys without a number of their own give 1 rather than 0, because keyEvent() takes 0 as "no
  // scan code" and would leave the suffix out.
  unsigned scanCodeOf(KeyCode key) override {
    if (key == keyFor(SpecialKey::Control))
      return 29;
    if (key == keyFor(SpecialKey::Shift))
      return 42;
    return key == ' ' ? 57 : 1;
  }
  void keyEvent(KeyCode key, unsigned scanCode, bool up) override {
    events.push_back(nameOf(key) + (up ? "↑" : "↓") + (scanCode != 0 ? ":" + std::to_string(scanCode) : ""));
    // Text comes from the down event alone, so a press and its release type once. An up event for
    // a key that is not held is still recorded but changes no state.
    if (up) {
      down_.erase(key);
      return;
    }
    down_.insert(key);
    type(key);
  }
  bool isDown(SpecialKey key) override { return down_.count(keyFor(key)) != 0; }
  bool capsLockOn() override { return capsLock; }

  bool foregroundUsesInputMethod() override { return inputMethod; }
  std::string foregroundInputMethodName() override { return inputMethodName; }

  WindowId foregroundWindow() override { return foreground; }
  // Only recorded: the foreground field keeps its value until the test changes it.
  void setForegroundWindow(WindowId w) override { request("foreground", w); }
  void setFocus(WindowId w) override { request("focus", w); }
  void switchToWindow(WindowId w) override { request("switch", w); }
  bool windowExists(WindowId w) override { return windows.count(w) != 0; }
  WindowId firstChild(WindowId w) override {
    if (brokenWindows.count(w) != 0)
      throw std::runtime_error("window vanished");
    // A window without an entry ends the chain with 0. The windows set is not consulted, so
    // children need not be listed there.
    const auto child = children.find(w);
    return child == children.end() ? 0 : child->second;
  }
  std::string className(WindowId w) override {
    const auto name = classes.find(w);
    return name == classes.end() ? std::string("Edit") : name->second;
  }
  // Gives each window a thread of its own that is easy to read back: "attach 320" means window 32.
  InputThread threadOf(WindowId w) override { return w * 10; }
  void shareInput(InputThread thread, bool share) override {
    requests.push_back(std::string(share ? "attach " : "detach ") + std::to_string(thread));
  }
  PixelSize displaySize() override { return display; }
  std::int32_t placementValue(const std::string &name) override {
    const auto value = placement.find(name);
    return value == placement.end() ? 0 : value->second;
  }
  bool claimInstance() override {
    requests.push_back("claim");
    return !anotherInstanceRuns;
  }

  // --- KeyboardWindowControl
  WindowId windowId() const override { return keyboardWindow; }
  PixelSize windowSize() const override { return window; }
  void makeTopmost() override { requests.push_back("topmost"); }
  void moveWindow(PixelPoint topLeft) override {
    requests.push_back("move " + std::to_string(topLeft.x) + "," + std::to_string(topLeft.y));
  }
  void startKeyboardTimer(KeyboardTimer timer, int milliseconds) override {
    requests.push_back("start timer " + std::to_string(static_cast<int>(timer)) + " " + std::to_string(milliseconds));
  }
  void stopKeyboardTimer(KeyboardTimer timer) override {
    requests.push_back("stop timer " + std::to_string(static_cast<int>(timer)));
  }
  void showMessage(const std::string &text) override { requests.push_back("message " + text); }

private:
  static const std::map<char, char> &shiftedToBase() {
    static const std::map<char, char> table = {
        {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'^', '6'},  {'&', '7'},
        {'*', '8'}, {'(', '9'}, {')', '0'}, {'_', '-'}, {'+', '='}, {'{', '['},  {'}', ']'},
        {':', ';'}, {'<', ','}, {'>', '.'}, {'?', '/'}, {'|', '\\'}, {'~', '`'}, {'"', '\''}};
    return table;
  }

  std::string nameOf(KeyCode key) {
    // Indexed by the key's distance from 0x100, so the names must stay in the order of the
    // SpecialKey values.
    static const char *special[] = {"Tab", "Caps", "Shift", "Ctrl", "Back", "Enter"};
    if (key == ' ')
      return "Space";
    if (key >= 0x100)
      return special[key - 0x100];
    return std::string(1, static_cast<char>(key));
  }

  void request(const char *what, WindowId w) { requests.push_back(std::string(what) + " " + std::to_string(w)); }

  void type(KeyCode key) {
    // Reached on the down event only, so "Caps↓ Caps↑" flips the lock once.
    if (key == keyFor(SpecialKey::CapsLock)) {
      capsLock = !capsLock;
      return;
    }
    const bool typing = key < 0x100 || key == keyFor(SpecialKey::Backspace) || key == keyFor(SpecialKey::Enter) ||
                        key == keyFor(SpecialKey::Tab);
    // Ctrl with a key is a shortcut, not text.
    if (!typing || isDown(SpecialKey::Control))
      return;
    const bool shift = isDown(SpecialKey::Shift);
    if (key == keyFor(SpecialKey::Backspace)) {
      if (!typed.empty())
        typed.pop_back();
    } else if (key == keyFor(SpecialKey::Enter)) {
      typed += '\n';
    } else if (key == keyFor(SpecialKey::Tab)) {
      typed += '\t';
    } else if (key >= 'A' && key <= 'Z') {
      // Caps Lock and Shift cancel each other: with both on, 'A' becomes 'a'.
      typed += static_cast<char>(capsLock != shift ? key : key - 'A' + 'a');
    } else {
      char character = static_cast<char>(key);
      // Searches the table backwards, from '2' to '@'. No shifted character is also a base, so
      // changing the character inside the loop cannot cause a second match. Space has no entry and
      // stays a space.
      if (shift)
        for (const auto &[shifted, base] : shiftedToBase())
          if (base == character)
            character = shifted;
      typed += character;
    }
  }

  std::set<KeyCode> down_;
};

}  // namespace tovan::testing
