/*
 * Maps keypad button codes to Qt keys with their text, and completes an amount with its decimal
 * point.
 */
#include "cashier/Keypad.h"

#include <Qt>

namespace tovan {

KeypadKey KeyForVirtualKey(int code) {
    if (code >= kVirtualKeyNumpad0 && code <= kVirtualKeyNumpad0 + 9) {
        const int digit = code - kVirtualKeyNumpad0;
        // Code 98 gives 98 - 96 = 2, so Qt::Key_2 with the text "2".
        return {Qt::Key_0 + digit, QString::number(digit), true};
    }
    if (code == kVirtualKeyBackspace) return {Qt::Key_Backspace, QString(), false};
    if (code == kVirtualKeyEnter) return {Qt::Key_Return, QStringLiteral("\r"), false};
    return {};
}

QString AmountWithDecimalPoint(const QString &amount) {
    return amount.contains(QLatin1Char('.')) ? amount : amount + QLatin1Char('.');
}

}  // namespace tovan
