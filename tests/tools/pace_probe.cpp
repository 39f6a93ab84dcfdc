// Plays frames of a round in the real window and logs when each was presented,
// to check the game's pacing: Sleep(17) after each frame plus the frame's own
// work, nothing caught up. Run from a run folder (img/, sound/) under a
// display, e.g. Xvfb; bench/game_bench.cpp does both.
//
//   pace_probe <log file> [frames]
//
// The log has one line per frame: "<frame> <start ns> <presented ns>", times
// from CLOCK_MONOTONIC, start taken just before the frame's routine runs.
// Lives are topped up before each frame so the round lasts; nothing else is
// touched. Before closing the window it prints "present path: <name>" on
// stdout.
// Exit code 0, or 1 when the window cannot open or the round ends.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/probe.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/video.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "shell/playframe.h"
#include "shell/settings.h"

namespace {

int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

int64_t LastPresentNs = 0;
void OnPresent(int) { LastPresentNs = NowNs(); }

}  // namespace


int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pace_probe <log file> [frames]\n");
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 600;
    // A title of its own, so that probes of other runs never meet; its lock
    // file goes when it is done.
    const std::string title = "TREAT FEVER pacing probe " + std::to_string(getpid());
    SetMainWindowTitle(title.c_str());
    ChangeWindowMode(1);
    if (StartLibrary() != 0) {
        std::fprintf(stderr, "pace_probe: the window did not open\n");
        return 1;
    }
    SelectDrawTarget(-2);
    LoadAssetCatalogue();
    ComposeBackgroundPictures();
    // As the menu leaves it for the round.
    SetDefaultFontSize(14);
    SetDefaultFontThickness(3);
    SetBrightness(255, 255, 255);
    Settings.DebugParams = 0;
    ResetGame();
    PlayMusicFile("sound/bgm_game.mp3", 3);
    Round.SecondTick = GetMillisecondCount(0);

    struct Sample { int64_t start, presented; };
    std::vector<Sample> log(static_cast<size_t>(frames));
    probe::SetPresentProbe(OnPresent);
    int ran = 0;
    for (; ran < frames; ++ran) {
        Round.Life = 5;
        const int64_t start = NowNs();
        const PlayStep step = RunPlayFrame();
        log[static_cast<size_t>(ran)] = {start, LastPresentNs};
        if (step != PLAY_CONTINUE) break;
    }
    probe::SetPresentProbe(nullptr);
    std::printf("present path: %s\n", probe::PresentPath());  // chosen when the window opened
    StopMusicPlayback();
    EndLibrary();
    probe::RemoveTmpInstanceLock();

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    for (int i = 0; i < ran; ++i)
        std::fprintf(out, "%d %lld %lld\n", i, static_cast<long long>(log[static_cast<size_t>(i)].start),
                     static_cast<long long>(log[static_cast<size_t>(i)].presented));
    std::fclose(out);
    if (ran < frames) {
        std::fprintf(stderr, "pace_probe: the round ended after %d frames\n", ran);
        return 1;
    }
    return 0;
}
