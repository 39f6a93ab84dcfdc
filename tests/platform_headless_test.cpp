// The headless platform: virtual clock, scripted input, recorded frames,
// sound log, random numbers, call log, start and end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/run_folder.h"
#include "tests/support/wav.h"

namespace {

// Every test gets the headless platform started by the fixture.
class HeadlessTest : public HeadlessPlatformTest {};

// 17 + 0 + 0 + 1000 = 1017, so Sleep with 0 or a negative time adds nothing to the clock.
TEST_F(HeadlessTest, SleepAdvancesTheVirtualClock) {
    const int start = GetMillisecondCount(0);
    Sleep(17);
    Sleep(0);
    Sleep(-5);
    Sleep(1000);
    EXPECT_EQ(headless::Now(), 1017);
    EXPECT_EQ(GetMillisecondCount(0) - start, 1017);
}

TEST_F(HeadlessTest, PollHookScriptsKeysPadAndClose) {
    // The hook runs on every PumpMessages with the poll index from 0 and the virtual time; here Z
    // is held only during poll 1, the pad goes left from 20 ms on, and poll 3 closes the window.
    headless::SetPollHook([](int poll, int64_t now) {
        headless::SetKey(KEY_Z, poll == 1);
        headless::SetPadBits(now >= 20 ? PAD_LEFT : 0);
        if (poll == 3) headless::CloseWindow();
    });
    std::vector<int> quit, z, pad;
    // With Sleep(10) between them the polls run at 0, 10, 20, 30 and 40 ms, so the pad reads left
    // from the third one.
    for (int i = 0; i < 5; ++i) {
        quit.push_back(PumpMessages());
        z.push_back(IsKeyDown(KEY_Z));
        pad.push_back(ReadJoypad(PAD_INPUT_1));
        Sleep(10);
    }
    EXPECT_EQ(quit, (std::vector<int>{0, 0, 0, 1, 1}));   // closed stays closed
    EXPECT_EQ(z, (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(pad, (std::vector<int>{0, 0, PAD_LEFT, PAD_LEFT, PAD_LEFT}));
    EXPECT_EQ(headless::PollCount(), 5);
    // Key codes out of range read as not held instead of failing.
    EXPECT_EQ(IsKeyDown(-1) + IsKeyDown(256) + IsKeyDown(100000), 0);
}

TEST_F(HeadlessTest, KeyboardMergesIntoThePadOnlyWhenAsked) {
    // Arrows map to the four directions and Z and X to buttons 1 and 2; P and Escape add no pad
    // bit.
    struct Case { int key; int bit; } cases[] = {
        {KEY_DOWN, PAD_DOWN}, {KEY_LEFT, PAD_LEFT}, {KEY_RIGHT, PAD_RIGHT}, {KEY_UP, PAD_UP},
        {KEY_Z, PAD_BUTTON1}, {KEY_X, PAD_BUTTON2}, {KEY_P, 0}, {KEY_ESCAPE, 0},
    };
    for (const Case& c : cases) {
        headless::ReleaseAllKeys();
        headless::SetPadBits(0);
        headless::SetKey(c.key, true);
        PumpMessages();
        EXPECT_EQ(IsKeyDown(c.key), 1);
        // PAD_KEY_PAD1 merges the keyboard into the pad, while PAD_INPUT_1 reads the pad alone.
        EXPECT_EQ(ReadJoypad(PAD_KEY_PAD1), c.bit) << c.key;
        EXPECT_EQ(ReadJoypad(PAD_INPUT_1), 0) << c.key;
        // Pad bits and the key's bit are ORed together.
        headless::SetPadBits(PAD_UP | PAD_BUTTON2);
        PumpMessages();
        EXPECT_EQ(ReadJoypad(PAD_KEY_PAD1), c.bit | PAD_UP | PAD_BUTTON2) << c.key;
    }
}

// Held keys and pad bits reach the game's reads as SDL's state reaches them
// in the real window: at a pump, or at the first read after a wait; a change
// with neither in between is not seen yet.
TEST_F(HeadlessTest, AChangeIsSeenAtAPumpOrAtTheFirstReadAfterAWait) {
    struct Case {
        const char* name;
        void (*between)();
        bool seen;
    } cases[] = {
        {"nothing", [] {}, false},
        {"Sleep(0)", [] { Sleep(0); }, false},
        {"a pump", [] { PumpMessages(); }, true},
        {"Sleep(10)", [] { Sleep(10); }, true},
        {"Sleep(10) and a pump", [] { Sleep(10); PumpMessages(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool held : {true, false}) {
            SCOPED_TRACE(held ? "pressed" : "let go");
            // Sets the opposite state and pumps it in, so each case starts from a known state.
            headless::SetKey(KEY_Z, !held);
            headless::SetPadBits(held ? 0 : PAD_LEFT);
            PumpMessages();
            headless::SetKey(KEY_Z, held);
            headless::SetPadBits(held ? PAD_LEFT : 0);
            c.between();
            // If the change is seen the reads show the new state, otherwise the old one.
            const bool seen = c.seen ? held : !held;
            EXPECT_EQ(IsKeyDown(KEY_Z), seen ? 1 : 0);
            EXPECT_EQ(ReadJoypad(PAD_INPUT_1), seen ? PAD_LEFT : 0);
            // The merged read adds BUTTON1 for the held Z to the pad's left bit.
            EXPECT_EQ(ReadJoypad(PAD_KEY_PAD1), seen ? PAD_LEFT | PAD_BUTTON1 : 0);
        }
    }
}

// The read after a wait brings the keys up to date once; a change after it
// waits for the next pump or wait, and the sleep hook's changes count as
// made during the wait.
TEST_F(HeadlessTest, TheFirstReadAfterAWaitBringsTheKeysUpToDateOnce) {
    // The hook runs inside Sleep, so P counts as pressed during the wait.
    headless::SetSleepHook([](int64_t) { headless::SetKey(KEY_P, true); });
    Sleep(200);
    headless::SetSleepHook(nullptr);
    // This first read after the wait brings the keys up to date, so R, pressed after it, stays
    // unseen until the pump.
    EXPECT_EQ(ReadJoypad(PAD_INPUT_1), 0);
    headless::SetKey(KEY_R, true);
    EXPECT_EQ(IsKeyDown(KEY_P), 1);
    EXPECT_EQ(IsKeyDown(KEY_R), 0);
    PumpMessages();
    EXPECT_EQ(IsKeyDown(KEY_R), 1);
}

TEST_F(HeadlessTest, PresentRecordsTheFrameAsShown) {
    std::vector<int> hooked;
    // The hook gets each presented frame's index, counting from 0.
    headless::SetPresentHook([&](int n) { hooked.push_back(n); });
    DrawRectangle(0, 0, 1, 1, 0xABCDEF, 1);
    PresentFrame();
    const uint64_t shown = headless::HashPixels(headless::BackBuffer());
    // Drawing after a present changes the back buffer but not the recorded frame.
    DrawRectangle(0, 0, 640, 480, 0x111111, 1);   // after the present
    EXPECT_EQ(headless::LastPresented()[0], 0xABCDEFu);
    EXPECT_EQ(headless::HashPixels(headless::LastPresented().data()), shown);
    EXPECT_EQ(headless::BackBuffer()[0], 0x111111u);   // the back buffer keeps what was drawn
    PresentFrame();
    EXPECT_EQ(headless::PresentCount(), 2);
    EXPECT_EQ(hooked, (std::vector<int>{0, 1}));
    EXPECT_EQ(headless::LastPresented()[0], 0x111111u);
}

TEST_F(HeadlessTest, SoundPlaysRotateThroughBuffersAndAreLogged) {
    folder.Write("a.wav", SquareWav(2205));
    folder.Write("b.wav", SquareWav(2205));
    folder.Write("bad.wav", "RIFF....WAVEjunk");
    folder.Write("m.mp3", "ID3, a tune as far as the headless backend can tell");
    // The 3 is the buffer count: each handle rotates through buffers 0, 1, 2 on its own, which is
    // why b starts again at 0.
    EXPECT_EQ(LoadSoundFile("missing.wav", 3, -1), -1);
    EXPECT_EQ(LoadSoundFile("bad.wav", 3, -1), -1);
    const int a = LoadSoundFile("a.wav", 3, -1);
    const int b = LoadSoundFile("b.wav", 3, -1);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(headless::SoundPath(b), "b.wav");
    EXPECT_EQ(headless::SoundPath(-1), "");

    // Handles -1 and 99 are not logged, so 7 calls give only 5 effect entries.
    for (int h : {a, a, b, a, a, -1, 99}) PlaySoundHandle(h, 1, 1);
    Sleep(5);
    EXPECT_EQ(PlayMusicFile("m.mp3", 3), 0);
    StopMusicPlayback();
    const auto& log = headless::SoundLog();
    ASSERT_EQ(log.size(), 7u);
    std::vector<std::pair<int, int>> plays;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(log[i].kind, headless::SoundEvent::Effect);
        plays.push_back({log[i].handle, log[i].buffer});
    }
    EXPECT_EQ(plays, (std::vector<std::pair<int, int>>{{a, 0}, {a, 1}, {b, 0}, {a, 2}, {a, 0}}));
    EXPECT_EQ(log[5].kind, headless::SoundEvent::Music);
    EXPECT_EQ(log[5].path, "m.mp3");
    EXPECT_EQ(log[5].playType, 3);
    // The music entry is stamped with the virtual time, 5 ms after Sleep(5).
    EXPECT_EQ(log[5].timeMs, 5);
    EXPECT_EQ(log[6].kind, headless::SoundEvent::StopMusic);
    EXPECT_EQ(PlayMusicFile("missing.mp3", 1), -1);

    // Without a sound device the calls answer the same and log nothing.
    headless::ClearSoundLog();
    // With no device, loads and plays answer as usual, a missing file still fails, and nothing is
    // logged.
    headless::NoSoundDevice(true);
    const int c = LoadSoundFile("a.wav", 3, -1);
    EXPECT_GE(c, 0);
    EXPECT_EQ(PlaySoundHandle(c, 1, 1), 0);
    EXPECT_EQ(PlayMusicFile("m.mp3", 1), 0);
    EXPECT_EQ(PlayMusicFile("missing.mp3", 1), -1);
    EXPECT_EQ(StopMusicPlayback(), 0);
    EXPECT_TRUE(headless::SoundLog().empty());

    // EndLibrary releases every sound.
    EndLibrary();
    ASSERT_EQ(StartLibrary(), 0);
    EXPECT_EQ(headless::SoundPath(a), "");
}

TEST_F(HeadlessTest, RandomStaysInRangeAndReachesBothEnds) {
    // For n = 0 every draw must be 0; 2000 draws give each end of 0 to 99 about 20 hits.
    for (int n : {0, 1, 2, 6, 99}) {
        std::vector<int> seen(n + 1, 0);
        for (int i = 0; i < 2000; ++i) {
            const int r = RandomUpTo(n);
            ASSERT_GE(r, 0);
            ASSERT_LE(r, n);
            ++seen[r];
        }
        EXPECT_GT(seen[0], 0) << n;
        EXPECT_GT(seen[n], 0) << n;
    }
    // A negative limit always gives 0.
    EXPECT_EQ(RandomUpTo(-3), 0);
    // Large n: the scaling must not overflow.
    for (int i = 0; i < 100; ++i) ASSERT_GE(RandomUpTo(2147483647), 0);
}

TEST_F(HeadlessTest, RandomIsSeededScriptedAndLogged) {
    auto draw = [] {
        std::vector<int> v;
        for (int i = 0; i < 8; ++i) v.push_back(RandomUpTo(1000));
        return v;
    };
    headless::Seed(7);
    const auto first = draw();
    headless::Seed(7);
    EXPECT_EQ(draw(), first);
    headless::Seed(8);
    EXPECT_NE(draw(), first);
    // A restart reuses the fixed seed.
    headless::Seed(7);
    EndLibrary();
    ASSERT_EQ(StartLibrary(), 0);
    EXPECT_EQ(draw(), first);

    headless::ClearRandomLog();
    headless::Seed(7);
    // Scripted values are used first and clamped to 0 to n: 50 becomes 10 and -4 becomes 0; they
    // don't advance the seeded generator, which then gives first[0].
    headless::ScriptRandom({5, 50, -4});
    EXPECT_EQ(RandomUpTo(10), 5);
    EXPECT_EQ(RandomUpTo(10), 10);   // clamped to n
    EXPECT_EQ(RandomUpTo(10), 0);
    EXPECT_EQ(RandomUpTo(1000), first[0]);   // then the seeded generator
    // The log records the limit passed on each call, not the result.
    EXPECT_EQ(headless::RandomLog(), (std::vector<int>{10, 10, 10, 1000}));
}

TEST_F(HeadlessTest, CallLogNamesCallsArgumentsAndHandles) {
    // Only calls between the two LogCalls lines are recorded; handles show as h<n>, the file load
    // shows only its path, and the text shows formatted.
    headless::LogCalls(true);
    const int image = CreateBlankImage(8, 8, 0);
    DrawImageAt(295, 210, image, 1);
    SetScreenMode(640, 480, 16, 60);
    LoadImageFile("img/none.bmp", 0);
    DrawFormattedText(1, 2, 3, "x=%d", 7);
    headless::LogCalls(false);
    PresentFrame();
    const std::vector<std::string> want = {
        "CreateBlankImage(8,8)", "DrawImageAt(295,210,h" + std::to_string(image) + ",1)",
        "SetScreenMode(640,480,16,60)", "LoadImageFile(img/none.bmp)", "DrawFormattedText(1,2,3,x=7)"};
    EXPECT_EQ(headless::CallLog(), want);
    headless::ClearCallLog();
    EXPECT_TRUE(headless::CallLog().empty());
}

// A plain test without the fixture, so it enables and starts the platform itself.
TEST(HeadlessStart, FailStartFailsOnceAndRestartsResetState) {
    headless::Enable();
    // The forced failure applies to the next start only.
    headless::FailStart(true);
    EXPECT_EQ(StartLibrary(), -1);
    EXPECT_EQ(EndLibrary(), 0);   // safe after a failed start
    EXPECT_EQ(StartLibrary(), 0);
    // These settings must not outlive the restart; headless mode stays enabled across EndLibrary.
    SetBrightness(0, 0, 0);
    SetBlendMode(1, 10);
    EndLibrary();
    EXPECT_TRUE(headless::IsEnabled());
    ASSERT_EQ(StartLibrary(), 0);
    // Brightness and blending are back to plain drawing.
    const int image = CreateBlankImage(1, 1, 0);
    // White surviving both the rectangle and the image draw shows full brightness and no blending.
    DrawRectangle(0, 0, 1, 1, 0xFFFFFF, 1);
    EXPECT_EQ(headless::BackBuffer()[0], 0xFFFFFFu);
    GetDrawScreenGraph(0, 0, 1, 1, image, 1);
    ClearDrawTarget();
    DrawImageAt(0, 0, image, 0);
    EXPECT_EQ(headless::BackBuffer()[0], 0xFFFFFFu);
    EndLibrary();
    // Enable resets scripts and counters.
    headless::SetKey(KEY_P, true);
    headless::CloseWindow();
    headless::Enable();
    EXPECT_EQ(IsKeyDown(KEY_P), 0);
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(headless::PresentCount(), 0);
}

}  // namespace
