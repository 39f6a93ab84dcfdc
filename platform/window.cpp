// The real window: SDL2 window, renderer and a streaming texture that the
// back buffer is copied into at every present; message processing.
#include <SDL.h>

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
static bool Closed = false;
static bool FocusLost = false;

static void SetIcon() {
    if (Req.iconId != 101) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(IconPixels), 32, 32, 32,
                                                           32 * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(Window, icon);
    SDL_FreeSurface(icon);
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
    Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    if (Renderer) {
        SDL_RenderSetLogicalSize(Renderer, ScreenW, ScreenH);
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, ScreenW,
                                    ScreenH);
    }
    if (!Texture) {
        CloseWindow();
        return false;
    }
    SetIcon();
    ApplyCursor();
    Closed = false;
    FocusLost = false;
    return true;
}

void CloseWindow() {
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
}

void ApplyCursor() { SDL_ShowCursor(Req.cursorShown ? SDL_ENABLE : SDL_DISABLE); }

void ShowBackBuffer() {
    if (!Texture) return;
    SDL_UpdateTexture(Texture, nullptr, Back, ScreenW * static_cast<int>(sizeof(uint32_t)));
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    SDL_RenderPresent(Renderer);
}

static void Handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        Closed = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Closed = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) FocusLost = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) FocusLost = false;
        // Redraw what was shown last after the window was uncovered.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED && Texture) {
            SDL_RenderClear(Renderer);
            SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
            SDL_RenderPresent(Renderer);
        }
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
    // In the background the game waits here, without spinning.
    while (FocusLost && !Closed && SDL_WaitEvent(&e)) Handle(e);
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
