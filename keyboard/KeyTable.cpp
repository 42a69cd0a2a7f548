/*
 * Holds the on-screen keyboard's layout as one table, with each key's place, action, characters
 * and legends. Small builders fill in the fields that keys of one sort share, and makeTable puts
 * the rows together from top to bottom. The table is built on first use and then only read, either
 * as a whole or by control number.
 */
#include "keyboard/KeyTable.h"

#include <algorithm>

namespace tovan {

namespace {

constexpr int keySize = 25;

// The upper character is only drawn on the face. What the key holds for typing is the lower
// character and the latched one, which callers choose separately.
KeyDefinition symbol(int control, int left, int top, char lower, char upper, char latched) {
  return {control, {left, top, keySize, keySize}, KeyAction::Symbol, lower, latched, 0,
          FaceKind::Ordinary, std::string(1, upper), std::string(1, lower)};
}

KeyDefinition letter(int control, int left, int top, char capital) {
  return {control, {left, top, keySize, keySize}, KeyAction::Letter,
          static_cast<char>(capital - 'A' + 'a'), capital, 0, FaceKind::Ordinary, "",
          std::string(1, capital)};
}

KeyDefinition coded(int control, DialogRect rect, unsigned char code, FaceKind face, std::string legend) {
  // Such a key carries a code in place of characters, so both character fields stay zero.
  return {control, rect, KeyAction::Code, 0, 0, code, face, "", std::move(legend)};
}

// Row 5 keys: the character on the face, and the base character that Shift turns into it.
KeyDefinition rowFive(int control, int left, char legend, char base) {
  // '+' on base '=' differs and needs Shift, while '-' on base '-' is sent as it is. The pairs
  // follow the US layout, where Shift with 2 gives '@'.
  const bool needsShift = legend != base;
  return {control, {left, 106, keySize, keySize},
          needsShift ? KeyAction::ShiftedSymbol : KeyAction::Character, base, 0, 0,
          FaceKind::Ordinary, "", std::string(1, legend)};
}

std::vector<KeyDefinition> makeTable() {
  std::vector<KeyDefinition> keys;
  // The two strings are read by the same index and need 12 characters each. Index 0 is control
  // 1001 at left 2, and index 11 is 1012 at 277, ending just before the next key at 303.
  const std::string rowOneLower = "1234567890-=";
  const std::string rowOneUpper = "!@#$%^&*()_+";
  for (int i = 0; i < 12; ++i)
    keys.push_back(symbol(1001 + i, 2 + 25 * i, 2, rowOneLower[i], rowOneUpper[i], rowOneLower[i]));
  keys.push_back(coded(1029, {303, 2, 35, 25}, 6, FaceKind::Wide, "←"));

  keys.push_back(coded(1028, {2, 28, 35, 25}, 2, FaceKind::Wide, "Tab"));
  const std::string rowTwo = "QWERTYUIOP";
  for (int i = 0; i < 10; ++i)
    keys.push_back(letter(1014 + i, 37 + 25 * i, 28, rowTwo[i]));
  keys.push_back(symbol(1024, 37 + 25 * 10, 28, '[', '{', '['));
  keys.push_back(symbol(1025, 313, 28, ']', '}', ']'));

  keys.push_back({key_controls::capsLock, {2, 54, 41, 25}, KeyAction::CapsLatch, 0, 0, 0, FaceKind::Long, "", "Caps"});
  keys.push_back(letter(1026, 43, 54, 'A'));
  const std::string rowThree = "SDFGHJKL";
  // The gaps vary between 24 and 26 units, so the positions are listed rather than calculated.
  // There are nine for eight letters; the last belongs to the semicolon key.
  const int rowThreeLeft[] = {69, 95, 121, 146, 172, 196, 221, 247, 272};
  for (int i = 0; i < 8; ++i)
    keys.push_back(letter(1031 + i, rowThreeLeft[i], 54, rowThree[i]));
  keys.push_back(symbol(1039, rowThreeLeft[8], 54, ';', ':', ';'));
  keys.push_back(coded(1055, {297, 54, 41, 25}, 7, FaceKind::Long, "Enter"));

  keys.push_back({key_controls::shift, {2, 80, 35, 25}, KeyAction::ShiftLatch, 0, 0, 0, FaceKind::Wide, "", "Shift"});
  const std::string rowFour = "ZXCVBNM";
  for (int i = 0; i < 7; ++i)
    keys.push_back(letter(1041 + i, 37 + 25 * i, 80, rowFour[i]));
  // The slash and backslash keys send their upper legend with the shift latch: the same
  // key as the lower one, so Shift makes it a question mark or a vertical bar.
  const std::string rowFourLower = ",./\\";
  const std::string rowFourUpper = "<>?|";
  // The comma and full stop keep their own character when latched, although '<' and '>' are drawn
  // above them; the bottom row has separate keys for those two.
  const std::string rowFourLatched = ",.?|";
  for (int i = 0; i < 4; ++i)
    keys.push_back(symbol(1048 + i, 37 + 25 * (7 + i), 80, rowFourLower[i], rowFourUpper[i], rowFourLatched[i]));
  keys.push_back(symbol(1027, 313, 80, '`', '~', '`'));

  keys.push_back(rowFive(1052, 2, '@', '2'));
  keys.push_back(rowFive(1054, 27, '-', '-'));
  keys.push_back(rowFive(1058, 53, '+', '='));
  keys.push_back(rowFive(1057, 78, '=', '='));
  // The legend is left empty, so the bar is drawn blank.
  keys.push_back({1056, {103, 106, 122, 25}, KeyAction::Character, ' ', 0, 0, FaceKind::SpaceBar, "", ""});
  keys.push_back(rowFive(1060, 226, '<', ','));
  keys.push_back(rowFive(1061, 252, '>', '.'));
  keys.push_back(rowFive(1062, 277, '?', '/'));
  keys.push_back(coded(1063, {303, 106, 35, 25}, 21, FaceKind::Wide, "Http://"));

  keys.push_back({1064, {85, 132, 48, 18}, KeyAction::EnglishInput, 0, 0, 0, FaceKind::InputMethod, "", "英文输入法"});
  keys.push_back({1065, {230, 132, 48, 18}, KeyAction::ChineseInput, 0, 0, 0, FaceKind::InputMethod, "", "中文输入法"});
  return keys;
}

}  // namespace

const std::vector<KeyDefinition> &keyTable() {
  // Built once, at the first call, and never changed afterwards, so references and pointers into
  // it stay valid while the program runs.
  static const std::vector<KeyDefinition> table = makeTable();
  return table;
}

const KeyDefinition *findKey(int control) {
  const auto &table = keyTable();
  const auto found = std::find_if(table.begin(), table.end(),
                                  [control](const KeyDefinition &key) { return key.control == control; });
  // An unknown number gives a null pointer, which the caller must check for. The first match wins,
  // so a control number used twice would hide the later key.
  return found == table.end() ? nullptr : &*found;
}

}  // namespace tovan
