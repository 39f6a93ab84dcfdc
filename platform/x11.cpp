// The X11 questions of the real window (platform/x11.h), asked of Xlib on
// SDL's own connection. SDL's X11 driver already depends on libX11; the game
// links it directly.
#include "platform/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace plat::x11 {
namespace {

Display* Dpy = nullptr;
::Window Win = 0;
::Window Root = 0;
bool FullScreen = false;
// A window manager runs: a _NET_SUPPORTING_WM_CHECK window that names
// itself (the name a dead one leaves behind points nowhere), watched for
// its end. It takes full screen when it lists _NET_WM_STATE_FULLSCREEN as
// supported: SDL asks only such a one.
::Window CheckWindow = 0;
bool TakesFullScreen = false;
// Where a full-screen window goes where no window manager takes full
// screen: the display SDL gave it, and, where that was the whole root
// window, the whole root at its size now.
struct Place {
    int x = 0, y = 0, w = 0, h = 0;
};
Place Target;
int RootW = 0, RootH = 0;

Atom CheckAtom = 0, StateAtom = 0, FullScreenAtom = 0, SupportedAtom = 0;

bool ErrorSeen = false;
int NoteError(Display*, XErrorEvent*) {
    ErrorSeen = true;
    return 0;
}

// Runs requests on a window that may be gone meanwhile; false when one of
// them failed.
template <typename F>
bool Quietly(F requests) {
    XSync(Dpy, False);
    ErrorSeen = false;
    const XErrorHandler previous = XSetErrorHandler(NoteError);
    requests();
    XSync(Dpy, False);
    XSetErrorHandler(previous);
    return !ErrorSeen;
}

// All of a property's values as longs, or none.
std::vector<unsigned long> Values(::Window w, Atom property, Atom type) {
    Atom got = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(Dpy, w, property, 0, 4096, False, type, &got, &format, &count, &left, &data) ==
            Success &&
        data && got == type && format == 32) {
        const auto* v = reinterpret_cast<const unsigned long*>(data);
        out.assign(v, v + count);
    }
    if (data) XFree(data);
    return out;
}

// Sees which window manager runs now, and watches its check window so that
// its end comes as a DestroyNotify.
void LookForManager() {
    CheckWindow = 0;
    TakesFullScreen = false;
    const std::vector<unsigned long> ids = Values(Root, CheckAtom, XA_WINDOW);
    if (ids.empty() || ids[0] == Root) return;
    const auto check = static_cast<::Window>(ids[0]);
    std::vector<unsigned long> again;
    // Watched before it is asked, so that an end after the answer is seen.
    Quietly([&] {
        XSelectInput(Dpy, check, StructureNotifyMask);
        again = Values(check, CheckAtom, XA_WINDOW);
    });
    if (again.empty() || again[0] != ids[0]) return;
    CheckWindow = check;
    const std::vector<unsigned long> supported = Values(Root, SupportedAtom, XA_ATOM);
    TakesFullScreen = std::find(supported.begin(), supported.end(), FullScreenAtom) != supported.end();
}

bool MarkedFullScreen() {
    const std::vector<unsigned long> state = Values(Win, StateAtom, XA_ATOM);
    return std::find(state.begin(), state.end(), FullScreenAtom) != state.end();
}

// With no window manager nobody else keeps the window's state: SDL sets it
// only before the window is shown, and asks a window manager after.
void MarkFullScreen() {
    if (MarkedFullScreen()) return;
    const long value = static_cast<long>(FullScreenAtom);
    XChangeProperty(Dpy, Win, StateAtom, XA_ATOM, 32, PropModeAppend, reinterpret_cast<const unsigned char*>(&value),
                    1);
}

// Asks a window manager for full screen as SDL does, for one that was not
// yet listening when SDL asked (it started with the game).
void AskFullScreen() {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Win;
    e.xclient.message_type = StateAtom;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;   // _NET_WM_STATE_ADD
    e.xclient.data.l[1] = static_cast<long>(FullScreenAtom);
    e.xclient.data.l[3] = 1;   // from an application
    XSendEvent(Dpy, Root, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
}

// A full-screen window: where a window manager takes full screen, it has
// been asked for it; elsewhere the window is marked full screen, for one
// that comes later, and placed over Target, without a border.
void Settle() {
    if (!FullScreen) return;
    if (TakesFullScreen) {
        if (!MarkedFullScreen()) AskFullScreen();
    } else {
        if (CheckWindow == 0) MarkFullScreen();
        XMoveResizeWindow(Dpy, Win, Target.x, Target.y, static_cast<unsigned>(Target.w),
                          static_cast<unsigned>(Target.h));
    }
    XFlush(Dpy);
}

bool Connect(SDL_Window* window) {
    Dpy = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Dpy = info.info.x11.display;
    Win = info.info.x11.window;
    Root = DefaultRootWindow(Dpy);
    return true;
}

// The root's size now, as the server has it (Xlib's DisplayWidth keeps the
// size the connection opened with).
void ReadRootSize() {
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(Dpy, Root, &root, &x, &y, &w, &h, &border, &depth)) {
        RootW = static_cast<int>(w);
        RootH = static_cast<int>(h);
    }
}

