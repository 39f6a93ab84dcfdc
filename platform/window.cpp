// The real window and message processing. A frame reaches the screen one of
// two ways, chosen once per window by ChooseSurface below: copied into SDL's
// window surface (no OpenGL at all), or through an SDL renderer and a
// streaming texture (the accelerated path).
#include <SDL.h>
#include <SDL_syswm.h>
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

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
// A 640x480 surface of the back buffer's format keeps the last presented
// frame, so a present copies and sends only the rows that changed since.
// WholeFrame asks the next present to send all of it: set when the window
// opens, on every window event (exposed, resized, full screen, focus) and
// after any present that scaled or converted, i.e. whenever the surface or
// the window's contents may no longer be that frame.
static bool WholeFrame = true;
static SDL_Surface* LastSurface = nullptr;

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
        if (!SDL_GetWindowSurface(Window)) {
            CloseWindow();
            return false;
        }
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
    WholeFrame = true;
    LastSurface = nullptr;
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
    LastSurface = nullptr;
}

const char* PresentPathName() { return PathName; }

void ApplyCursor() { SDL_ShowCursor(Req.cursorShown ? SDL_ENABLE : SDL_DISABLE); }

// ---- the surface path --------------------------------------------------------------

// Where the 640x480 picture goes in a w x h surface: the largest centred
// rectangle of its aspect, as SDL_RenderSetLogicalSize places it.
static SDL_Rect Letterbox(int w, int h) {
    SDL_Rect r{0, 0, w, h};
    if (w * ScreenH > h * ScreenW) {
        r.w = h * ScreenW / ScreenH;
        r.x = (w - r.w) / 2;
    } else if (w * ScreenH < h * ScreenW) {
        r.h = w * ScreenH / ScreenW;
        r.y = (h - r.h) / 2;
    }
    return r;
}

// Nearest-neighbour scaling into the letterbox, black around it. The source
// column of each target column is kept until the surface size changes.
static void ScaleInto(SDL_Surface* s) {
    static std::vector<uint16_t> column;
    static int columnW = 0;
    const SDL_Rect r = Letterbox(s->w, s->h);
    if (columnW != r.w) {
        column.resize(static_cast<size_t>(r.w));
        for (int x = 0; x < r.w; ++x) column[static_cast<size_t>(x)] = static_cast<uint16_t>((2 * x + 1) * ScreenW / (2 * r.w));
        columnW = r.w;
    }
    auto* base = static_cast<uint8_t*>(s->pixels);
    const size_t rowBytes = static_cast<size_t>(s->w) * 4;
    int lastSource = -1;
    const uint32_t* lastRow = nullptr;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * static_cast<size_t>(s->pitch));
        if (y < r.y || y >= r.y + r.h) {
            std::memset(row, 0, rowBytes);
            continue;
        }
        const int source = (2 * (y - r.y) + 1) * ScreenH / (2 * r.h);
        if (source == lastSource) {
            std::memcpy(row, lastRow, rowBytes);
            continue;
        }
        std::memset(row, 0, static_cast<size_t>(r.x) * 4);
        const uint32_t* from = Back + source * ScreenW;
        uint32_t* to = row + r.x;
        for (int x = 0; x < r.w; ++x) to[x] = from[column[static_cast<size_t>(x)]];
        std::memset(row + r.x + r.w, 0, static_cast<size_t>(s->w - r.x - r.w) * 4);
        lastSource = source;
        lastRow = row;
    }
}

// Any other surface format: SDL converts and scales (nearest-neighbour).
static void BlitInto(SDL_Surface* s) {
    SDL_Surface* back = SDL_CreateRGBSurfaceWithFormatFrom(Back, ScreenW, ScreenH, 32, ScreenW * 4,
                                                           SDL_PIXELFORMAT_RGB888);
    if (!back) return;
    SDL_Rect r = Letterbox(s->w, s->h);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_BlitScaled(back, nullptr, s, &r);
    SDL_FreeSurface(back);
}

// Copies the rows of Back that differ from the surface's into it and returns
// the changed bands, nearby ones joined: one rectangle costs little next to
// the round trip every update makes anyway.
static int CopyChangedRows(SDL_Surface* s, SDL_Rect* bands, int maxBands) {
    constexpr int Join = 8;   // rows of gap a band may swallow
    auto* base = static_cast<uint8_t*>(s->pixels);
    int count = 0;
    for (int y = 0; y < ScreenH; ++y) {
        void* row = base + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
        const uint32_t* from = Back + y * ScreenW;
        if (std::memcmp(row, from, ScreenW * 4) == 0) continue;
        std::memcpy(row, from, ScreenW * 4);
        SDL_Rect* last = count > 0 ? &bands[count - 1] : nullptr;
        if (last && (y - (last->y + last->h) <= Join || count == maxBands)) {
            last->h = y + 1 - last->y;
        } else {
            bands[count++] = {0, y, ScreenW, 1};
        }
    }
    return count;
}

static void ShowOnSurface() {
    // SDL drops the surface when the window changes size; this gets the new one.
    SDL_Surface* s = SDL_GetWindowSurface(Window);
    if (!s) return;
    const bool xrgb = s->format->format == SDL_PIXELFORMAT_RGB888;
    const bool same = xrgb && s->w == ScreenW && s->h == ScreenH;
    if (s != LastSurface) WholeFrame = true;
    LastSurface = s;
    if (!same) {
        WholeFrame = true;
        if (!xrgb) {
            BlitInto(s);
        } else {
            if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
            ScaleInto(s);
            if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        }
        SDL_UpdateWindowSurface(Window);
        return;
    }
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    SDL_Rect bands[16];
    const int count = CopyChangedRows(s, bands, 16);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (WholeFrame) {
        WholeFrame = SDL_UpdateWindowSurface(Window) != 0;
    } else if (count > 0 && SDL_UpdateWindowSurfaceRects(Window, bands, count) != 0) {
        WholeFrame = true;
    }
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

// Redraws what was shown last after the window was uncovered. After a size
// change SDL has dropped the old surface; the back buffer still holds the
// last presented picture until the game draws the next frame.
static void Redraw() {
    if (SurfacePath) {
        if (SDL_UpdateWindowSurface(Window) != 0) ShowOnSurface();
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
