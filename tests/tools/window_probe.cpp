// Opens the real window through the platform layer for tests/platform_window_test.sh.
// Usage: window_probe <title> <expected.bmp> [seconds [options]]
// Options, comma-separated: "fullscreen" opens it full screen; "still"
// presents the picture once only and then clears the back buffer, as a play
// frame does before its quit check handles the messages, so that whatever
// shows the picture again after the window was covered or resized is the
// platform's own redraw of the frame it presented.
// Opens the window, prints
// "PATH <how frames are shown>" (probe::PresentPath), draws a known picture,
// writes it to <expected.bmp>, presents it and prints READY; then reports every change of the held game keys as "KEYS c1 c2 ..."
// (scan codes), and CLOSED once PumpMessages reports the window closed (it
// checks that the report stays). Exit: 0 closed, 2 time out, 3 no start.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/input.h"
#include "platform/probe.h"
#include "platform/system.h"
#include "platform/video.h"

int main(int argc, char** argv) {
    if (argc < 3) return 1;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
    SetWindowIconResource(101);
    SetMainWindowTitle(argv[1]);
    SetScreenMode(640, 480, 16, 60);
    const std::string options = argc > 4 ? argv[4] : "";
    const bool fullScreen = options.find("fullscreen") != std::string::npos;
    const bool still = options.find("still") != std::string::npos;
    ChangeWindowMode(fullScreen ? 0 : 1);
    if (StartLibrary() == -1) {
        std::printf("START -1\n");
        return 3;
    }
    std::printf("PATH %s\n", probe::PresentPath());
    ShowMouseCursor(1);
    SelectDrawTarget(-2);

    // Four coloured quarters, a grey ramp and a bright frame around a box.
    ClearDrawTarget();
    DrawRectangle(0, 0, 320, 240, MakeColorValue(200, 30, 40), 1);
    DrawRectangle(320, 0, 640, 240, MakeColorValue(20, 180, 60), 1);
    DrawRectangle(0, 240, 320, 480, MakeColorValue(30, 60, 220), 1);
    DrawRectangle(320, 240, 640, 480, MakeColorValue(240, 220, 20), 1);
    for (int x = 0; x < 256; ++x) DrawRectangle(192 + x, 200, 193 + x, 280, MakeColorValue(x, x, x), 1);
    DrawRectangle(100, 100, 140, 140, MakeColorValue(255, 255, 255), 0);
    DrawFormattedText(20, 440, MakeColorValue(255, 255, 255), "window probe %d", 42);
    if (SaveScreenToFile(0, 0, 640, 480, argv[2], 0, 80, 1, -1) != 0) return 1;
    PresentFrame();
    if (still) ClearDrawTarget();
    std::printf("READY\n");
    std::fflush(stdout);

    static const int Keys[] = {KEY_ESCAPE, KEY_R, KEY_Y, KEY_P, KEY_Z, KEY_X, KEY_N,
                               KEY_F1, KEY_UP, KEY_LEFT, KEY_RIGHT, KEY_DOWN};
    std::string last = "KEYS";
    const int start = GetMillisecondCount(0);
    while (GetMillisecondCount(0) - start < seconds * 1000) {
        if (PumpMessages() != 0) {
            const bool stays = PumpMessages() != 0;
            std::printf("CLOSED%s\n", stays ? "" : " BUT REOPENED");
            EndLibrary();
            return stays ? 0 : 1;
        }
        std::string keys = "KEYS";
        for (int k : Keys)
            if (IsKeyDown(k)) keys += " " + std::to_string(k);
        if (ReadJoypad(PAD_KEY_PAD1) & PAD_BUTTON1) keys += " pad1";
        if (keys != last) {
            std::printf("%s\n", keys.c_str());
            std::fflush(stdout);
            last = keys;
        }
        if (!still) PresentFrame();
        Sleep(10);
    }
    EndLibrary();
    return 2;
}
