// The real window and message processing. A frame reaches the screen one of
// two ways, chosen once per window by ChooseSurface below: copied into SDL's
// window surface (no OpenGL at all), or through an SDL renderer and a
// streaming texture (the accelerated path, and where there is no window
// surface). The pixel work of the surface path is in present_pixels.cpp.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/present_pixels.h"
#include "platform/state.h"
#include "platform/video.h"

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
// rows that changed since, and a redraw (window uncovered, resized) shows it
// again even after the game has cleared the back buffer for the next frame.
static uint32_t Shown[ScreenW * ScreenH];
constexpr int MaxBands = 16;   // rectangles one present sends at most
// WholeFrame asks the next send for all of Shown: set when the window opens,
// on every window event (exposed, resized, full screen, focus), when the
// surface's size or format differs from the last send's, and after a send
// that failed. Otherwise the surface still holds Shown as last sent.
static bool WholeFrame = true;
static int SentW = 0, SentH = 0;
static Uint32 SentFormat = SDL_PIXELFORMAT_UNKNOWN;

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

// An X server that offers no direct rendering (Xvfb, Xvnc, a remote display)
// leaves Mesa only its software rasteriser. libX11 is already loaded by SDL's
// X11 driver; we only borrow XQueryExtension from it.
static bool XServerWithoutDirectRendering() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(Window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return false;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
    bool direct = true;
    if (query) {
        int op = 0, ev = 0, err = 0;
        direct = false;
        for (const char* ext : {"DRI3", "DRI2", "NV-GLX"})
            if (query(info.info.x11.display, ext, &op, &ev, &err)) direct = true;
    }
    dlclose(x11);
    return !direct;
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
    return XServerWithoutDirectRendering();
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
        SurfacePath = SDL_GetWindowSurface(Window) != nullptr;
    }
    if (SurfacePath) {
        std::snprintf(PathName, sizeof PathName, "surface");
    } else {
        Renderer = SDL_CreateRenderer(Window, -1, 0);
        if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
        if (Renderer) {
            SDL_RenderSetLogicalSize(Renderer, ScreenW, ScreenH);
            Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                        ScreenW, ScreenH);
        }
        if (!Texture) {
            CloseWindow();
            return false;
        }
        SDL_RendererInfo info;
        SDL_GetRendererInfo(Renderer, &info);
        std::snprintf(PathName, sizeof PathName, "renderer %s", info.name);
    }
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
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
    SurfacePath = false;
    PathName[0] = '\0';
    WholeFrame = true;
    SentW = SentH = 0;
    SentFormat = SDL_PIXELFORMAT_UNKNOWN;
}

const char* PresentPathName() { return PathName; }

void ApplyCursor() { SDL_ShowCursor(Req.cursorShown ? SDL_ENABLE : SDL_DISABLE); }

// ---- the surface path --------------------------------------------------------------

// Any surface format but XRGB8888: SDL converts and scales (nearest-neighbour).
static bool BlitInto(SDL_Surface* s) {
    SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormatFrom(Shown, ScreenW, ScreenH, 32, ScreenW * 4,
                                                            SDL_PIXELFORMAT_RGB888);
    if (!shown) return false;
    const Box box = Letterbox(s->w, s->h);
    SDL_Rect r{box.x, box.y, box.w, box.h};
    const bool done = SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0)) == 0 &&
                      SDL_BlitScaled(shown, nullptr, s, &r) == 0;
    SDL_FreeSurface(shown);
    return done;
}

// All of Shown to the window surface, scaled or converted as it needs. False
// when it could not be sent; WholeFrame then stays set.
static bool SendWhole(SDL_Surface* s) {
    if (s->format->format != SDL_PIXELFORMAT_RGB888) {
        if (!BlitInto(s)) return false;
    } else {
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
        ScaleLetterboxed(Shown, s->pixels, s->w, s->h, s->pitch);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    }
    return SDL_UpdateWindowSurface(Window) == 0;
}

// The window surface, and whether it is still the size and format of the
// last send (else WholeFrame is set). SDL drops the surface when the window
// changes size; this gets the new one.
static SDL_Surface* CurrentSurface() {
    SDL_Surface* s = SDL_GetWindowSurface(Window);
    if (!s) {
        WholeFrame = true;
        return nullptr;
    }
    if (s->w != SentW || s->h != SentH || s->format->format != SentFormat) WholeFrame = true;
    SentW = s->w;
    SentH = s->h;
    SentFormat = s->format->format;
    return s;
}

// Takes the rows of Back that changed into Shown and sends them: where the
// surface is 640x480 XRGB8888 and holds Shown as last sent, each changed row
// goes into it in the same pass and only the bands are sent; else all of
// Shown, unless nothing changed since a whole send.
static void ShowOnSurface() {
    RowBand bands[MaxBands];
    SDL_Surface* s = CurrentSurface();
    const bool rowsOnly = s && !WholeFrame && s->format->format == SDL_PIXELFORMAT_RGB888 && s->w == ScreenW &&
                          s->h == ScreenH && !(SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0);
    if (rowsOnly) {
        const int count = TakeChangedRows(Shown, Back, bands, MaxBands, s->pixels, s->pitch);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        SDL_Rect rects[MaxBands];
        for (int i = 0; i < count; ++i) rects[i] = {0, bands[i].y, ScreenW, bands[i].h};
        if (count > 0 && SDL_UpdateWindowSurfaceRects(Window, rects, count) != 0) WholeFrame = true;
        return;
    }
    const int count = TakeChangedRows(Shown, Back, bands, MaxBands);
    if (s && (WholeFrame || count > 0)) WholeFrame = !SendWhole(s);
}

// ---- presenting -------------------------------------------------------------------

static void RenderTexture() {
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    SDL_RenderPresent(Renderer);
}

void ShowBackBuffer() {
    if (SurfacePath) {
        ShowOnSurface();
        return;
    }
    if (!Texture) return;
    SDL_UpdateTexture(Texture, nullptr, Back, ScreenW * static_cast<int>(sizeof(uint32_t)));
    RenderTexture();
}

// Redraws what was presented last after the window was uncovered, from the
// kept frame (or the texture): by then the game may have cleared the back
// buffer for its next frame. Called on the expose event, which has just set
// WholeFrame.
static void Redraw() {
    if (SurfacePath) {
        if (SDL_Surface* s = CurrentSurface()) WholeFrame = !SendWhole(s);
    } else if (Texture) {
        RenderTexture();
    }
}

static void Handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        Closed = true;
        break;
    case SDL_WINDOWEVENT:
        WholeFrame = true;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Closed = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) FocusLost = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) FocusLost = false;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Redraw();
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
    // signal still ends the wait within a tenth of a second.
    while (FocusLost && !Closed) {
        if (SDL_WaitEventTimeout(&e, 100)) Handle(e);
        if (QuitSignalled()) Closed = true;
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