void Watch() {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    CheckAtom = XInternAtom(Dpy, "_NET_SUPPORTING_WM_CHECK", False);
    StateAtom = XInternAtom(Dpy, "_NET_WM_STATE", False);
    FullScreenAtom = XInternAtom(Dpy, "_NET_WM_STATE_FULLSCREEN", False);
    SupportedAtom = XInternAtom(Dpy, "_NET_SUPPORTED", False);
    // Added to what SDL may have asked of the root for itself.
    XWindowAttributes root;
    const long mask = XGetWindowAttributes(Dpy, Root, &root) ? root.your_event_mask : 0;
    XSelectInput(Dpy, Root, mask | StructureNotifyMask | PropertyChangeMask);
    LookForManager();
    Settle();
}

}  // namespace

bool WithoutDirectRendering(SDL_Window* window) {
    if (!Connect(window)) return false;
    int op = 0, ev = 0, err = 0;
    for (const char* ext : {"DRI3", "DRI2", "NV-GLX"})
        if (XQueryExtension(Dpy, ext, &op, &ev, &err)) return false;
    return true;
}

void Follow(SDL_Window* window, bool fullScreen) {
    if (!Connect(window)) return;
    FullScreen = fullScreen;
    ReadRootSize();
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) bounds = {0, 0, RootW, RootH};
    Target = {bounds.x, bounds.y, 0, 0};
    SDL_GetWindowSize(window, &Target.w, &Target.h);
    Watch();
}

void Renewed(SDL_Window* window) {
    if (Connect(window)) Watch();
}

void Forget() {
    Dpy = nullptr;
    Win = Root = CheckWindow = 0;
    FullScreen = TakesFullScreen = false;
}

bool Handle(const SDL_SysWMmsg& message) {
    if (!Dpy || message.subsystem != SDL_SYSWM_X11) return false;
    const XEvent& e = message.msg.x11.event;
    // Whether a window manager may have come or gone: the root's check
    // window named anew, the one watched ended, the window handed back to
    // the root.
    bool manager = false;
    switch (e.type) {
    case ConfigureNotify:
        if (e.xconfigure.window != Root) break;
        if (Target.x == 0 && Target.y == 0 && Target.w == RootW && Target.h == RootH)
            Target = {0, 0, e.xconfigure.width, e.xconfigure.height};
        RootW = e.xconfigure.width;
        RootH = e.xconfigure.height;
        Settle();
        break;
    case PropertyNotify:
        manager = e.xproperty.window == Root && e.xproperty.atom == CheckAtom;
        break;
    case DestroyNotify:
        manager = CheckWindow != 0 && e.xdestroywindow.window == CheckWindow;
        break;
    case ReparentNotify:
        manager = e.xreparent.window == Win && e.xreparent.parent == Root;
        break;
    case FocusOut:
        return e.xfocus.window == Win && CheckWindow == 0 && e.xfocus.detail == NotifyPointer &&
               e.xfocus.mode == NotifyNormal;
    default:
        break;
    }
    if (manager) {
        LookForManager();
        Settle();
    }
    return false;
}

bool WithoutWindowManager() { return Dpy && CheckWindow == 0; }

bool KeysReachWindow() {
    if (!WithoutWindowManager()) return false;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(Dpy, &focus, &revert);
    if (focus == Win) return true;
    if (focus == None) return Quietly([] { XSetInputFocus(Dpy, Win, RevertToPointerRoot, CurrentTime); });
    if (focus != PointerRoot && focus != Root) return false;
    ::Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned buttons = 0;
    return XQueryPointer(Dpy, Root, &root, &child, &rx, &ry, &wx, &wy, &buttons) && child == Win;
}

}  // namespace plat::x11
