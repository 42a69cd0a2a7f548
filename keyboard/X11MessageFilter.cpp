#include "keyboard/X11MessageFilter.h"

#include "keyboard/KeyboardLogic.h"
#include "keyboard/X11Desktop.h"

#include <QByteArray>

#include <xcb/xcb.h>

namespace tovan {

X11MessageFilter::X11MessageFilter(X11Desktop &desktop, KeyboardLogic &logic) : desktop_(desktop), logic_(logic) {}

bool X11MessageFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
  if (eventType != "xcb_generic_event_t")
    return false;
  const auto *event = static_cast<const xcb_generic_event_t *>(message);
  const bool escapeDown = (event->response_type & 0x7f) == XCB_KEY_PRESS &&
                          desktop_.isEscapeKey(static_cast<const xcb_key_press_event_t *>(message)->detail);
  return logic_.beforeMessage(escapeDown);
}

}  // namespace tovan
