// Whole runs of GameMain on the headless platform along scripted paths:
// logo, menu, round start and ready blink, game over, ranking, results and
// back, checked on the frames presented, the sound log, the files and the
// exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/input.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "shell/game.h"
#include "shell/highscores.h"
#include "shell/scene_steps.h"
#include "shell/screen.h"
#include "tests/support/run_folder.h"

namespace {

using headless::SoundEvent;

const std::string kTable504030 = "[score]\r\n1st=50\r\n2nd=40\r\n3rd=30";

struct Frame {
    int64_t t;          // virtual time of the present
    uint64_t hash;      // whole picture
    uint64_t light;     // sum of all channels: 0 for a black frame
    size_t sounds;      // sound-log length at the present
};

uint64_t Light(const uint32_t* px) {
    uint64_t sum = 0;
    for (int i = 0; i < 640 * 480; ++i)
        sum += (px[i] >> 16 & 0xff) + (px[i] >> 8 & 0xff) + (px[i] & 0xff);
    return sum;
}

// Hash of a rectangle of a picture.
uint64_t RegionHash(const uint32_t* px, int x, int y, int w, int h) {
    uint64_t hash = 1469598103934665603ull;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) hash = (hash ^ px[j * 640 + i]) * 1099511628211ull;
    return hash;
}

bool IsMusic(const SoundEvent& e, const char* file) {
    return e.kind == SoundEvent::Music && e.path == std::string("sound/") + file;
}
bool IsEffect(const SoundEvent& e, int se) {
    return e.kind == SoundEvent::Effect && e.handle == AssetCatalogue.SoundEffects[se];
}
int MusicStarts(const char* file) {
    int n = 0;
    for (const SoundEvent& e : headless::SoundLog()) n += IsMusic(e, file);
    return n;
}
int EffectCount(int se) {
    int n = 0;
    for (const SoundEvent& e : headless::SoundLog()) n += IsEffect(e, se);
    return n;
}
// Index in the sound log of the nth (0-based) event matching, or -1.
int FindEvent(const std::function<bool(const SoundEvent&)>& match, int nth = 0) {
    const auto& log = headless::SoundLog();
    for (size_t i = 0; i < log.size(); ++i)
        if (match(log[i]) && nth-- == 0) return static_cast<int>(i);
    return -1;
}
int FindMusic(const char* file, int nth = 0) {
    return FindEvent([file](const SoundEvent& e) { return IsMusic(e, file); }, nth);
}
int FindEffect(int se, int nth = 0) {
    return FindEvent([se](const SoundEvent& e) { return IsEffect(e, se); }, nth);
}

// Set by the sleep hook once a pause has begun (see SceneRun::Run).
bool paused = false;

// A copy of a loaded image, taken while the platform runs (EndLibrary
// releases the images).
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[y * w + x] & 0xffffff; }
};
Picture Grab(int handle) {
    Picture p;
    if (!headless::ImageInfo(handle, &p.w, &p.h)) return p;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) p.px.push_back(headless::ImagePixel(handle, x, y));
    return p;
}

// One run of GameMain in a scratch run folder, with a script called at every
// poll and every presented frame recorded.
class SceneRun : public ::testing::Test {
protected:
    void SetUp() override { folder = std::make_unique<ScratchRunFolder>(); }
    void TearDown() override { folder.reset(); }

    using Script = std::function<void(int poll)>;

    int Run(Script script) {
        headless::Enable();
        headless::Seed(7);
        frames.clear();
        paused = false;
        // P held into the pause is let go during its first wait (200 ms), so
        // the pause waits for the next P.
        headless::SetSleepHook([](int64_t) {
            if (IsKeyDown(KEY_P)) {
                headless::SetKey(KEY_P, false);
                paused = true;
            }
        });
        headless::SetPresentHook([this](int) {
            const uint32_t* px = headless::LastPresented().data();
            frames.push_back({headless::Now(), headless::HashPixels(px), Light(px),
                              headless::SoundLog().size()});
            if (onPresent) onPresent(px);
        });
        headless::SetPollHook([this, script](int poll, int64_t) {
            script(poll);
            if (poll > 20000) headless::CloseWindow();   // a run that would never end
        });
        return GameMain(nullptr, nullptr, "", 0);
    }

