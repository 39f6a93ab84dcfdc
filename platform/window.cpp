// The real window and message processing. A frame reaches the screen one of
// two ways, chosen once per window by ChooseSurface below: copied into SDL's
// window surface (no OpenGL at all), or through an SDL renderer and a
// streaming texture (the accelerated path, and where there is no window
// surface, or it is lost later). The pixel work of the surface path is in
// present_pixels.cpp.
#include <SDL.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/present_pixels.h"
#include "platform/state.h"
#include "platform/video.h"
#include "platform/x11.h"

namespace plat {

static const uint32_t IconPixels[] = {
#include "game_icon.inc"
};
static_assert(sizeof(IconPixels) == 32 * 32 * sizeof(uint32_t), "the icon is 32x32");

static SDL_Window* Window = nullptr;
static SDL_Renderer* Renderer = nullptr;
static SDL_Texture* Texture = nullptr;
static bool SurfacePath = false;
static char PathName[64] = "";
static bool Closed = false;
static bool FocusLost = false;
// The surface path keeps the last presented frame: a present sends only the
// spans of the rows that changed since, and a redraw (window uncovered,
// resized) shows it again even after the game has cleared the back buffer
// for the next frame.
static uint32_t Shown[ScreenW * ScreenH];
constexpr int MaxBands = 16;   // rectangles one present sends at most
// WholeFrame asks the next send for all of Shown: set when the window opens,
// on the window events that may leave it blank or resized (exposed, shown,
// restored, resized), when the surface's size or layout differs from the
// one last taken, and after a send that failed. Otherwise the surface
// still holds Shown as last sent, and a present writes and sends only the
// spans that changed.
static bool WholeFrame = true;
static SurfaceScaler Scaler;

static void SetIcon() {
    if (Req.iconId != 101) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(IconPixels), 32, 32, 32,
                                                           32 * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(Window, icon);
    SDL_FreeSurface(icon);
}

// ---- which path -----------------------------------------------------------------

static bool EnvSet(const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v;
}

// Mesa's reading of a boolean variable.
static bool EnvTrue(const char* name) {
    const char* v = SDL_getenv(name);
    if (!v) return false;
    for (const char* t : {"1", "true", "yes", "y"})
        if (SDL_strcasecmp(v, t) == 0) return true;
    return false;
}

static bool GpuDevicePresent() {
    if (access("/dev/nvidiactl", F_OK) == 0) return true;
    DIR* dir = opendir("/dev/dri");
    if (!dir) return false;
    bool found = false;
    while (const dirent* d = readdir(dir))
        if (std::strncmp(d->d_name, "renderD", 7) == 0) found = true;
    closedir(dir);
    return found;
}

// The accelerated renderer pays off only on a real GPU. Where OpenGL would be
// a software rasteriser (Mesa's llvmpipe, softpipe, swrast: VMs, CI, PCs
// without a GPU driver) it costs ~200 ms to create and ~2 ms a frame, while
// the window surface costs ~0.1 ms. Decided from cheap signals, without
// creating a GL context; SDL_RENDER_DRIVER, when set, asks for the renderer.
static bool ChooseSurface() {
    if (EnvSet("SDL_RENDER_DRIVER")) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && SDL_strcmp(driver, "kmsdrm") == 0) return false;   // a GPU by definition
    if (EnvTrue("LIBGL_ALWAYS_SOFTWARE")) return true;
    if (const char* g = SDL_getenv("GALLIUM_DRIVER"))
        for (const char* soft : {"llvmpipe", "softpipe", "swrast"})
            if (SDL_strcasecmp(g, soft) == 0) return true;
    if (!GpuDevicePresent()) return true;
    return x11::WithoutDirectRendering(Window);
}

// What present_pixels.cpp needs to know of a surface's format; false for
// one it cannot write (a palette).
static bool LayoutOf(const SDL_PixelFormat* f, PixelLayout* layout) {
    if (SDL_ISPIXELFORMAT_INDEXED(f->format) || SDL_ISPIXELFORMAT_FOURCC(f->format)) return false;
    *layout = {f->BytesPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask};
    return true;
}

// A window surface the surface path can write into.
static bool UsableSurface(SDL_Surface* s) {
    PixelLayout layout;
    return s && LayoutOf(s->format, &layout) &&
           Scaler.TakeSurface({s->pixels, s->w, s->h, s->pitch, layout});
}

// The renderer and its texture, for a window that shows no surface; false
// when SDL has none for it either.
static bool OpenRenderer() {
    Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    if (Renderer) {
        SDL_RenderSetLogicalSize(Renderer, ScreenW, ScreenH);
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, ScreenW,
                                    ScreenH);
    }
    if (!Texture) return false;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(Renderer, &info);
    std::snprintf(PathName, sizeof PathName, "renderer %s", info.name);
    return true;
}

bool OpenWindow() {
    // The game paces itself with Sleep(17): a present must never wait.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Every message already queued is handled by the next PumpMessages.
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    const Uint32 flags = Req.windowed ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP);
    Window = SDL_CreateWindow(Req.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenW,
                              ScreenH, flags);
    if (!Window) return false;
    SurfacePath = ChooseSurface();
    if (SurfacePath) {
        // Without this SDL backs the window surface with an OpenGL texture
        // again. A normal-priority hint: SDL_FRAMEBUFFER_ACCELERATION wins.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Some video drivers (SDL's Wayland one) have no window surface at
        // all: the renderer below shows the frames there.
        SurfacePath = UsableSurface(SDL_GetWindowSurface(Window));
    }
    if (SurfacePath) {
        std::snprintf(PathName, sizeof PathName, "surface");
    } else if (!OpenRenderer()) {
        CloseWindow();
        return false;
    }
    x11::Follow(Window, !Req.windowed);
    SetIcon();
    ApplyCursor();
    Closed = false;
    FocusLost = false;
    // Black until the first present, as a new window is.
    std::memset(Shown, 0, sizeof Shown);
    WholeFrame = true;
    return true;
}

