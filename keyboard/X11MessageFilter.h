#pragma once

#include <QAbstractNativeEventFilter>

namespace tovan {

class KeyboardLogic;
class X11Desktop;

// Shows every X event of the keyboard's loop to the logic before Qt handles it: the
// target window is tracked there, and an Esc key-down is dropped.
class X11MessageFilter : public QAbstractNativeEventFilter {
public:
  X11MessageFilter(X11Desktop &desktop, KeyboardLogic &logic);
  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
  X11Desktop &desktop_;
  KeyboardLogic &logic_;
};

}  // namespace tovan