    // Frames presented after sound event `event` (index into the log).
    int FirstFrameAfterEvent(int event) const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i].sounds > static_cast<size_t>(event)) return static_cast<int>(i);
        return -1;
    }
    int FramesSinceEvent(int event) const {
        int first = FirstFrameAfterEvent(event);
        return first < 0 ? 0 : static_cast<int>(frames.size()) - first;
    }

    // 18 frames from `first`: black to full (in) or full to black (out), the
    // light strictly monotonic, `waitMs` between steps.
    void ExpectFade(int first, bool in, int waitMs, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_GE(first, 0);
        ASSERT_LE(first + 18, static_cast<int>(frames.size()));
        EXPECT_EQ(frames[first + (in ? 0 : 17)].light, 0u);
        EXPECT_GT(frames[first + (in ? 17 : 0)].light, 0u);
        for (int i = first + 1; i < first + 18; ++i) {
            if (in)
                EXPECT_GT(frames[i].light, frames[i - 1].light) << i - first;
            else
                EXPECT_LT(frames[i].light, frames[i - 1].light) << i - first;
            EXPECT_EQ(frames[i].t - frames[i - 1].t, waitMs) << i - first;
        }
    }

    void ExpectNoTempFiles() {
        EXPECT_FALSE(folder->Exists("tmp_bg.ptg"));
        EXPECT_FALSE(folder->Exists("tmp_ws.ptg"));
    }

    std::unique_ptr<ScratchRunFolder> folder;
    std::vector<Frame> frames;
    std::function<void(const uint32_t*)> onPresent;
};

// ---- ranking ---------------------------------------------------------------

TEST(RankScore, PlacesAScoreStrictlyAboveAnEntry) {
    struct Case {
        int score;
        int table[3];
        int place;
        int after[3];
    } cases[] = {
        {50, {50, 40, 30}, 2, {50, 50, 40}},     // a tie ranks below
        {31, {50, 40, 30}, 3, {50, 40, 31}},
        {9999, {50, 40, 30}, 1, {9999, 50, 40}},
        {30, {50, 40, 30}, 0, {50, 40, 30}},
        {0, {0, 0, 0}, 0, {0, 0, 0}},
        {0, {-5, -6, -7}, 1, {0, -5, -6}},       // signed comparisons
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        HighScores = {{c.table[0], c.table[1], c.table[2]}, 0};
        EXPECT_EQ(RankScore(c.score), c.place != 0);
        EXPECT_EQ(HighScores.RankInPlace, c.place);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(HighScores.Score[k], c.after[k]) << k;
    }
}

// ---- logo and menu ---------------------------------------------------------

// Z skips the logo hold at its first poll; without it the hold lasts 151 polls.
TEST_F(SceneRun, LogoHoldsFor151PollsUnlessZIsHeld) {
    struct Case {
        bool z;
        int64_t holdMs;   // from the last fade-in present to the first fade-out present
    } cases[] = {{true, 10}, {false, 10 + 1510}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        int exitCode = Run([&](int) {
            headless::SetKey(KEY_Z, c.z && headless::SoundLog().empty());
            if (MusicStarts("bgm_menu.mp3") == 1) headless::SetKey(KEY_ESCAPE, true);
        });
        EXPECT_EQ(exitCode, 0);
        // Start-up's black frame, logo in, logo out, the menu entry's black frame.
        ASSERT_GE(frames.size(), 38u);
        EXPECT_EQ(frames[0].light, 0u);
        ExpectFade(1, true, 10, "logo in");
        ExpectFade(19, false, 10, "logo out");
        EXPECT_EQ(frames[19].hash, frames[18].hash);
        EXPECT_EQ(frames[19].t - frames[18].t, c.holdMs);
        EXPECT_EQ(frames[37].light, 0u);
        EXPECT_EQ(frames[38].t - frames[37].t, 510) << "51 polls of black";
        ExpectFade(38, true, 10, "menu entry");
        ExpectNoTempFiles();
    }
}

