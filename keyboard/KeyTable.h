#pragma once

#include <string>
#include <vector>

namespace tovan {

// What touching a key does.
enum class KeyAction {
  Symbol,          // digit or punctuation: lower legend, or Shift + upper legend with the shift latch
  Letter,          // letter: case from the caps latch, Shift + capital with the shift latch
  ShiftedSymbol,   // row 5 symbols that need Shift: always Shift + base character
  Character,       // row 5 keys that send their character as it is
  Code,            // Tab, Backspace, Enter, the Http:// text
  CapsLatch,
  ShiftLatch,
  EnglishInput,
  ChineseInput,
};

// Which picture a key shows; each has its own pixel size.
enum class FaceKind { Ordinary, Wide, Long, SpaceBar, InputMethod };

// Rectangles are in dialog units of the keyboard window.
struct DialogRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct KeyDefinition {
  int control = 0;
  DialogRect rect;
  KeyAction action = KeyAction::Character;
  // The character sent without the shift latch, and the one sent under Shift with it
  // (for letters also the capital that the caps latch sends).
  char character = 0;
  char latched = 0;
  unsigned char code = 0;
  FaceKind face = FaceKind::Ordinary;
  // Legends drawn on the face (UTF-8); the upper one may be empty.
  std::string upperLegend;
  std::string lowerLegend;
};

// The 62 keys of the US layout keyboard, in control order per row.
const std::vector<KeyDefinition> &keyTable();
// The key with that control number, or nullptr.
const KeyDefinition *findKey(int control);

namespace key_controls {
inline constexpr int capsLock = 1030;
inline constexpr int shift = 1053;
}  // namespace key_controls

// Dialog size and the two non-key controls.
inline constexpr DialogRect keyboardDialog{0, 0, 339, 155};
inline constexpr DialogRect inputMethodLabelRect{138, 137, 89, 8};
inline constexpr DialogRect movePictureRect{300, 134, 19, 19};

}  // namespace tovan
