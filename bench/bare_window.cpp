// The least an SDL2 program does to show a picture, the yardstick for the
// game's start-up in bench/game_bench.cpp: SDL_Init(VIDEO), a 640x480
// window, one cleared frame shown, quit; linked with SDL2 alone, nothing of
// the game. It shows the frame the way the game does on the machine, which
// game_bench passes on:
//   bare_window surface    the window surface, with
//                          SDL_HINT_FRAMEBUFFER_ACCELERATION "0" as the game
//                          sets it (no OpenGL)
//   bare_window renderer   SDL's default renderer
// Prints CLOCK_REALTIME in nanoseconds on entering main and again right after
// the frame is shown, one per line, as startup_probe does; the caller notes
// the time before starting the process.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "tests/support/time_stamp.h"

namespace {

int Fail() {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    PrintTimeStamp();
    const bool surface = argc == 2 && std::strcmp(argv[1], "surface") == 0;
    if (!surface && !(argc == 2 && std::strcmp(argv[1], "renderer") == 0)) {
        std::fprintf(stderr, "usage: bare_window surface|renderer\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail();
    SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          640, 480, 0);
    if (!window) return Fail();
    if (surface) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* s = SDL_GetWindowSurface(window);
        if (!s || SDL_FillRect(s, nullptr, 0) != 0 || SDL_UpdateWindowSurface(window) != 0) return Fail();
        PrintTimeStamp();
    } else {
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) return Fail();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        PrintTimeStamp();
        SDL_DestroyRenderer(renderer);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
