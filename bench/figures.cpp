/*
 * Turns what the bench reads into figures: spreads of timings, numbers taken out of /proc text,
 * Google Benchmark console rows, and the game's screens recognised in screenshots. Unletterbox
 * turns a full-screen capture back into a 640x480 frame. KeyedMatch then checks crops of the run
 * folder's pictures at fixed places in that frame, and IsMenu, IsPlay and LivesShown are built on
 * it. Apart from ReadFile, every function works only on its arguments.
 */
#include "bench/figures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace figures {

// The values are taken by value, so sorting does not reorder the caller's. For {3, 1, 2, 4} the
// sort gives 1..4 and the median (2 + 3) / 2 = 2.5.
Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

long long CpuTicks(const std::string& stat) {
    // rfind finds the last ')', because the command name inside the parentheses may itself hold
    // ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // After the name: state (field 3) ... utime (14), stime (15).
    std::istringstream rest(stat.substr(close + 1));
    std::string field;
    long long utime = -1, stime = -1;
    // i numbers the fields from 3, the state right after ')'. The loop stops after field 15 or
    // when the tokens run out, which leaves -1 in utime or stime.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

long long StatusField(const std::string& status, const std::string& field) {
    std::istringstream in(status);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size(), field) == 0) return std::atoll(line.c_str() + field.size());
    return -1;
}

std::optional<BenchRow> ParseBenchRow(const std::string& line) {
    std::istringstream in(line);
    BenchRow row;
    std::string cpu, cpuUnit, iterations, counter;
    // The CPU time and its unit are read only to step past them to the iteration count.
    if (!(in >> row.name >> row.time >> row.unit >> cpu >> cpuUnit >> iterations)) return std::nullopt;
    // Header, separator and context lines fail here, since they do not start with BM_ or their
    // sixth token is not a number.
    if (row.name.compare(0, 3, "BM_") != 0 || iterations.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    while (in >> counter) {
        const size_t eq = counter.find('=');
        if (eq == std::string::npos) return std::nullopt;
        char* end = nullptr;
        double value = std::strtod(counter.c_str() + eq + 1, &end);
        // "bytes=1.5k" becomes 1500 and "t=2m" becomes 0.002.
        static const std::pair<char, double> kScale[] = {{'k', 1e3},  {'M', 1e6},  {'G', 1e9},  {'T', 1e12},
                                                         {'m', 1e-3}, {'u', 1e-6}, {'n', 1e-9}, {'p', 1e-12}};
        for (const auto& [suffix, scale] : kScale)
            if (*end == suffix) {
                value *= scale;
                ++end;
                break;
            }
        // Anything left after the one optional suffix, or no number at all, rejects the whole row,
        // not just the counter.
        if (*end != '\0' || end == counter.c_str() + eq + 1) return std::nullopt;
        row.counters.emplace_back(counter.substr(0, eq), value);
    }
    return row;
}

bool KeyedMatch(const Picture& shot, int x, int y, const Picture& img, Crop crop) {
    if (crop.x < 0 || crop.y < 0 || crop.x + crop.w > img.w || crop.y + crop.h > img.h) return false;
    if (x < 0 || y < 0 || x + crop.w > shot.w || y + crop.h > shot.h) return false;
    int keyed = 0;
    for (int j = 0; j < crop.h; ++j)
        for (int i = 0; i < crop.w; ++i) {
            const uint32_t want = img.At(crop.x + i, crop.y + j);
            if (want == 0) continue;
            ++keyed;
            const uint32_t got = shot.At(x + i, y + j);
            // Each of red, green and blue may differ by 6 levels: 0x804020 against 0x864020
            // passes, against 0x874020 it fails.
            for (int shift : {16, 8, 0})
                if (std::abs(static_cast<int>((want >> shift) & 0xff) - static_cast<int>((got >> shift) & 0xff)) > 6)
                    return false;
        }
    // A crop that is black throughout matches nothing.
    return keyed > 0;
}

std::optional<Picture> Unletterbox(const Picture& shot) {
    constexpr int W = 640, H = 480;
    int bx = 0, by = 0, bw = shot.w, bh = shot.h;
    // Comparing w*480 with h*640 avoids division. For 1920x1080, 921600 > 691200, so bw = 1440 and
    // bx = 240.
    if (shot.w * H > shot.h * W) {
        bw = shot.h * W / H;
        bx = (shot.w - bw) / 2;
    } else if (shot.w * H < shot.h * W) {
        bh = shot.w * H / W;
        by = (shot.h - bh) / 2;
    }
    if (bw < W || bh < H) return std::nullopt;
    // Under the centre of box pixel i of n, frame pixel (2i + 1) * of / 2n;
    // the box pixel under the centre of frame pixel i, (2i + 1) * n / 2of.
    Picture frame{W, H, std::vector<uint32_t>(static_cast<size_t>(W * H))};
    // With bw = 1440, frame x = 0 samples box pixel 1440/1280 = 1, which is shot x = 241.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            frame.rgb[static_cast<size_t>(y * W + x)] =
                shot.At(bx + (2 * x + 1) * bw / (2 * W), by + (2 * y + 1) * bh / (2 * H));
    // The second pass maps every shot pixel back to a frame pixel, so a capture scaled or shifted
    // any other way, or with anything but black around the box, is refused.
    for (int y = 0; y < shot.h; ++y)
        for (int x = 0; x < shot.w; ++x) {
            const bool inBox = x >= bx && x < bx + bw && y >= by && y < by + bh;
            const uint32_t want =
                inBox ? frame.At((2 * (x - bx) + 1) * W / (2 * bw), (2 * (y - by) + 1) * H / (2 * bh)) : 0;
            if (shot.At(x, y) != want) return std::nullopt;
        }
    return frame;
}

namespace {

// A full life slot: the right half of hud_life.bmp, slot i of five.
bool LifeShown(const ScreenPictures& p, const Picture& shot, int slot) {
    // The five slots sit 42 pixels apart from x = 365. Only the right half of hud_life.bmp (x
    // 32..63) is a full life.
    return KeyedMatch(shot, 365 + 42 * slot, 7, p.hudLife, {32, 0, 32, 32});
}

}  // namespace

bool IsMenu(const ScreenPictures& p, const Picture& shot) {
    return KeyedMatch(shot, 20, 45, p.title, {0, 20, 300, 60});
}

bool IsPlay(const ScreenPictures& p, const Picture& shot) {
    return KeyedMatch(shot, 10, 7, p.hudScore, {0, 0, 40, 30}) && LifeShown(p, shot, 0);
}

int LivesShown(const ScreenPictures& p, const Picture& shot) {
    int n = 0;
    // Each slot adds 0 or 1, so the count runs from 0 to 5.
    for (int slot = 0; slot < 5; ++slot) n += LifeShown(p, shot, slot);
    return n;
}

}  // namespace figures