void CloseWindow() {
    x11::Forget();
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
    SurfacePath = false;
    PathName[0] = '\0';
    WholeFrame = true;
}

const char* PresentPathName() { return PathName; }

void ApplyCursor() { SDL_ShowCursor(Req.cursorShown ? SDL_ENABLE : SDL_DISABLE); }

// ---- the surface path --------------------------------------------------------------

// The window surface lost after the start (SDL_GetWindowSurface fails after
// a resize) or in a format the surface path cannot write: the renderer
// takes over for the rest of the session, as it does at the start where
// there is no surface, holding the last frame shown for a redraw.
static void TakeRenderer() {
    SurfacePath = false;
    if (!OpenRenderer()) return;
    SDL_UpdateTexture(Texture, nullptr, Shown, ScreenW * static_cast<int>(sizeof(uint32_t)));
    x11::Renewed(Window);   // an OpenGL renderer makes the X window anew
}

// The window surface, locked, with Scaler set to write into it; WholeFrame
// set when its size or format differs from the last send's. Null when the
// renderer has taken over, or the surface cannot be locked now.
static SDL_Surface* LockSurfaceOrTakeRenderer() {
    SDL_Surface* s = SDL_GetWindowSurface(Window);
    PixelLayout layout;
    if (!s || !LayoutOf(s->format, &layout)) {
        TakeRenderer();
        return nullptr;
    }
    if (!Scaler.LastSurfaceMatches(s->w, s->h, layout)) WholeFrame = true;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) {
        WholeFrame = true;
        return nullptr;
    }
    if (!Scaler.TakeSurface({s->pixels, s->w, s->h, s->pitch, layout})) {
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        TakeRenderer();
        return nullptr;
    }
    return s;
}

// All of Shown to the window surface, letterboxed. False when it could not
// be sent; WholeFrame then stays set.
static bool SendWhole(SDL_Surface* s) {
    Scaler.WriteWhole(Shown);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return SDL_UpdateWindowSurface(Window) == 0;
}

// Takes what changed in Back into Shown and shows it. Where the surface
// holds Shown as last sent, each changed row's changed span goes into the
// surface pixels it covers in the same pass, and only the rectangles they
// make are sent; else all of Shown is written and sent.
static void ShowOnSurface() {
    Box bands[MaxBands];
    SDL_Surface* s = LockSurfaceOrTakeRenderer();
    if (!s || WholeFrame) {
        CopyChangedSpans(Shown, Back, bands, MaxBands);
        if (s) WholeFrame = !SendWhole(s);
        return;
    }
    const int count = CopyChangedSpans(Shown, Back, bands, MaxBands, &Scaler);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_Rect rects[MaxBands];
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        const Box t = Scaler.Target(bands[i]);
        if (t.w > 0 && t.h > 0) rects[sent++] = {t.x, t.y, t.w, t.h};
    }
    if (sent > 0 && SDL_UpdateWindowSurfaceRects(Window, rects, sent) != 0) WholeFrame = true;
}

// ---- presenting -------------------------------------------------------------------

static void RenderTexture() {
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    SDL_RenderPresent(Renderer);
}

void ShowBackBuffer() {
    if (SurfacePath) ShowOnSurface();
    if (SurfacePath || !Texture) return;
    SDL_UpdateTexture(Texture, nullptr, Back, ScreenW * static_cast<int>(sizeof(uint32_t)));
    RenderTexture();
}

// Redraws what was presented last after the window was uncovered, from the
// kept frame (or the texture): by then the game may have cleared the back
// buffer for its next frame. Called on the expose event, which has just set
// WholeFrame.
static void Redraw() {
    if (SurfacePath) {
        if (SDL_Surface* s = LockSurfaceOrTakeRenderer()) WholeFrame = !SendWhole(s);
    }
    if (!SurfacePath && Texture) RenderTexture();
}

static void Handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        Closed = true;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            WholeFrame = true;
            break;
        default:   // focus, the pointer, a move: the window keeps what it shows
            break;
        }
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Closed = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) FocusLost = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) FocusLost = false;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Redraw();
        break;
    case SDL_KEYDOWN:
        // On an X server without a window manager keys can reach the
        // window with no focus event SDL would report.
        if (x11::WithoutWindowManager()) FocusLost = false;
        break;
    case SDL_SYSWMEVENT:
        if (x11::Handle(*e.syswm.msg)) FocusLost = true;
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        HandlePadEvent(&e);
        break;
    default:
        break;
    }
}

int PumpWindow() {
    SDL_Event e;
    while (!Closed && SDL_PollEvent(&e)) Handle(e);
    if (QuitSignalled()) Closed = true;
    // In the background the game waits here, without spinning; a quit
    // signal still ends the wait within a tenth of a second, and so does
    // the focus coming back where SDL does not report it.
    while (FocusLost && !Closed) {
        if (SDL_WaitEventTimeout(&e, 100)) Handle(e);
        if (QuitSignalled()) Closed = true;
        if (FocusLost && x11::KeysReachWindow()) FocusLost = false;
    }
    return Closed ? 1 : 0;
}

}  // namespace plat

using namespace plat;

int PresentFrame() {
    if (Logging()) Log("PresentFrame()");
    if (HL.enabled) {
        HeadlessPresent();
        RunPresentProbe();
        return 0;
    }
    if (!Started) return -1;
    ShowBackBuffer();
    RunPresentProbe();
    return 0;
}
