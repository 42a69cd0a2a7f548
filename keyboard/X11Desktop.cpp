#include "keyboard/X11Desktop.h"

#include "keyboard/KeyboardTexts.h"
#include "keyboard/PlacementValues.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdexcept>
#include <vector>

namespace tovan {

namespace {

// Windows of other programs may go away at any moment; a request about one of them then
// fails with an X error, which must not end the keyboard.
int lastErrorCode = 0;

int recordError(Display *, XErrorEvent *event) {
  lastErrorCode = event->error_code;
  return 0;
}

class ErrorTrap {
public:
  explicit ErrorTrap(Display *display) : display_(display) {
    XSync(display_, False);
    lastErrorCode = 0;
  }
  bool failed() {
    XSync(display_, False);
    return lastErrorCode != 0;
  }

private:
  Display *display_;
};

std::vector<unsigned long> windowProperty(Display *display, Window window, const char *name, Atom type, bool *exists) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char *data = nullptr;
  std::vector<unsigned long> values;
  const Atom property = XInternAtom(display, name, False);
  const int status = XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count,
                                        &remaining, &data);
  if (exists != nullptr)
    *exists = status == Success && actualType == type;
  if (status == Success && data != nullptr && format == 32) {
    const auto *items = reinterpret_cast<const unsigned long *>(data);
    values.assign(items, items + count);
  }
  if (data != nullptr)
    XFree(data);
  return values;
}

unsigned long keysymOf(SpecialKey key) {
  switch (key) {
  case SpecialKey::Tab:
    return XK_Tab;
  case SpecialKey::CapsLock:
    return XK_Caps_Lock;
  case SpecialKey::Shift:
    return XK_Shift_L;
  case SpecialKey::Control:
    return XK_Control_L;
  case SpecialKey::Backspace:
    return XK_BackSpace;
  case SpecialKey::Enter:
    return XK_Return;
  case SpecialKey::Space:
    return XK_space;
  }
  return NoSymbol;
}

// Both keys of a modifier: a Shift held on the right counts as Shift too.
std::vector<unsigned long> familyOf(SpecialKey key) {
  if (key == SpecialKey::Shift)
    return {XK_Shift_L, XK_Shift_R};
  if (key == SpecialKey::Control)
    return {XK_Control_L, XK_Control_R};
  return {keysymOf(key)};
}

}  // namespace

X11Desktop::X11Desktop() : display_(XOpenDisplay(nullptr)), instance_(platform::InstanceLock::defaultFolder(), QString::fromUtf8(keyboard_texts::instanceLockName)) {
  if (display_ == nullptr)
    throw std::runtime_error("cannot open the X display");
  XSetErrorHandler(recordError);
}

X11Desktop::~X11Desktop() { XCloseDisplay(display_); }

KeyCode X11Desktop::codeOf(unsigned long keysym) { return XKeysymToKeycode(display_, keysym); }

KeyCode X11Desktop::keyForCharacter(char character) {
  // Printable ASCII characters are their own keysyms; the key is found whatever shift
  // level of it produces the character.
  const auto code = static_cast<unsigned char>(character);
  if (code < 0x20 || code > 0x7e)
    return 0;
  return codeOf(code);
}

KeyCode X11Desktop::keyFor(SpecialKey key) { return codeOf(keysymOf(key)); }

unsigned X11Desktop::scanCodeOf(KeyCode key) { return key; }

void X11Desktop::keyEvent(KeyCode key, unsigned, bool up) {
  if (key == 0)
    return;
  XTestFakeKeyEvent(display_, key, up ? False : True, CurrentTime);
  if (up) {
    // Letting go of Shift or Ctrl lets go of the other key of the pair as well, so a
    // modifier held on the right side is released too.
    for (SpecialKey modifier : {SpecialKey::Shift, SpecialKey::Control}) {
      if (key != keyFor(modifier))
        continue;
      for (unsigned long keysym : familyOf(modifier)) {
        const KeyCode other = codeOf(keysym);
        if (other != 0 && other != key && isDown(modifier))
          XTestFakeKeyEvent(display_, other, False, CurrentTime);
      }
    }
  }
  XFlush(display_);
}

bool X11Desktop::isDown(SpecialKey key) {
  char keys[32] = {};
  XQueryKeymap(display_, keys);
  for (unsigned long keysym : familyOf(key)) {
    const KeyCode code = codeOf(keysym);
    if (code != 0 && code < 256 && (keys[code / 8] & (1 << (code % 8))) != 0)
      return true;
  }
  return false;
}

bool X11Desktop::capsLockOn() {
  XkbStateRec state{};
  if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success)
    return false;
  return (state.locked_mods & LockMask) != 0;
}

