// Times the game's start-up in the real window: prints CLOCK_REALTIME in
// nanoseconds on entering main (the libraries are loaded by then), runs
// GameMain and, at its first presented frame, prints the time again and
// closes the window, so the game takes its exit path. The caller notes the time before
// starting the process; the difference is start-up from process start to the
// first picture. Run from a run folder under a display; bench/game_bench.cpp does.
#include <SDL.h>

#include <cstdio>

#include "platform/probe.h"
#include "shell/game.h"
#include "tests/support/time_stamp.h"

namespace {

void OnPresent(int present) {
    if (present != 0) return;
    PrintTimeStamp();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace

int main() {
    PrintTimeStamp();
    probe::SetPresentProbe(OnPresent);
    return GameMain(nullptr, nullptr, "", 1);
}
