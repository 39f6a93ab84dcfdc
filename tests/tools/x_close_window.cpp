// Asks an X window to close the way a window manager's close button does
// (a WM_DELETE_WINDOW message), for the scripts under Xvfb
// (tests/support/xvfb.sh).
// Usage: x_close_window <window id>. libX11 is loaded at run time so that no
// build target has to link it.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) return 1;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (!x11) return 1;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto send = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x11, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    if (!open || !atom || !send || !flush || !close) return 1;
    Display* display = open(nullptr);
    if (!display) return 1;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    e.xclient.message_type = atom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(atom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const Status ok = send(display, e.xclient.window, False, NoEventMask, &e);
    flush(display);
    close(display);
    return ok ? 0 : 1;
}
