// Times the game's start-up in the real window: prints CLOCK_REALTIME in
// nanoseconds on entering main (the libraries are loaded by then), runs
// GameMain and, at its first presented frame, prints the time again and
// closes the window, so the game takes its exit path. The caller notes the time before
// starting the process; the difference is start-up from process start to the
// first picture. Run from a run folder under a display; bench/game_bench.cpp does.
#include <SDL.h>
#include <time.h>

#include <cstdio>

#include "platform/probe.h"
#include "shell/game.h"

namespace {

void PrintNow() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    std::printf("%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
    std::fflush(stdout);
}

void OnPresent(int present) {
    if (present != 0) return;
    PrintNow();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace

int main() {
    PrintNow();
    probe::SetPresentProbe(OnPresent);
    return GameMain(nullptr, nullptr, "", 1);
}
