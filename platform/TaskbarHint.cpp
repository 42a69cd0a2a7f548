/*
 * Adds two states to a window's _NET_WM_STATE property through Xlib.
 */
#include "platform/TaskbarHint.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tovan::platform {

void KeepOffTaskbar(QWindow *window) {
    // The native interface is null when Qt does not run on X11, and the function then returns
    // without effect.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->display()) return;
    Display *display = x11->display();
    Atom states[] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                     XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
    // Appending keeps states already set. Xlib takes format 32 data as an array of long, the size
    // of Atom.
    XChangeProperty(display, static_cast<::Window>(window->winId()), XInternAtom(display, "_NET_WM_STATE", False),
                    XA_ATOM, 32, PropModeAppend, reinterpret_cast<unsigned char *>(states), 2);
    XFlush(display);
}

}  // namespace tovan::platform
