#pragma once
// Keeps a window off the taskbar and the pager, as a till's one program should be: the
// tool-window style on Windows, the skip-taskbar and skip-pager states on X11.
class QWindow;

namespace tovan::platform {

// Call before each time the window is mapped (the window system drops the states of a hidden
// window); the toolkit keeps them beside its own when it maps the window. Nothing happens on a
// platform without a taskbar (offscreen).
void KeepOffTaskbar(QWindow *window);

}  // namespace tovan::platform
