#pragma once
// What the X-side timers of the benches share: a window's title as the window system shows it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace tovan::bench {

// A window can be gone again by the time its title is asked for (a splash shows and closes at
// once): such errors only mean "not this one".
inline int IgnoreXErrors(Display *, XErrorEvent *) { return 0; }

inline std::string TitleOf(Display *display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, rest = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &rest, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<char *>(data), count);
        XFree(data);
    }
    return title;
}

}  // namespace tovan::bench
