// Presents a picture, then the same picture with a few rows changed, step by
// step, for tests/present_path_test.sh: a present after one of the same
// picture sends only the changed rows, and the screenshot after every step
// must still be the whole back buffer.
// Usage: present_rows_probe <title> <folder>
// Prints "PATH <how frames are shown>", then for each step writes the back
// buffer to <folder>/step<N>.bmp, presents it and prints "STEP <N>"; it goes
// on when a line arrives on stdin and prints DONE after the last step.
// Exit: 0 done, 1 stdin closed early, 3 no start.
#include <poll.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/probe.h"
#include "platform/system.h"
#include "platform/video.h"

namespace {

struct Change { int x0, y0, x1, y1, r, g, b; };

// Waits for a line on stdin, handling messages meanwhile (an expose is
// redrawn at once). False when stdin closed.
bool WaitForLine() {
    for (;;) {
        PumpMessages();
        pollfd in{0, POLLIN, 0};
        if (poll(&in, 1, 10) > 0) {
            char line[64];
            return std::fgets(line, sizeof line, stdin) != nullptr;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 1;
    SetMainWindowTitle(argv[1]);
    SetScreenMode(640, 480, 16, 60);
    ChangeWindowMode(1);
    if (StartLibrary() == -1) {
        std::printf("START -1\n");
        return 3;
    }
    std::printf("PATH %s\n", probe::PresentPath());
    SelectDrawTarget(-2);
    ClearDrawTarget();
    for (int y = 0; y < 480; y += 16)
        for (int x = 0; x < 640; x += 16)
            DrawRectangle(x, y, x + 16, y + 16, MakeColorValue(x / 3, y / 2, (x + y) % 256), 1);

    std::vector<std::vector<Change>> steps = {
        {},                                                       // the picture itself
        {},                                                       // nothing changed
        {{0, 200, 640, 201, 255, 255, 255}},                      // one row
        {{0, 0, 640, 1, 255, 0, 0}, {0, 479, 640, 480, 0, 0, 255}},  // first and last rows
        {{639, 300, 640, 301, 0, 255, 255}},                      // a row's last pixel
        {},                                                       // nothing again
        {{10, 100, 20, 104, 200, 100, 0}, {600, 112, 601, 113, 90, 90, 90}},  // rows near each other
        {{300, 230, 332, 262, 255, 0, 255}},                      // a sprite-sized block
    };
    std::vector<Change> scattered;
    for (int y = 5; y < 480; y += 20) scattered.push_back({0, y, 640, y + 1, 0, 255, y / 2});
    steps.push_back(scattered);                                   // more bands than one present sends
    for (size_t i = 0; i < steps.size(); ++i) {
        for (const Change& c : steps[i]) DrawRectangle(c.x0, c.y0, c.x1, c.y1, MakeColorValue(c.r, c.g, c.b), 1);
        const std::string file = std::string(argv[2]) + "/step" + std::to_string(i) + ".bmp";
        if (SaveScreenToFile(0, 0, 640, 480, file.c_str(), 0, 80, 1, -1) != 0) return 1;
        PresentFrame();
        std::printf("STEP %zu\n", i);
        std::fflush(stdout);
        if (!WaitForLine()) {
            EndLibrary();
            return 1;
        }
    }
    std::printf("DONE\n");
    EndLibrary();
    return 0;
}
