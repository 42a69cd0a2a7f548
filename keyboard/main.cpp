#include "keyboard/KeyboardLogic.h"
#include "keyboard/KeyboardWindow.h"
#include "keyboard/X11Desktop.h"
#include "keyboard/X11MessageFilter.h"

#include <QApplication>

#include <cstdio>
#include <exception>

// The keyboard takes no arguments; the handle its starter passes is ignored.
int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  try {
    tovan::X11Desktop desktop;
    if (!tovan::KeyboardLogic::mayStart(desktop))
      return 0;
    tovan::KeyboardWindow window(desktop);
    tovan::X11MessageFilter filter(desktop, window.logic());
    desktop.prepareKeyboardWindow(window.windowId());
    application.installNativeEventFilter(&filter);
    window.show();
    const int result = application.exec();
    application.removeNativeEventFilter(&filter);
    return result;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "keyboard: %s\n", error.what());
    return 1;
  }
}