// Start, Z through the logo, Down to the exit item, Z: the menu fades out and
// the program ends with 0, leaving no temporary file behind.
TEST_F(SceneRun, ExitItemEndsTheRun) {
    int menuPass = -1;
    std::vector<uint32_t> firstMenuFrame;
    Picture buttons[4];   // the tile each item should show with the cursor on 0
    onPresent = [&](const uint32_t* px) {
        if (menuPass == 0 && firstMenuFrame.empty()) {
            firstMenuFrame.assign(px, px + 640 * 480);
            for (int k = 0; k < 4; ++k) buttons[k] = Grab(AssetCatalogue.MenuButtonTiles[2 * k + (k == 0)]);
        }
    };
    int exitCode = Run([&](int) {
        headless::SetKey(KEY_Z, headless::SoundLog().empty());   // until the menu entry
        if (MusicStarts("bgm_menu.mp3") == 0) return;
        ++menuPass;
        headless::SetKey(KEY_DOWN, menuPass >= 1 && menuPass < 41);
        headless::SetKey(KEY_Z, menuPass >= 45);
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(MenuCursor, 3);
    ExpectNoTempFiles();
    EXPECT_TRUE(folder->Exists("data/score.psf"));

    // StopMusic at the entry, the menu music looped, three moves, one
    // confirm, and the exit path's StopMusic.
    const auto& log = headless::SoundLog();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].kind, SoundEvent::StopMusic);
    EXPECT_TRUE(IsMusic(log[1], "bgm_menu.mp3"));
    EXPECT_EQ(log[1].playType, 3);
    for (int i = 2; i < 5; ++i) EXPECT_TRUE(IsEffect(log[i], SE_PICO1)) << i;
    EXPECT_EQ(log[3].timeMs - log[2].timeMs, 16 * 10) << "a move every 16 passes";
    EXPECT_TRUE(IsEffect(log[5], SE_PICO2));
    EXPECT_EQ(log[6].kind, SoundEvent::StopMusic);

    // The exit item: 18 frames of fade-out from the menu as last shown, then
    // 150 ms, then nothing.
    int fade = FirstFrameAfterEvent(5);
    ASSERT_EQ(FramesSinceEvent(5), 18);
    EXPECT_EQ(frames[fade].hash, frames[fade - 1].hash);
    ExpectFade(fade, false, 10, "exit item");
    EXPECT_EQ(log[6].timeMs - frames.back().t, 10 + 150);

    // The first pass shows item 0 in its selected tile, the others normal,
    // all at full brightness (the pulse starts at 260).
    ASSERT_FALSE(firstMenuFrame.empty());
    const int y[4] = {210, 260, 310, 360};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(buttons[k].w, 210);
        int checked = 0;
        for (int j = 0; j < buttons[k].h; ++j)
            for (int i = 0; i < buttons[k].w; ++i) {
                uint32_t p = buttons[k].At(i, j);
                if (p == 0) continue;
                EXPECT_EQ(firstMenuFrame[(y[k] + j) * 640 + 65 + i] & 0xffffff, p);
                ++checked;
            }
        EXPECT_GT(checked, 100);
    }
}

