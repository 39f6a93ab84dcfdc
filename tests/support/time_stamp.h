// The start-up time stamps of tests/tools/startup_probe and bench/bare_window:
// CLOCK_REALTIME in nanoseconds, one line, flushed at once, so that
// bench/game_bench.cpp can set them against the time it started the process.
// Header only: bare_window links nothing but SDL2.
#pragma once
#include <time.h>

#include <cstdio>

inline void PrintTimeStamp() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    std::printf("%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
    std::fflush(stdout);
}