std::string X11Desktop::inputMethodServer() {
  // Input method servers announce themselves as atoms "@server=NAME" on the root window.
  const auto servers = windowProperty(display_, DefaultRootWindow(display_), "XIM_SERVERS", XA_ATOM, nullptr);
  for (unsigned long atom : servers) {
    char *name = XGetAtomName(display_, atom);
    if (name == nullptr)
      continue;
    std::string text(name);
    XFree(name);
    const std::string prefix = "@server=";
    if (text.rfind(prefix, 0) == 0)
      text.erase(0, prefix.size());
    if (!text.empty())
      return text;
  }
  return {};
}

bool X11Desktop::foregroundUsesInputMethod() { return !inputMethodServer().empty(); }

std::string X11Desktop::foregroundInputMethodName() { return inputMethodServer(); }

bool X11Desktop::windowManagerRuns() {
  bool exists = false;
  windowProperty(display_, DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &exists);
  return exists;
}

WindowId X11Desktop::topLevelOf(WindowId window) {
  const Window root = DefaultRootWindow(display_);
  ErrorTrap trap(display_);
  Window current = window;
  while (current != 0 && current != root) {
    Window rootReturn = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, current, &rootReturn, &parent, &children, &count) == 0)
      return 0;
    if (children != nullptr)
      XFree(children);
    if (parent == root)
      return current;
    current = parent;
  }
  return trap.failed() ? 0 : current;
}

WindowId X11Desktop::foregroundWindow() {
  bool managed = false;
  const auto active =
      windowProperty(display_, DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW, &managed);
  if (managed)
    return active.empty() ? 0 : active.front();
  // Without a window manager the foreground window is the one holding the input focus.
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  if (focus == None || focus == PointerRoot)
    return 0;
  return topLevelOf(focus);
}

void X11Desktop::setForegroundWindow(WindowId window) {
  if (window == 0)
    return;
  if (!windowManagerRuns()) {
    // Nothing would keep the keyboard above a raised window, so the window only gets the focus.
    setFocus(window);
    return;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // a request from a pager-like tool, which window managers honour
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display_);
}

void X11Desktop::setFocus(WindowId window) {
  if (window == 0)
    return;
  ErrorTrap trap(display_);
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  trap.failed();
}

void X11Desktop::switchToWindow(WindowId window) { setForegroundWindow(window); }

bool X11Desktop::windowExists(WindowId window) {
  if (window == 0)
    return false;
  ErrorTrap trap(display_);
  XWindowAttributes attributes{};
  const Status status = XGetWindowAttributes(display_, window, &attributes);
  return !trap.failed() && status != 0;
}

WindowId X11Desktop::firstChild(WindowId window) {
  ErrorTrap trap(display_);
  Window rootReturn = 0;
  Window parent = 0;
  Window *children = nullptr;
  unsigned int count = 0;
  WindowId first = 0;
  if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count) != 0 && count > 0)
    first = children[count - 1];  // the top of the stacking order
  if (children != nullptr)
    XFree(children);
  return trap.failed() ? 0 : first;
}

std::string X11Desktop::className(WindowId window) {
  ErrorTrap trap(display_);
  XClassHint hint{};
  std::string name;
  if (XGetClassHint(display_, window, &hint) != 0) {
    if (hint.res_class != nullptr)
      name = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  return trap.failed() ? std::string() : name;
}

// X11 keeps one keyboard state per display, which every client sees; the window itself
// stands for the owner of its input, and sharing needs nothing.
InputThread X11Desktop::threadOf(WindowId window) { return window; }

void X11Desktop::shareInput(InputThread, bool) {}

PixelSize X11Desktop::displaySize() {
  const int screen = DefaultScreen(display_);
  return {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

std::int32_t X11Desktop::placementValue(const std::string &name) { return readPlacementValue(name); }

bool X11Desktop::claimInstance() { return instance_.claim(); }

void X11Desktop::prepareKeyboardWindow(WindowId window) {
  std::string instanceName = "keyboard";
  std::string className = keyboard_texts::windowClass;
  XClassHint classHint{instanceName.data(), className.data()};
  XSetClassHint(display_, window, &classHint);

  XWMHints *existing = XGetWMHints(display_, window);
  XWMHints hints = existing != nullptr ? *existing : XWMHints{};
  if (existing != nullptr)
    XFree(existing);
  hints.flags |= InputHint;
  hints.input = False;
  XSetWMHints(display_, window, &hints);
  XFlush(display_);
}

bool X11Desktop::isEscapeKey(unsigned keycode) { return keycode != 0 && keycode == codeOf(XK_Escape); }

}  // namespace tovan
