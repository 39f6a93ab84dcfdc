// Internal to platform/: what the real window (window.cpp) asks of its X
// server, through Xlib on the connection SDL's X11 driver opened. Outside
// X11 (SDL's Wayland or kmsdrm driver) every call answers as if nothing were
// there: false, and nothing done.
#pragma once

struct SDL_Window;
struct SDL_SysWMmsg;

namespace plat::x11 {

// Whether the window's X server offers no direct rendering (no DRI3, DRI2
// or NV-GLX: Xvfb, Xvnc, a remote display), so that OpenGL there would be
// Mesa's software rasteriser. ChooseSurface asks once, when the window opens.
bool WithoutDirectRendering(SDL_Window* window);

// OpenWindow, once its window is shown: from now on SDL passes every X
// event on as an SDL_SYSWMEVENT, which PumpWindow hands to Handle, and the
// root window's size, a window manager's arrival and leaving, and the focus
// are followed. A full-screen window carries _NET_WM_STATE_FULLSCREEN, so
// that a window manager started later keeps it full screen; where none runs
// that takes full screen, it is placed over the display SDL gave it, as a
// window manager would.
void Follow(SDL_Window* window, bool fullScreen);
// The same for the X window an OpenGL renderer has made anew (TakeRenderer),
// keeping the place followed so far.
void Renewed(SDL_Window* window);
// CloseWindow: nothing is followed any more.
void Forget();

// One X event, as PumpWindow receives it. The root's size changed (RandR),
// a window manager came or went, the window was given back to the root: a
// full-screen window without a window manager that takes full screen is
// placed over the whole screen again, at its size now. Relies on SDL seeing
// the window's resize, on which the picture is drawn again at that size.
// True where the window's keys have just gone elsewhere without SDL telling
// (no window manager, the focus leaving PointerRoot or the root while the
// pointer was over the window).
bool Handle(const SDL_SysWMmsg& message);

// Whether the window is on an X server where no window manager runs (no
// live _NET_SUPPORTING_WM_CHECK window), as Follow and Handle last saw.
bool WithoutWindowManager();

// PumpWindow, while the game waits in the background: whether, with no
// window manager, the window's keys reach it again, the focus given back to
// it in any way X allows: to the window itself, or to PointerRoot or the
// root with the pointer over the window (SDL reports neither of these two).
// Where the focus has gone to None, which nobody will ever change there,
// the window takes it. False whenever a window manager runs: that gives the
// focus back, and SDL reports it.
bool KeysReachWindow();

}  // namespace plat::x11
