// Tells what a screenshot of the game shows, for the script tests that run
// the real program full screen or in a resized window.
// Usage: screen_check <shot.bmp> <run dir> [<frame.bmp>]
// Prints one line: "menu", "play <full life slots>" or "frame" (some other
// screen) when the shot is a 640x480 frame letterboxed as the game shows it
// (figures::Unletterbox: black around, every pixel the frame pixel it
// covers); else "not letterboxed". Given a 640x480 frame, "same" where the
// shot is that frame letterboxed. Exit 0, or 1 when a picture cannot be
// read.
#include <cstdio>

#include "bench/figures.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: screen_check <shot.bmp> <run dir> [<frame.bmp>]\n");
        return 1;
    }
    const figures::Picture shot = figures::LoadPicture(argv[1]);
    const figures::ScreenPictures pictures = figures::LoadScreenPictures(argv[2]);
    if (shot.rgb.empty() || pictures.title.rgb.empty() || pictures.hudScore.rgb.empty() ||
        pictures.hudLife.rgb.empty()) {
        std::fprintf(stderr, "screen_check: cannot read the shot or the run folder's pictures\n");
        return 1;
    }
    const figures::Picture expected = argc == 4 ? figures::LoadPicture(argv[3]) : figures::Picture{};
    if (argc == 4 && expected.rgb.empty()) {
        std::fprintf(stderr, "screen_check: cannot read %s\n", argv[3]);
        return 1;
    }
    const std::optional<figures::Picture> frame = figures::Unletterbox(shot);
    if (!frame) std::printf("not letterboxed\n");
    else if (argc == 4 && frame->rgb == expected.rgb) std::printf("same\n");
    else if (figures::IsMenu(pictures, *frame)) std::printf("menu\n");
    else if (figures::IsPlay(pictures, *frame)) std::printf("play %d\n", figures::LivesShown(pictures, *frame));
    else std::printf("frame\n");
    return 0;
}
