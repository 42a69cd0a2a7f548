// bench_enter_to_painted TITLE [SKIP [MIN_WIDTH]]: presses Enter (XTest) into the window that has
// the focus and prints the milliseconds, on the X server's own clock, from the press until the
// first picture is drawn into a top-level window mapped after it whose title begins with TITLE
// (any title when TITLE is empty) and that is at least MIN_WIDTH wide, after SKIP such windows.
// The press is stamped by a property change that the server handles just before it; the picture
// by the damage the server reports after its own one at the map. The title is read at that
// picture, as a window may name itself once shown.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <unistd.h>

#include "bench/XWindowTitle.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using tovan::bench::IgnoreXErrors;
using tovan::bench::TitleOf;

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_enter_to_painted TITLE [SKIP [MIN_WIDTH]]\n");
        return 2;
    }
    const std::string title = argv[1];
    int skip = argc > 2 ? std::atoi(argv[2]) : 0;
    const int minWidth = argc > 3 ? std::atoi(argv[3]) : 0;
    Display *display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "no X display with the damage extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    const Window stamp = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, stamp, PropertyChangeMask);
    const Atom mark = XInternAtom(display, "TOVAN_BENCH_ENTER", False);
    XSync(display, False);

    const KeyCode enter = XKeysymToKeycode(display, XK_Return);
    const unsigned char one = 1;
    XChangeProperty(display, stamp, mark, XA_CARDINAL, 8, PropModeReplace, &one, 1);
    XTestFakeKeyEvent(display, enter, True, CurrentTime);
    XTestFakeKeyEvent(display, enter, False, CurrentTime);
    XFlush(display);

    Time pressed = 0;
    std::map<Window, int> damages;   // of each window mapped since the press
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.window == stamp && event.xproperty.atom == mark) {
                pressed = event.xproperty.time;
            } else if (event.type == MapNotify && pressed != 0 && !damages.count(event.xmap.window)) {
                damages[event.xmap.window] = 0;
                XDamageCreate(display, event.xmap.window, XDamageReportNonEmpty);
                XFlush(display);
            } else if (event.type == damageEvent + XDamageNotify) {
                auto *damage = reinterpret_cast<XDamageNotifyEvent *>(&event);
                XDamageSubtract(display, damage->damage, None, None);
                const auto found = damages.find(damage->drawable);
                if (found == damages.end() || ++found->second != 2)
                    continue;
                XWindowAttributes attributes;
                if (!XGetWindowAttributes(display, found->first, &attributes) || attributes.width < minWidth ||
                    !TitleOf(display, found->first).starts_with(title) || skip-- > 0)
                    continue;
                std::printf("%ld\n", long(damage->timestamp - pressed));
                XCloseDisplay(display);
                return 0;
            }
        }
        usleep(200);
    }
    std::fprintf(stderr, "no window titled %s drawn within 30 s of Enter\n", argv[1]);
    XCloseDisplay(display);
    return 1;
}
