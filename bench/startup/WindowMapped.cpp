// bench_window_mapped TITLE PROGRAM [ARGS...]: starts the program and prints the milliseconds
// from its start until a top-level window whose title begins so is mapped, and until its first
// picture is drawn into it (the damage the X server reports after its own one at the map); then
// ends the program.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/XWindowTitle.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

using tovan::bench::IgnoreXErrors;
using tovan::bench::TitleOf;

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_window_mapped TITLE PROGRAM [ARGS...]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int damageEvent = 0, damageError = 0;
    const bool damageKnown = XDamageQueryExtension(display, &damageEvent, &damageError);
    int result = 1;
    const auto limit = start + std::chrono::seconds(30);
    const auto ms = [&](std::chrono::steady_clock::time_point at) {
        return std::chrono::duration<double, std::milli>(at - start).count();
    };
    Window shown = None;
    double mappedAt = 0;
    int damages = 0;
    while (std::chrono::steady_clock::now() < limit) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (shown == None && event.type == MapNotify &&
                TitleOf(display, event.xmap.window).starts_with(argv[1])) {
                mappedAt = ms(std::chrono::steady_clock::now());
                shown = event.xmap.window;
                if (!damageKnown) {
                    std::printf("%.1f 0\n", mappedAt);
                    result = 0;
                    goto done;
                }
                XDamageCreate(display, shown, XDamageReportNonEmpty);
                XFlush(display);
            } else if (shown != None && event.type == damageEvent + XDamageNotify &&
                       reinterpret_cast<XDamageNotifyEvent *>(&event)->drawable == shown) {
                // The first damage is the server's own, as the window becomes viewable; the next
                // one is the program's first picture.
                XDamageSubtract(display, reinterpret_cast<XDamageNotifyEvent *>(&event)->damage, None, None);
                if (++damages == 2) {
                    std::printf("%.1f %.1f\n", mappedAt, ms(std::chrono::steady_clock::now()));
                    result = 0;
                    goto done;
                }
            }
        }
        usleep(200);
    }
    std::fprintf(stderr, "no window titled %s drawn within 30 s\n", argv[1]);
done:
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return result;
}