// Z held on the score page's item: the page runs, comes back, the menu fades
// in from black showing that item selected at full brightness, and the Z
// still held chooses it again on the first pass after the return; the menu
// music plays on throughout.
TEST_F(SceneRun, PageReturnFadesTheMenuInAndZChoosesAgain) {
    int menuPass = -1;
    int64_t lastT = -1;
    std::vector<uint32_t> previous, returned;
    Picture buttons[4];   // the tiles with the cursor on item 1
    onPresent = [&](const uint32_t* px) {
        int64_t now = headless::Now();
        // The pass after a return comes 10 + 150 + 10 ms after the fade's
        // last frame.
        if (returned.empty() && menuPass > 0 && now - lastT == 170) {
            returned = previous;
            for (int k = 0; k < 4; ++k) buttons[k] = Grab(AssetCatalogue.MenuButtonTiles[2 * k + (k == 1)]);
        }
        previous.assign(px, px + 640 * 480);
        lastT = now;
    };
    int exitCode = Run([&](int) {
        headless::SetKey(KEY_Z, headless::SoundLog().empty());
        if (MusicStarts("bgm_menu.mp3") == 0) return;
        ++menuPass;
        headless::SetKey(KEY_DOWN, menuPass == 1);
        headless::SetKey(KEY_Z, menuPass >= 20);
        headless::SetKey(KEY_ESCAPE, EffectCount(SE_PICO2) == 3);
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(MenuCursor, 1);
    EXPECT_EQ(EffectCount(SE_PICO2), 3);
    EXPECT_EQ(MusicStarts("bgm_menu.mp3"), 1);
    EXPECT_EQ(FindEvent([](const SoundEvent& e) { return e.kind == SoundEvent::StopMusic; }, 1),
              static_cast<int>(headless::SoundLog().size()) - 1) << "only the exit path stops the music";
    // The return: 18 frames from black, then the next pass confirms at once.
    const int again = FirstFrameAfterEvent(FindEffect(SE_PICO2, 1)) - 1;
    ExpectFade(again - 18, true, 10, "return from the page");
    EXPECT_EQ(frames[again].t - frames[again - 1].t, 170);
    ASSERT_EQ(returned.size(), 640u * 480u);
    const int y[4] = {210, 260, 310, 360};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(buttons[k].w, 210);
        for (int j = 0; j < buttons[k].h; ++j)
            for (int i = 0; i < buttons[k].w; ++i)
                if (uint32_t p = buttons[k].At(i, j)) {
                    EXPECT_EQ(returned[(y[k] + j) * 640 + 65 + i] & 0xffffff, p);
                }
    }
    ExpectNoTempFiles();
}

// The cursor: held keys move it once and then only after 16 passes, never
// past the ends; Up wins over Down when both are held and the cursor is above
// item 0.
TEST_F(SceneRun, MenuCursorMovesWithinItsEndsUnderTheLock) {
    struct Hold {
        int key, from, to;   // held on menu passes from..to-1
    };
    struct Case {
        const char* what;
        std::vector<Hold> holds;
        std::vector<std::pair<int, int>> cursorAfter;   // (pass, cursor after it)
        int moves;
    } cases[] = {
        {"Up on item 0", {{KEY_UP, 0, 60}}, {{0, 0}, {59, 0}}, 0},
        {"Down held", {{KEY_DOWN, 0, 80}},
         {{0, 1}, {15, 1}, {16, 2}, {31, 2}, {32, 3}, {79, 3}}, 3},
        {"two quick presses", {{KEY_DOWN, 0, 2}, {KEY_DOWN, 6, 9}}, {{0, 1}, {20, 1}}, 1},
        {"press after the lock", {{KEY_DOWN, 0, 2}, {KEY_DOWN, 16, 18}}, {{15, 1}, {16, 2}}, 2},
        {"Up and Down together", {{KEY_UP, 0, 50}, {KEY_DOWN, 0, 50}},
         {{0, 1}, {15, 1}, {16, 0}, {31, 0}, {32, 1}, {48, 0}}, 4},
        {"Down then Up", {{KEY_DOWN, 0, 40}, {KEY_UP, 40, 60}}, {{32, 3}, {40, 3}, {48, 2}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> cursorAfter;   // [k]: MenuCursor after pass k
        int pass = -1;
        int exitCode = Run([&](int) {
            headless::SetKey(KEY_Z, headless::SoundLog().empty());
            if (MusicStarts("bgm_menu.mp3") == 0) return;
            if (pass >= 0) cursorAfter.push_back(MenuCursor);
            ++pass;
            headless::ReleaseAllKeys();
            for (const Hold& h : c.holds)
                if (pass >= h.from && pass < h.to) headless::SetKey(h.key, true);
            if (pass == 85) headless::SetKey(KEY_ESCAPE, true);
        });
        EXPECT_EQ(exitCode, 0);
        for (auto [p, cursor] : c.cursorAfter) EXPECT_EQ(cursorAfter.at(p), cursor) << "pass " << p;
        EXPECT_EQ(EffectCount(SE_PICO1), c.moves);
    }
}

// ---- a round and what follows it ---------------------------------------------

// Start with Z held from the logo (the round starts on the menu's first pass),
// play without input until the lives run out, game over, a score that takes
// 2nd place in 50, 40, 30, the results with the pulsing entry, Z, and back
// to the menu entry; then Esc.
TEST_F(SceneRun, RoundRanksSecondShowsResultsAndReturnsToTheMenu) {
    folder->Write("data/score.psf", kTable504030);
    std::vector<uint32_t> lastPlayFrame, gameOverFrame;
    Picture gameOverText;
    std::vector<uint64_t> row1, row2;   // table rows in the results loop frames
    int rankDuringResults = -1, cursorAtReturn = -1;
    int resultsPolls = 0, menuPasses = 0;
    bool resultsLoop = false;
    onPresent = [&](const uint32_t* px) {
        if (MusicStarts("bgm_gameover.mp3") == 0) {
            if (MusicStarts("bgm_game.mp3") == 1) lastPlayFrame.assign(px, px + 640 * 480);
        } else if (gameOverFrame.empty()) {
            gameOverFrame.assign(px, px + 640 * 480);
            gameOverText = Grab(AssetCatalogue.GameTextTiles[2]);
        }
        if (resultsLoop && FindEffect(SE_PICO2, 1) < 0) {
            row1.push_back(RegionHash(px, 420, 205, 120, 38));
            row2.push_back(RegionHash(px, 420, 275, 120, 38));
        }
    };
    int exitCode = Run([&](int poll) {
        headless::SetKey(KEY_Z, FindEffect(SE_PICO2) < 0);
        // Game over has stopped the game music: the round's score is set
        // while the first polls run, before the game-over picture.
        if (MusicStarts("bgm_game.mp3") == 1 && MusicStarts("bgm_gameover.mp3") == 0 &&
            headless::SoundLog().back().kind == SoundEvent::StopMusic)
            Round.Score = 45;
        if (MusicStarts("bgm_result.mp3") == 1 && FindEffect(SE_PICO2, 1) < 0) {
            rankDuringResults = HighScores.RankInPlace;
            ++resultsPolls;   // 18 fade steps, 101 polls, then loop passes
            resultsLoop = resultsPolls > 18 + 101;
            headless::SetKey(KEY_Z, resultsPolls > 18 + 101 + 100);
        }
        if (MusicStarts("bgm_menu.mp3") == 2) {
            if (menuPasses++ == 0) cursorAtReturn = MenuCursor;
            headless::SetKey(KEY_ESCAPE, menuPasses == 5);
        }
    });
    EXPECT_EQ(exitCode, 0);
    ExpectNoTempFiles();
    EXPECT_EQ(folder->Read("data/score.psf"), "[score]\r\n1st=50\r\n2nd=45\r\n3rd=40");
    EXPECT_EQ(HighScores.Score[0], 50);
    EXPECT_EQ(HighScores.Score[1], 45);
    EXPECT_EQ(HighScores.Score[2], 40);
    EXPECT_EQ(rankDuringResults, 2);
    EXPECT_EQ(cursorAtReturn, 0);

    // The music and the scene sounds in order (effects of play left out).
    std::vector<std::string> flow;
    for (const SoundEvent& e : headless::SoundLog()) {
        if (e.kind == SoundEvent::StopMusic) flow.push_back("stop");
        if (e.kind == SoundEvent::Music) flow.push_back(e.path + "/" + std::to_string(e.playType));
        if (IsEffect(e, SE_PICO2)) flow.push_back("confirm");
        if (IsEffect(e, SE_RANKIN)) flow.push_back("rankin");
    }
    const std::vector<std::string> expectedFlow = {
        "stop", "sound/bgm_menu.mp3/3", "confirm", "stop", "sound/bgm_game.mp3/3",
        "stop", "sound/bgm_gameover.mp3/1", "sound/bgm_result.mp3/3", "rankin",
        "stop", "confirm", "stop", "sound/bgm_menu.mp3/3", "stop"};
    EXPECT_EQ(flow, expectedFlow);
    const auto& log = headless::SoundLog();

    // The menu's first pass confirms: one frame between the menu music and Z.
    const int menuMusic = FindMusic("bgm_menu.mp3");
    const int confirm = FindEffect(SE_PICO2);
    EXPECT_EQ(FirstFrameAfterEvent(confirm) - FirstFrameAfterEvent(menuMusic), 1);
    EXPECT_EQ(log[confirm].timeMs - log[menuMusic].timeMs, 300);

    // Round start: the menu fades out and the field fades in, 30 ms a step;
    // 300 ms later the game music and the ready blink.
    const int roundOut = FirstFrameAfterEvent(confirm);
    EXPECT_EQ(frames[roundOut].hash, frames[roundOut - 1].hash);
    ExpectFade(roundOut, false, 30, "round start out");
    ExpectFade(roundOut + 18, true, 30, "round start in");
    const int gameMusic = FindMusic("bgm_game.mp3");
    EXPECT_EQ(log[gameMusic].timeMs - frames[roundOut + 35].t, 30 + 300);

    // Ready blink: 66 passes, hidden 10, shown 11, hidden 11, shown 11,
    // hidden 11, shown 11, hidden 1; the hidden passes show the faded-in
    // picture.
    const int ready = FirstFrameAfterEvent(gameMusic);
    ASSERT_GT(static_cast<int>(frames.size()), ready + 66);
    const uint64_t hidden = frames[roundOut + 35].hash;
    const int phases[] = {10, 11, 11, 11, 11, 11, 1};
    int f = ready;
    for (int p = 0; p < 7; ++p)
        for (int i = 0; i < phases[p]; ++i, ++f) {
            EXPECT_EQ(frames[f].hash == hidden, p % 2 == 0) << "ready pass " << f - ready;
            if (f > ready) {
                EXPECT_EQ(frames[f].t - frames[f - 1].t, 10);
            }
        }
    // The first play frame comes 10 + 300 ms after the last ready pass.
    EXPECT_EQ(frames[ready + 66].t - frames[ready + 65].t, 10 + 300);

    // Game over: 51 polls of silence on the last play frame, the game-over
    // music once with the dimmed picture, 201 polls, the fade-out.
    const int overStop = FindEvent([](const SoundEvent& e) { return e.kind == SoundEvent::StopMusic; }, 2);
    const int overMusic = FindMusic("bgm_gameover.mp3");
    EXPECT_EQ(log[overMusic].timeMs - log[overStop].timeMs, 510);
    const int overFrame = FirstFrameAfterEvent(overMusic);
    EXPECT_EQ(frames[overFrame].t, log[overMusic].timeMs);
    EXPECT_EQ(frames[overFrame + 1].t - frames[overFrame].t, 2010);
    EXPECT_EQ(frames[overFrame + 1].hash, frames[overFrame].hash);
    ExpectFade(overFrame + 1, false, 10, "game over");
    ASSERT_EQ(gameOverFrame.size(), lastPlayFrame.size());
    ASSERT_FALSE(gameOverFrame.empty());
    ASSERT_EQ(gameOverText.w, 200);
    int dimmed = 0, text = 0;
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 3) {
            uint32_t over = gameOverFrame[y * 640 + x], play = lastPlayFrame[y * 640 + x];
            bool inText = x >= 220 && x < 420 && y >= 220 && y < 250;
            uint32_t textPixel = inText ? gameOverText.At(x - 220, y - 220) : 0;
            if (textPixel != 0) {
                EXPECT_EQ(over & 0xffffff, textPixel) << x << "," << y;
                ++text;
                continue;
            }
            if (x < 210 && y < 40) continue;   // the HUD score, which the script changed
            for (int sh = 0; sh <= 16; sh += 8) {
                int o = over >> sh & 0xff, want = (play >> sh & 0xff) * 150 / 255;
                EXPECT_NEAR(o, want, 1) << x << "," << y;
            }
            ++dimmed;
        }
    EXPECT_GT(text, 50);
    EXPECT_GT(dimmed, 10000);

    // Read-back 100 ms after the fade, results fade-in, the rank-in sound,
    // 101 polls, then the loop with the 2nd entry pulsing in 46-pass cycles.
    const int resultMusic = FindMusic("bgm_result.mp3");
    EXPECT_EQ(log[resultMusic].timeMs - frames[overFrame + 18].t, 10 + 100);
    const int resultsIn = FirstFrameAfterEvent(resultMusic);
    ExpectFade(resultsIn, true, 10, "results in");
    const int rankin = FindEffect(SE_RANKIN);
    EXPECT_EQ(log[rankin].timeMs - frames[resultsIn + 17].t, 10);
    EXPECT_EQ(frames[resultsIn + 18].t - log[rankin].timeMs, 1010);
    // The loop keeps a display's pace: a pass every 16 ms.
    for (int i = resultsIn + 19; i < resultsIn + 118; ++i) EXPECT_EQ(frames[i].t - frames[i - 1].t, 16) << i;
    ASSERT_GE(row2.size(), 100u);
    std::vector<uint64_t> levels(row2.begin(), row2.begin() + 46);
    std::sort(levels.begin(), levels.end());
    EXPECT_GE(std::unique(levels.begin(), levels.end()) - levels.begin(), 20);
    for (size_t i = 0; i + 46 < row2.size(); ++i) EXPECT_EQ(row2[i], row2[i + 46]) << i;
    for (uint64_t h : row1) EXPECT_EQ(h, row1[0]);

    // Z: the picture last drawn fades out, then the menu entry: black, 51
    // polls, fade-in.
    const int leave = FindEffect(SE_PICO2, 1);
    const int resultsOut = FirstFrameAfterEvent(leave);
    EXPECT_EQ(frames[resultsOut].hash, frames[resultsOut - 1].hash);
    ExpectFade(resultsOut, false, 10, "results out");
    EXPECT_EQ(frames[resultsOut + 18].light, 0u);
    EXPECT_EQ(frames[resultsOut + 19].t - frames[resultsOut + 18].t, 510);
    ExpectFade(resultsOut + 19, true, 10, "menu entry again");
}

// A score that takes no place (equal to the 3rd) leaves the file alone, plays
// no rank-in sound and pulses nothing; the table is still read back.
TEST_F(SceneRun, ScoreWithoutAPlaceIsNotSaved) {
    folder->Write("data/score.psf", kTable504030);
    std::vector<uint64_t> rows[3];
    int rankDuringResults = -1, playPolls = 0, resultsPolls = 0;
    bool resultsLoop = false;
    onPresent = [&](const uint32_t* px) {
        if (!resultsLoop || FindEffect(SE_PICO2, 1) >= 0) return;
        for (int k = 0; k < 3; ++k) rows[k].push_back(RegionHash(px, 420, 205 + 70 * k, 120, 38));
    };
    int exitCode = Run([&](int) {
        headless::SetKey(KEY_Z, FindEffect(SE_PICO2) < 0);
        if (MusicStarts("bgm_game.mp3") == 1 && ++playPolls == 100) {
            Round.Score = 30;
            Round.Life = 0;
        }
        if (MusicStarts("bgm_result.mp3") == 1 && FindEffect(SE_PICO2, 1) < 0) {
            rankDuringResults = HighScores.RankInPlace;
            resultsLoop = ++resultsPolls > 18 + 101;
            headless::SetKey(KEY_Z, resultsPolls > 18 + 101 + 60);
        }
        if (MusicStarts("bgm_menu.mp3") == 2) headless::SetKey(KEY_ESCAPE, true);
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(rankDuringResults, 0);
    EXPECT_EQ(EffectCount(SE_RANKIN), 0);
    EXPECT_EQ(folder->Read("data/score.psf"), kTable504030);
    EXPECT_EQ(HighScores.Score[2], 30);
    for (auto& row : rows) {
        ASSERT_EQ(row.size(), 60u);
        for (uint64_t h : row) EXPECT_EQ(h, row[0]);
    }
    ExpectNoTempFiles();
}

// Where the run stands when Esc is pressed. Polls are counted from the poll
// at which `marker` first holds.
struct Stage {
    const char* what;
    int zUntil;   // Z held: 0 never, 1 through the logo, 2 until the menu confirms
    std::function<bool()> marker;
    int pollsAfter;
    bool ranked;  // the round's score is in the file by then
    bool pause = false;   // P is pressed in play, 50 frames in
};

bool After(const char* music) { return MusicStarts(music) > 0; }

const Stage kEscStages[] = {
    {"logo fade-in", 0, [] { return headless::PresentCount() >= 1; }, 3, false},
    {"logo hold", 0, [] { return headless::PresentCount() >= 19; }, 40, false},
    {"logo fade-out", 0, [] { return headless::PresentCount() >= 20; }, 3, false},
    {"menu entry polls", 1, [] { return !headless::SoundLog().empty(); }, 20, false},
    {"menu entry fade-in", 1, [] { return !headless::SoundLog().empty(); }, 55, false},
    {"menu loop", 1, [] { return After("bgm_menu.mp3"); }, 10, false},
    {"round start fade-out", 2, [] { return FindEffect(SE_PICO2) >= 0; }, 5, false},
    {"round start fade-in", 2, [] { return FindEffect(SE_PICO2) >= 0; }, 25, false},
    {"ready blink", 2, [] { return After("bgm_game.mp3"); }, 30, false},
    {"play", 2, [] { return After("bgm_game.mp3"); }, 66 + 50, false},
    {"pause", 2, [] { return paused; }, 20, false, true},
    {"game over silence", 2, [] {
         return After("bgm_game.mp3") && headless::SoundLog().back().kind == SoundEvent::StopMusic;
     }, 20, false},
    {"game over hold", 2, [] { return After("bgm_gameover.mp3"); }, 100, false},
    {"game over fade", 2, [] { return After("bgm_gameover.mp3"); }, 205, false},
    {"results fade-in", 2, [] { return After("bgm_result.mp3"); }, 5, true},
    {"results polls", 2, [] { return After("bgm_result.mp3"); }, 60, true},
    {"results loop", 2, [] { return After("bgm_result.mp3"); }, 150, true},
};

// Esc at any kind of wait ends the program at once: no further poll, frame,
// sound or wait, exit code 0, no temporary file; a round not yet ranked
// stays out of the file.
TEST_F(SceneRun, EscEndsTheRunAtOnceFromEveryWait) {
    folder->Write("data/score.psf", kTable504030);
    for (const Stage& stage : kEscStages) {
        SCOPED_TRACE(stage.what);
        int since = -1, playPolls = 0, escPoll = -1, escPresents = -1;
        int64_t escTime = -1;
        size_t escSounds = 0;
        int exitCode = Run([&](int poll) {
            headless::SetKey(KEY_Z, stage.zUntil == 1 ? headless::SoundLog().empty()
                                    : stage.zUntil == 2 ? FindEffect(SE_PICO2) < 0 : false);
            // Lives run out early in the round: the score would take 2nd place.
            if (After("bgm_game.mp3") && ++playPolls == 66 + 100) {
                Round.Score = 45;
                Round.Life = 0;
            }
            headless::SetKey(KEY_P, stage.pause && playPolls == 66 + 50);
            if (since < 0 && stage.marker()) since = 0;
            if (since >= 0 && since++ == stage.pollsAfter) {
                headless::SetKey(KEY_ESCAPE, true);
                escPoll = poll;
                escTime = headless::Now();
                escPresents = headless::PresentCount();
                escSounds = headless::SoundLog().size();
            }
        });
        EXPECT_EQ(exitCode, 0);
        ASSERT_GE(escPoll, 0);
        EXPECT_EQ(headless::PollCount(), escPoll + 1);
        EXPECT_EQ(headless::PresentCount(), escPresents);
        EXPECT_EQ(headless::Now(), escTime);
        // Only the exit path's StopMusic after the Esc.
        ASSERT_EQ(headless::SoundLog().size(), escSounds + 1);
        EXPECT_EQ(headless::SoundLog().back().kind, SoundEvent::StopMusic);
        EXPECT_EQ(folder->Read("data/score.psf") == kTable504030, !stage.ranked);
        ExpectNoTempFiles();
        folder->Write("data/score.psf", kTable504030);
    }
}

// R in play or in the pause leaves the round for the menu entry: no fade-out,
// no game over, nothing ranked; black for 51 polls, the menu fades in on
// item 0 and its music starts again.
TEST_F(SceneRun, RInPlayOrPauseGoesStraightToTheMenuEntry) {
    for (bool inPause : {false, true}) {
        SCOPED_TRACE(inPause ? "pause" : "play");
        folder->Write("data/score.psf", kTable504030);
        int playPolls = 0, pausePolls = 0, rPresents = -1, menuPasses = 0, cursorAtReturn = -1;
        int64_t rTime = -1;
        int exitCode = Run([&](int) {
            headless::SetKey(KEY_Z, FindEffect(SE_PICO2) < 0);
            headless::SetKey(KEY_R, false);
            if (After("bgm_game.mp3")) ++playPolls;
            headless::SetKey(KEY_P, inPause && playPolls == 66 + 50);
            bool r = inPause ? paused && ++pausePolls == 30 : playPolls == 66 + 80;
            if (r) {
                Round.Score = 45;   // would rank 2nd, were it ranked
                headless::SetKey(KEY_R, true);
                rPresents = headless::PresentCount();
                rTime = headless::Now();
            }
            if (MusicStarts("bgm_menu.mp3") == 2) {
                if (menuPasses++ == 0) cursorAtReturn = MenuCursor;
                headless::SetKey(KEY_ESCAPE, menuPasses == 3);
            }
        });
        EXPECT_EQ(exitCode, 0);
        ASSERT_GE(rPresents, 0);
        EXPECT_EQ(paused, inPause);
        EXPECT_EQ(cursorAtReturn, 0);
        EXPECT_EQ(MusicStarts("bgm_gameover.mp3") + MusicStarts("bgm_result.mp3"), 0);
        EXPECT_EQ(folder->Read("data/score.psf"), kTable504030);
        // Nothing more of the round is presented; the next frame is the menu
        // entry's black one, at once.
        ASSERT_GT(static_cast<int>(frames.size()), rPresents + 19);
        EXPECT_EQ(frames[rPresents].light, 0u);
        EXPECT_EQ(frames[rPresents].t, rTime);
        EXPECT_EQ(frames[rPresents + 1].t - rTime, 510);
        ExpectFade(rPresents + 1, true, 10, "menu entry");
        const int stop = FindEvent([](const SoundEvent& e) { return e.kind == SoundEvent::StopMusic; }, 2);
        EXPECT_EQ(headless::SoundLog()[stop].timeMs, rTime);
        EXPECT_EQ(MusicStarts("bgm_menu.mp3"), 2);
        ExpectNoTempFiles();
    }
}

}  // namespace
