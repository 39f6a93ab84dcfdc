// A small window that takes the input focus for a while and goes away, as a
// launcher's splash or a notification does, for the script tests under Xvfb
// (tests/fullscreen_xserver_test.sh). Where the focus goes then is the
// window's revert-to: PointerRoot, the parent (the root) or None.
// Usage: x_take_focus pointerroot|parent|none <milliseconds>
// Exit 0 once the window is gone, 1 on bad arguments or no X server, 2 when
// the focus was not its own while it lived.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: x_take_focus pointerroot|parent|none <milliseconds>\n");
        return 1;
    }
    int revert = 0;
    if (std::strcmp(argv[1], "pointerroot") == 0) revert = RevertToPointerRoot;
    else if (std::strcmp(argv[1], "parent") == 0) revert = RevertToParent;
    else if (std::strcmp(argv[1], "none") == 0) revert = RevertToNone;
    else return 1;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = False;
    attributes.event_mask = StructureNotifyMask;
    const Window w = XCreateWindow(display, root, 20, 20, 200, 60, 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWEventMask | CWOverrideRedirect, &attributes);
    XStoreName(display, w, "x_take_focus");
    XMapRaised(display, w);
    XEvent e;
    do XWindowEvent(display, w, StructureNotifyMask, &e);
    while (e.type != MapNotify);
    XSetInputFocus(display, w, revert, CurrentTime);
    XSync(display, False);
    Window focus = 0;
    int was = 0;
    XGetInputFocus(display, &focus, &was);
    usleep(static_cast<useconds_t>(std::atoi(argv[2])) * 1000);
    XDestroyWindow(display, w);
    XSync(display, False);
    XCloseDisplay(display);
    return focus == w ? 0 : 2;
}
