// The least an SDL2 program does to show a picture, the yardstick for the
// game's start-up in scripts/bench: SDL_Init(VIDEO), a 640x480 window, SDL's
// default renderer, one cleared and presented frame, quit. Linked with SDL2
// alone, nothing of the game. Prints CLOCK_REALTIME in nanoseconds on
// entering main and again right after the present, one per line, as
// startup_probe does; the caller notes the time before starting the process.
#include <SDL.h>
#include <time.h>

#include <cstdio>

namespace {

void PrintNow() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    std::printf("%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
    std::fflush(stdout);
}

}  // namespace

int main(int, char**) {
    PrintNow();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          640, 480, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    PrintNow();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
