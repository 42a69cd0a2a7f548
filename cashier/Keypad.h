#pragma once
// The cashier page's keypad: which key each button types, and the amount field's decimal point.
#include <QString>

namespace tovan {

// Virtual-key codes carried in the keypad buttons' hints: 96..105 the keypad digits 0..9,
// 8 backspace, 13 enter.
inline constexpr int kVirtualKeyBackspace = 8;
inline constexpr int kVirtualKeyEnter = 13;
inline constexpr int kVirtualKeyNumpad0 = 96;

// The Qt key and text a virtual-key code types; key 0 for a code the keypad does not carry.
struct KeypadKey {
    int key = 0;
    QString text;
    bool keypad = false;
};
KeypadKey KeyForVirtualKey(int code);

// The amount after the decimal-point button: one "." at the end, never a second one.
QString AmountWithDecimalPoint(const QString &amount);

}  // namespace tovan
