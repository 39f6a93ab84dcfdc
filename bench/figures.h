// What bench/game_bench.cpp makes of what it reads, kept apart from the
// processes and the window so that tests/bench_figures_test.cpp can check it:
// statistics, /proc files, Google Benchmark's console rows, and telling the
// game's screens apart from the window's pixels, in a window or letterboxed
// full screen. frame_bench reads its own peak memory with StatusField too,
// and tests/tools/screen_check the screens.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace figures {

struct Spread {
    double min = 0, median = 0, max = 0;
};
// Min, median (the mean of the middle two for an even count) and max; all 0
// for no values.
Spread SpreadOf(std::vector<double> values);

// The whole of a (/proc) file; "" when it cannot be read.
std::string ReadFile(const std::string& path);
// utime + stime in clock ticks from the text of /proc/<pid>/stat (counted
// after the command name, which may hold spaces and parentheses); -1 when
// the text is not such a line.
long long CpuTicks(const std::string& stat);
// The number after "<field>" at the start of a line of /proc/<pid>/status
// (e.g. "VmHWM:" in kB, "Threads:"); -1 when no line has it.
long long StatusField(const std::string& status, const std::string& field);

// One line of Google Benchmark's console output:
// "<name> <time> <unit> <cpu> <unit> <iterations> [<counter>=<value>[k|M|G|m|u|n]...]".
struct BenchRow {
    std::string name, unit;
    double time = 0;
    std::vector<std::pair<std::string, double>> counters;
};
std::optional<BenchRow> ParseBenchRow(const std::string& line);

// A picture as 0xRRGGBB pixels, row by row.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};
struct Crop {
    int x, y, w, h;
};
// True when every pixel of the crop of img that is not black (the game's
// colour key) shows at x,y in shot, each channel within 6 levels, and the
// crop has at least one such pixel. False when either rectangle does not fit.
bool KeyedMatch(const Picture& shot, int x, int y, const Picture& img, Crop crop);

// The 640x480 frame that a screenshot of w x h shows as the game shows it
// full screen: nearest-neighbour scaled into the largest centred 4:3 box,
// black around it. None when a pixel around the box is not black, when a
// pixel in it is not the frame pixel under its centre (the picture cut,
// shifted or scaled otherwise), or when the box is smaller than the frame.
std::optional<Picture> Unletterbox(const Picture& shot);

// A BMP file's pixels (tests/tools/screen_check reads screenshots so); an
// empty picture when it cannot be read.
Picture LoadPicture(const std::string& path);

// The pictures of the game's run folder that tell its screens apart.
struct ScreenPictures {
    Picture title, hudScore, hudLife;
};
// Those of the run folder runDir (its img/).
ScreenPictures LoadScreenPictures(const std::string& runDir);
// The menu shows its title; play shows the HUD's score label and at least
// one full life slot, which neither the ready blink, the dimmed game over
// nor the results show.
bool IsMenu(const ScreenPictures& p, const Picture& shot);
bool IsPlay(const ScreenPictures& p, const Picture& shot);
// Full life slots in the HUD (0 to 5).
int LivesShown(const ScreenPictures& p, const Picture& shot);

}  // namespace figures
