// The play frame run headless: held keys and pad bits, the virtual clock and
// scripted random draws drive RunPlayFrame, and the round records, sounds and
// presented frames show what it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/input.h"
#include "platform/system.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "shell/playframe.h"
#include "shell/screen.h"
#include "tests/support/headless_game.h"

namespace {

// Every test starts from a fresh round through SetUp. The helpers here only write the shared round
// state (Round, Player, Enemy1, Enemy2, Cookie, Bomb) and the headless platform's keys, clock
// hooks and logs that RunPlayFrame reads. Table-driven tests call StartRound again for each case,
// so one case's state does not carry into the next.
class PlayFrameTest : public HeadlessGameTest {
protected:
    void SetUp() override {
        // The base fixture's set-up runs first, so StartRound works on top of whatever the base
        // prepares.
        HeadlessGameTest::SetUp();
        StartRound();
    }

    // What the round start leaves: fresh records and the clock just started.
    void StartRound() {
        // Keys and pad bits are released before ResetGame, so nothing held by an earlier case is
        // seen by the next RunPlayFrame.
        headless::ReleaseAllKeys();
        headless::SetPadBits(0);
        ResetGame();
        Enemy2.WaveOn = 0;  // ResetGame leaves it; a test may have started a wave
        // SecondTick is set to the current millisecond count, so the first frame finds less than
        // 1000 ms gone and does not tick the clock (compare the {0, 999} clock case).
        Round.SecondTick = GetMillisecondCount(0);
        // An empty script drops any draws an earlier case scripted and left unused.
        headless::ScriptRandom({});
        // The logs are cleared after ResetGame, so sounds and draws made by the reset itself are
        // not counted by Effects or seen at RandomLog()[0].
        headless::ClearSoundLog();
        headless::ClearRandomLog();
    }

    // No kind-1 enemy and no cookie enters, so nothing but the test's own
    // objects can touch the player.
    static void QuietField() {
        // With both amounts at zero the frame fills no enemy or cookie slot on its own. Tests that
        // need one slot counted set Enemy1Amount back afterwards, as the walk-tile test does.
        Enemy1.Enemy1Amount = 0;
        Cookie.CookieAmount = 0;
    }

    // The clock's second, without a tick in the next frame.
    static void SetSeconds(int seconds) {
        // Seconds is set directly, and the tick is re-based to now so the frame keeps that value.
        // For example, SetSeconds(10) makes the frame apply the rules for second 10 rather than
        // 11.
        Round.Seconds = seconds;
        Round.SecondTick = GetMillisecondCount(0);
    }
    // The next frame finds a second gone by.
    static void DueTick() { Round.SecondTick = GetMillisecondCount(0) - 1000; }

    // A kind-1 enemy in the given slot is made active at the player's exact position with no
    // velocity, so it keeps overlapping the player and hits whenever the player can be hit.
    static void KindOneOnPlayer(int slot) {
        Enemy1.Active[slot] = 1;
        Enemy1.X[slot] = Player.X;
        Enemy1.Y[slot] = Player.Y;
        Enemy1.VX[slot] = 0;
        Enemy1.VY[slot] = 0;
    }

    // Counts the effect sounds in the sound log whose handle is the catalogue's handle for this
    // entry. The count runs since the last ClearSoundLog, which StartRound performs.
    static int Effects(int entry) {
        int n = 0;
        for (const auto& e : headless::SoundLog())
            if (e.kind == headless::SoundEvent::Effect &&
                e.handle == AssetCatalogue.SoundEffects[entry])
                ++n;
        return n;
    }

    // Runs frames while `until` is false (checked before each), up to limit.
    template <typename F>
    static int FramesUntil(F until, int limit) {
        // Because the condition is checked before each frame, the result is 0 if it already holds
        // and `limit` if it never comes true. Every frame run must return PLAY_CONTINUE.
        int n = 0;
        while (!until() && n < limit) {
            EXPECT_EQ(RunPlayFrame(), PLAY_CONTINUE);
            ++n;
        }
        return n;
    }
};

// ---- movement ------------------------------------------------------------------

// Where the last DrawImageAt of this image put it, from the call log.
bool LastDrawOf(int handle, int* x, int* y) {
    // Scans every logged call and keeps overwriting x and y, so the last matching draw wins. If
    // there is no match it returns false and leaves x and y untouched.
    bool found = false;
    for (const auto& call : headless::CallLog()) {
        int cx, cy, h, key;
        // sscanf returns 4 only when the whole DrawImageAt pattern parsed, so calls of other kinds
        // are skipped.
        if (std::sscanf(call.c_str(), "DrawImageAt(%d,%d,h%d,%d)", &cx, &cy, &h, &key) == 4 &&
            h == handle) {
            *x = cx;
            *y = cy;
            found = true;
        }
    }
    return found;
}

// One movement case: keys held, pad bits set, the start position, whether the player starts
// invulnerable, and the expected end position.
struct MoveCase {
    const char* name;
    std::vector<int> keys;
    int pad;
    int startX, startY;
    bool invulnerable;
    int x, y;  // after the frame, and where the player is drawn
};

// From the cases: a step is 5 px, a dash by Z or button 1 makes it 10, and an invulnerable player
// moves 2 px with no dash. A key and a pad bit for the same direction move once (295 → 300, not
// 305). Opposite directions cancel. The position is clamped to x 40..550 and y 40..380; for
// example, a dash left from 42 gives 32, which is clamped to 40.
TEST_F(PlayFrameTest, HeldKeysAndPadBitsMoveThePlayerAndTheClampComesBeforeTheDraw) {
    const MoveCase cases[] = {
        {"up", {KEY_UP}, 0, 295, 210, false, 295, 205},
        {"pad down", {}, PAD_DOWN, 295, 210, false, 295, 215},
        {"up and down cancel", {KEY_UP, KEY_DOWN}, 0, 295, 210, false, 295, 210},
        {"left key, right pad bit cancel", {KEY_LEFT}, PAD_RIGHT, 295, 210, false, 295, 210},
        {"diagonal", {KEY_UP, KEY_RIGHT}, 0, 295, 210, false, 300, 205},
        {"key and pad bit move once", {KEY_RIGHT}, PAD_RIGHT, 295, 210, false, 300, 210},
        {"Z dashes", {KEY_Z, KEY_LEFT}, 0, 295, 210, false, 285, 210},
        {"button 1 dashes", {KEY_DOWN}, PAD_BUTTON1, 295, 210, false, 295, 220},
        {"no dash while invulnerable", {KEY_Z, KEY_RIGHT}, 0, 295, 210, true, 297, 210},
        {"clamped left", {KEY_Z, KEY_LEFT}, 0, 42, 210, false, 40, 210},
        {"clamped right", {KEY_RIGHT}, 0, 548, 210, false, 550, 210},
        {"clamped top", {KEY_UP}, 0, 295, 44, false, 295, 40},
        {"clamped bottom", {KEY_Z, KEY_DOWN}, PAD_DOWN, 295, 378, false, 295, 380},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartRound();
        QuietField();
        Player.X = c.startX;
        Player.Y = c.startY;
        // These three fields are set together so the case starts in the state a hit leaves, with
        // the slow speed already in effect.
        if (c.invulnerable) {  // as an enemy hit leaves it
            Player.NoDamage = 1;
            Player.Speed = 2;
            Player.AnimPtn = 2;
        }
        for (int key : c.keys) headless::SetKey(key, true);
        headless::SetPadBits(c.pad);
        // Call logging is switched on only around the one frame, so CallLog holds just that
        // frame's draws.
        headless::LogCalls(true);
        headless::ClearCallLog();
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        headless::LogCalls(false);
        EXPECT_EQ(Player.X, c.x);
        EXPECT_EQ(Player.Y, c.y);
        int dx = 0, dy = 0;
        // The player is drawn with the tile for the AnimPtn left after the frame. Matching its
        // drawn position to the clamped position shows the clamp happens before the draw.
        ASSERT_TRUE(LastDrawOf(AssetCatalogue.PlayerTiles[Player.AnimPtn], &dx, &dy));
        EXPECT_EQ(dx, c.x);
        EXPECT_EQ(dy, c.y);
    }
}

// ---- where a frame leads ----------------------------------------------------------

TEST_F(PlayFrameTest, QuitAndRLeaveBeforeAnythingIsDrawn) {
    // Each case holds the keys pressed, whether the window is closed, and the step RunPlayFrame
    // must return.
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool close;
        PlayStep result;
    } cases[] = {
        {"R", {KEY_R}, false, PLAY_TO_MENU},
        {"R wins over P", {KEY_R, KEY_P}, false, PLAY_TO_MENU},
        {"Esc", {KEY_ESCAPE}, false, PLAY_QUIT},
        {"window closed", {}, true, PLAY_QUIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartRound();
        for (int key : c.keys) headless::SetKey(key, true);
        if (c.close) headless::CloseWindow();
        // The present count and the virtual clock are taken before the frame. If both are
        // unchanged afterwards, the frame returned before presenting and before any sleep.
        const int presents = headless::PresentCount();
        const int64_t now = headless::Now();
        EXPECT_EQ(RunPlayFrame(), c.result);
        EXPECT_EQ(headless::PresentCount(), presents);
        EXPECT_EQ(headless::Now(), now);  // no pause, no wait
        // AnimCount is still 0, so the per-frame counters never ran. This is also why R with P
        // held goes to the menu without pausing.
        EXPECT_EQ(Player.AnimCount, 0);   // the counters did not run
    }
}

// With X and R held together the bomb sequence runs before R is acted on. The frame then returns
// PLAY_TO_MENU without presenting its own picture, which is why there are 42 presents here against
// 43 when the frame continues.
TEST_F(PlayFrameTest, XAndRTogetherFireTheBombFirst) {
    Bomb.Stock = 1;
    headless::SetKey(KEY_X, true);
    headless::SetKey(KEY_R, true);
    const int presents = headless::PresentCount();
    EXPECT_EQ(RunPlayFrame(), PLAY_TO_MENU);
    EXPECT_EQ(Effects(SE_BOMB), 1);
    EXPECT_EQ(headless::PresentCount() - presents, 42);  // the sequence's frames only
    EXPECT_EQ(Bomb.Stock, 0);
    EXPECT_EQ(Bomb.AfterBomb, 1);
    // SubsceneResult 0 marks a bomb sequence that ran to its end, as against -1 when a quit cut it
    // short.
    EXPECT_EQ(SubsceneResult, 0);
}

TEST_F(PlayFrameTest, AQuitDuringTheBombSequenceQuits) {
    Bomb.Stock = 1;
    headless::SetKey(KEY_X, true);
    const int start = headless::PollCount();
    // The hook runs at each poll. Once ten polls have passed since the frame began, Escape is
    // held, so the quit arrives in the middle of the bomb sequence.
    headless::SetPollHook([start](int poll, int64_t) {
        if (poll - start == 10) headless::SetKey(KEY_ESCAPE, true);
    });
    EXPECT_EQ(RunPlayFrame(), PLAY_QUIT);
    EXPECT_EQ(SubsceneResult, -1);
    // AfterBomb stays 0, so a quit during the sequence does not start the kind-1 suspension.
    EXPECT_EQ(Bomb.AfterBomb, 0);
}

// With one life and an enemy on the player, the frame takes the last life. It still presents once,
// and with P held it pauses 200 + 300 = 500 ms. It skips the 17 ms wait and returns
// PLAY_GAME_OVER.
TEST_F(PlayFrameTest, TheFrameWhereLivesRunOutIsPresentedAndPausedBeforeTheGameOver) {
    for (bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "P held" : "no P");
        StartRound();
        QuietField();
        Round.Life = 1;
        KindOneOnPlayer(0);
        headless::SetKey(KEY_P, pause);
        const int presents = headless::PresentCount();
        const int64_t now = headless::Now();
        EXPECT_EQ(RunPlayFrame(), PLAY_GAME_OVER);
        EXPECT_EQ(Round.Life, 0);
        EXPECT_EQ(headless::PresentCount(), presents + 1);
        EXPECT_EQ(headless::Now() - now, pause ? 500 : 0);  // no 17 ms wait
    }
}

TEST_F(PlayFrameTest, AFrameWaits17Milliseconds) {
    const int64_t now = headless::Now();
    EXPECT_EQ(RunPlayFrame(), PLAY_CONTINUE);
    // The 17 ms is virtual time, read from the headless clock rather than wall time.
    EXPECT_EQ(headless::Now() - now, 17);
}

// ---- the pause -----------------------------------------------------------------

TEST_F(PlayFrameTest, PHeldThroughStopsTheGameForHalfASecondWithNothingDrawn) {
    // P is held through the whole pause. The pause's first 200 ms sleep ends with P still down, so
    // it ends at once, then sleeps 300 ms before the frame's own 17 ms wait. Only the frame's
    // single present happens.
    headless::SetKey(KEY_P, true);
    const int presents = headless::PresentCount();
    headless::LogCalls(true);
    headless::ClearCallLog();
    EXPECT_EQ(RunPlayFrame(), PLAY_CONTINUE);
    headless::LogCalls(false);
    EXPECT_EQ(headless::PresentCount(), presents + 1);
    std::vector<std::string> sleeps;
    for (const auto& call : headless::CallLog())
        if (call.rfind("Sleep(", 0) == 0) sleeps.push_back(call);
    EXPECT_EQ(sleeps, (std::vector<std::string>{"Sleep(200)", "Sleep(300)", "Sleep(17)"}));
}

// P pressed, let go within the first 200 ms, then `keys` pressed after
// `holdMs`: what the pause leads to, and how long it lasted.
TEST_F(PlayFrameTest, ThePauseEndsOnPAndLeavesOnROrAQuit) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool close;
        PlayStep result;
    } cases[] = {
        {"P again", {KEY_P}, false, PLAY_CONTINUE},
        {"P and R: P is tested first", {KEY_P, KEY_R}, false, PLAY_CONTINUE},
        {"R", {KEY_R}, false, PLAY_TO_MENU},
        {"Esc", {KEY_ESCAPE}, false, PLAY_QUIT},
        {"window closed", {}, true, PLAY_QUIT},
    };
    // The virtual clock advances through the hooks with no real waiting, so a five-second hold
    // costs nothing.
    const int64_t holdMs = 5000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartRound();
        QuietField();
        headless::SetKey(KEY_P, true);
        // -1 marks that P has not yet been released. The first sleep hook call (after the pause's
        // 200 ms) releases it and records that time.
        int64_t released = -1;
        headless::SetSleepHook([&](int64_t now) {
            if (released < 0) {
                headless::SetKey(KEY_P, false);
                released = now;
            } else if (now - released >= holdMs) {
                for (int key : c.keys) headless::SetKey(key, true);
                if (c.close) headless::CloseWindow();
            }
            if (now - released > holdMs + 2000) headless::CloseWindow();  // never hang
        });
        const int presents = headless::PresentCount();
        const int64_t start = headless::Now();
        EXPECT_EQ(RunPlayFrame(), c.result);
        headless::SetSleepHook(nullptr);
        EXPECT_EQ(headless::PresentCount(), presents + 1);
        // Only a pause that resumes play pays the 300 ms and the frame's 17 ms; leaving pays
        // nothing after the key. For example, P again: 200 + 5000 + 300 + 17 = 5517 ms.
        const int64_t tail = c.result == PLAY_CONTINUE ? 300 + 17 : 0;
        EXPECT_EQ(headless::Now() - start, 200 + holdMs + tail);
    }
}

// P as a person taps it: pressed during a frame's wait, held `holdMs`, and
// once more two seconds on; the game sees it at its pumps and at its reads
// after a wait, as in the real window. A P let go within the pause's first
// 200 ms keeps the game paused until the second tap; one still held then
// ends the pause at once.
TEST_F(PlayFrameTest, ATapOfPPausesUntilTheNextTapAndPStillHeldAfter200MsEndsItAtOnce) {
    // Each case sets how long the person keeps P down on the first tap, and whether the game then
    // stays paused until the second tap.
    struct Case {
        const char* name;
        int holdMs;
        bool paused;
    } cases[] = {
        {"tap 50 ms", 50, true},
        {"tap 150 ms", 150, true},
        {"held 250 ms", 250, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartRound();
        QuietField();
        // pressAt falls 10 ms into the first frame's 17 ms wait, and the second tap comes 2000 ms
        // later.
        const int64_t pressAt = headless::Now() + 10;
        const int64_t againAt = pressAt + 2000;
        // Sets P from the current virtual time. It is held only within the two windows [pressAt,
        // pressAt + holdMs) and [againAt, againAt + 100).
        auto person = [&](int64_t now) {
            const bool held = (now >= pressAt && now < pressAt + c.holdMs) ||
                              (now >= againAt && now < againAt + 100);
            headless::SetKey(KEY_P, held);
            if (now > againAt + 5000) headless::CloseWindow();  // never hang
        };
        // The same function runs at each poll and after each sleep, so P's state is current
        // wherever the game reads it.
        headless::SetPollHook([&](int, int64_t now) { person(now); });
        headless::SetSleepHook(person);
        std::vector<int64_t> frameMs;
        for (int frame = 0; frame < 3; ++frame) {
            const int presents = headless::PresentCount();
            const int64_t start = headless::Now();
            EXPECT_EQ(RunPlayFrame(), PLAY_CONTINUE);
            EXPECT_EQ(headless::PresentCount(), presents + 1);
            frameMs.push_back(headless::Now() - start);
        }
        headless::SetPollHook(nullptr);
        headless::SetSleepHook(nullptr);
        EXPECT_EQ(frameMs[0], 17);  // P is pressed during its wait
        if (c.paused) {
            // Until the loop's first read after the second press, then 300 ms.
            EXPECT_GE(frameMs[1], 2000 + 300);
            EXPECT_LE(frameMs[1], 2000 + 10 + 300 + 17);
        } else {
            // With a 250 ms hold, P is still down 217 ms after the press, when the 200 ms sleep
            // ends, so the pause ends at once: 200 + 300 + 17 = 517 ms.
            EXPECT_EQ(frameMs[1], 200 + 300 + 17);
        }
        EXPECT_EQ(frameMs[2], 17);  // P let go by then: the game goes on
    }
}

TEST_F(PlayFrameTest, APauseOfAnyLengthCountsOneSecondAtMost) {
    QuietField();
    headless::SetKey(KEY_P, true);
    int sleeps = 0;
    headless::SetSleepHook([&](int64_t) {
        ++sleeps;
        // The first sleep is the pause's 200 ms. Releasing P there keeps the game paused until the
        // second press.
        if (sleeps == 1) headless::SetKey(KEY_P, false);
        if (sleeps == 1000) headless::SetKey(KEY_P, true);  // ten seconds on
        if (sleeps > 2000) headless::CloseWindow();         // never hang
    });
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
    headless::SetSleepHook(nullptr);
    headless::SetKey(KEY_P, false);
    // The tick was re-based at the round start, so this frame found less than a second gone before
    // it paused.
    EXPECT_EQ(Round.Seconds, 0);  // the frame read the clock before the pause
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
    // After the long pause the next frame adds only one second and re-bases the tick to now. The
    // next second then takes the usual 59 frames, not zero.
    EXPECT_EQ(Round.Seconds, 1);
    EXPECT_EQ(FramesUntil([] { return Round.Seconds == 2; }, 100), 59);
}

// ---- the bomb --------------------------------------------------------------------

TEST_F(PlayFrameTest, TheBombFiresOnlyWhenStockedAndUnlocked) {
    // The locked case holds both X and button 2, showing that the lock outweighs either input.
    struct Case {
        const char* name;
        int stock, lock;
        bool key;
        int pad;
        bool fires;
    } cases[] = {
        {"X", 1, 0, true, 0, true},
        {"button 2", 1, 0, false, PAD_BUTTON2, true},
        {"nothing held", 1, 0, false, 0, false},
        {"no bomb", 0, 0, true, 0, false},
        {"locked", 1, 1, true, PAD_BUTTON2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartRound();
        Bomb.Stock = c.stock;
        Bomb.BombLock = c.lock;
        headless::SetKey(KEY_X, c.key);
        headless::SetPadBits(c.pad);
        const int presents = headless::PresentCount();
        EXPECT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        EXPECT_EQ(Effects(SE_BOMB), c.fires ? 1 : 0);
        // 43 presents is the bomb sequence's 42 plus the frame's own present; without a bomb the
        // frame presents once.
        EXPECT_EQ(headless::PresentCount() - presents, c.fires ? 43 : 1);
        EXPECT_EQ(Bomb.Stock, c.fires ? 0 : c.stock);
        EXPECT_EQ(Bomb.AfterBomb, c.fires ? 1 : 0);
    }
}

// Picking up the bomb item stocks one bomb and sets BombLock. With X held all along, the bomb
// fires only in the 51st frame after the pick-up.
TEST_F(PlayFrameTest, XHeldFromThePickUpFiresIn51stFrameAfterIt) {
    QuietField();
    Bomb.Existence = 1;  // a bomb item resting on the player
    Bomb.X = Player.X;
    Bomb.Y = Player.Y;
    headless::SetKey(KEY_X, true);
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);  // frame P: the pick-up
    ASSERT_EQ(Bomb.Stock, 1);
    ASSERT_EQ(Bomb.BombLock, 1);
    for (int f = 1; f <= 50; ++f) {
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        ASSERT_EQ(Bomb.Stock, 1) << "frame P+" << f;
    }
    // The lock is already 0 after frame P+50, yet nothing fired in that frame. The bomb check
    // therefore comes before the lock is cleared within a frame.
    EXPECT_EQ(Bomb.BombLock, 0);
    EXPECT_EQ(Effects(SE_BOMB), 0);
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);  // P+51
    EXPECT_EQ(Bomb.Stock, 0);
    EXPECT_EQ(Effects(SE_BOMB), 1);
}

// A bomb fired in frame F suspends the kind-1 enemies. Slot 0 stays inactive and parked at x = -50
// through F+199, and in F+200 the suspension ends and every counted slot is active again.
TEST_F(PlayFrameTest, KindOneEnemiesStaySuspendedFor200FramesAfterABomb) {
    Bomb.Stock = 1;
    headless::SetKey(KEY_X, true);
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);  // frame F
    headless::SetKey(KEY_X, false);
    ASSERT_EQ(Bomb.AfterBomb, 1);
    for (int f = 1; f <= 199; ++f) {
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        ASSERT_EQ(Enemy1.Active[0], 0) << "frame F+" << f;
        ASSERT_EQ(Enemy1.X[0], -50);
    }
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);  // F+200
    EXPECT_EQ(Bomb.AfterBomb, 0);
    for (int k = 0; k < Enemy1.Enemy1Amount; ++k) EXPECT_EQ(Enemy1.Active[k], 1) << k;
}

TEST_F(PlayFrameTest, ABombDuringASuspensionDoesNotRestartIt) {
    Bomb.AfterBomb = 1;
    // The suspension is already 150 frames old when the bomb is fired.
    Bomb.AfterBombCount = 150;
    Bomb.Stock = 1;
    headless::SetKey(KEY_X, true);
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
    headless::SetKey(KEY_X, false);
    EXPECT_EQ(Effects(SE_BOMB), 1);
    // The count moves on from 150 to 151 instead of starting over. It then ends after 50 more
    // frames.
    EXPECT_EQ(Bomb.AfterBombCount, 151);
    EXPECT_EQ(FramesUntil([] { return Bomb.AfterBomb == 0; }, 100), 50);
    EXPECT_EQ(Enemy1.Active[0], 1);
}

// ---- player counters -------------------------------------------------------------

TEST_F(PlayFrameTest, AHitGivesInvulnerabilityAndBlinkAndTheNextHitLandsInTheFrameItEnds) {
    // The first hit in frame N takes a life (4 left), makes the player invulnerable at speed 2,
    // and sets the hurt tile. The enemy stays on the player, so the next hit lands in N+101, the
    // frame where the invulnerability ends. That second hit starts a new invulnerability with its
    // count at 0.
    QuietField();
    KindOneOnPlayer(0);  // stays on the player: hits whenever it can
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);  // frame N
    ASSERT_EQ(Round.Life, 4);
    ASSERT_EQ(Player.Disp, 1);
    EXPECT_EQ(Player.Speed, 2);
    for (int i = 1; i <= 100; ++i) {
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        // Shown for N+1..N+6, then alternating every 6 frames starting hidden. For example, i = 7
        // gives (0 / 6) % 2 = 0, hidden; i = 13 gives (6 / 6) % 2 = 1, shown.
        const int disp = i <= 6 ? 1 : ((i - 7) / 6) % 2 == 0 ? 0 : 1;
        ASSERT_EQ(Player.Disp, disp) << "frame N+" << i;
        ASSERT_EQ(Player.NoDamage, 1) << "frame N+" << i;
        ASSERT_EQ(Round.Life, 4) << "frame N+" << i;
        ASSERT_EQ(Player.AnimPtn, 2);
    }
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);  // N+101: ends and hits again
    EXPECT_EQ(Round.Life, 3);
    EXPECT_EQ(Player.NoDamage, 1);
    EXPECT_EQ(Player.NoDamageCount, 0);
    EXPECT_EQ(Player.Disp, 1);
    EXPECT_EQ(Effects(SE_DAMAGE), 2);
}

TEST_F(PlayFrameTest, WhenInvulnerabilityEndsTheWalkResumesAtOnce) {
    QuietField();
    Player.NoDamage = 1;
    Player.NoDamageCount = 100;
    Player.Speed = 2;
    Player.AnimPtn = 2;
    // AnimCount is past its step, so the walk step is overdue in the same frame the
    // invulnerability ends. That is why AnimPtn ends at 1 and the count restarts at 1.
    Player.AnimCount = 101;
    Player.Disp = 0;
    // BurntHit is set too, to show that the end of invulnerability clears it as well.
    Cookie.BurntHit = 1;
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
    EXPECT_EQ(Player.NoDamage, 0);
    EXPECT_EQ(Player.Speed, 5);
    EXPECT_EQ(Player.AnimPtn, 1);
    EXPECT_EQ(Player.AnimCount, 1);
    EXPECT_EQ(Player.Disp, 1);
    EXPECT_EQ(Cookie.BurntHit, 0);
}

TEST_F(PlayFrameTest, ABurntCookieGivesTheBurntLookFor101FramesAndTheScoreStaysAtZero) {
    QuietField();
    Cookie.Active[0] = 1;  // a burnt cookie resting on the player
    Cookie.Kind[0] = BurntCookie;
    Cookie.X[0] = Player.X;
    Cookie.Y[0] = Player.Y;
    // A nonzero score shows the burnt cookie sets the score to 0 rather than only lowering it. The
    // loop checks it stays 0 for the whole burnt period.
    Round.Score = 5;
    for (int i = 0; i <= 100; ++i) {
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        ASSERT_EQ(Player.AnimPtn, 3) << "frame N+" << i;
        ASSERT_EQ(Round.Score, 0);
    }
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);  // N+101
    EXPECT_EQ(Cookie.BurntHit, 0);
    EXPECT_EQ(Player.AnimPtn, 1);  // reset to 0, then the overdue walk step
}

// Frame f shows walk tile ((f - 1) / 14) % 2: tile 0 for f = 1..14, then 1 for 15..28. Kind-1
// tiles switch every 21 frames and kind-2 tiles every 36. Only slots below Enemy1Amount are
// counted.
TEST_F(PlayFrameTest, WalkTileChangesEvery14FramesAndEnemyTilesEvery21And36) {
    QuietField();
    Enemy1.Enemy1Amount = 1;
    Enemy1.FrameCount[0] = 0;
    Enemy1.FrameCount[1] = 7;  // above the amount: not counted
    Enemy2.FrameCount[2] = 0;
    for (int f = 1; f <= 80; ++f) {
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        ASSERT_EQ(Player.AnimPtn, ((f - 1) / 14) % 2) << "frame " << f;
        ASSERT_EQ(Enemy1.Frame[0], ((f - 1) / 21) % 2) << "frame " << f;
        ASSERT_EQ(Enemy2.Frame[2], ((f - 1) / 36) % 2) << "frame " << f;
    }
    EXPECT_EQ(Enemy1.FrameCount[1], 7);
    EXPECT_EQ(Enemy1.Frame[1], 0);
}

// With F1 held the overlay switches in the first frame, then every 21 frames: 1, 22, 43, 64.
TEST_F(PlayFrameTest, F1HeldSwitchesTheOverlayEvery21Frames) {
    headless::SetKey(KEY_F1, true);
    std::vector<int> switches;
    int shown = Round.DebugShown;
    for (int f = 1; f <= 70; ++f) {
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        if (Round.DebugShown != shown) switches.push_back(f);
        shown = Round.DebugShown;
    }
    EXPECT_EQ(switches, (std::vector<int>{1, 22, 43, 64}));
}

// ---- clock and the rules on it -------------------------------------------------------

TEST_F(PlayFrameTest, ThePlayClockAdvancesAtMostOneSecondAFrameAndStopsAt999) {
    struct Case {
        int seconds, sinceTick, after;
        bool ticks;
    } cases[] = {
        {0, 999, 0, false}, {0, 1000, 1, true},     {7, 60000, 8, true},
        {998, 1500, 999, true}, {999, 5000, 999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        SCOPED_TRACE(c.sinceTick);
        StartRound();
        QuietField();
        Round.Seconds = c.seconds;
        // The frame reads the millisecond count before its 17 ms wait, so it sees this same value
        // when it ticks.
        const int now = GetMillisecondCount(0);
        Round.SecondTick = now - c.sinceTick;
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        EXPECT_EQ(Round.Seconds, c.after);
        EXPECT_EQ(Round.SecondTick, c.ticks ? now : now - c.sinceTick);
    }
}

TEST_F(PlayFrameTest, TheClockCountsSecondsOfTheMillisecondCounter) {
    QuietField();
    // The first frame reads the clock where the round start set it; after
    // that 59 frames of 17 ms (1003 ms) make each second.
    EXPECT_EQ(FramesUntil([] { return Round.Seconds == 1; }, 100), 60);
    // 59 × 17 = 1003 ms reaches a second, while 58 × 17 = 986 ms does not.
    EXPECT_EQ(FramesUntil([] { return Round.Seconds == 2; }, 100), 59);
}

// The amount grows by one at second 10, 20, and so on. LastAmountRampSecond stops a second growth
// in the same second, and the case at 990 shows the amount does not pass 100.
TEST_F(PlayFrameTest, TheKindOneAmountGrowsOnceAtEachTenthSecond) {
    struct Case {
        int seconds, lastRamp, amount, after;
    } cases[] = {
        {10, 0, 10, 11}, {10, 10, 11, 11}, {15, 10, 11, 11}, {0, 0, 10, 10}, {990, 980, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        StartRound();
        SetSeconds(c.seconds);
        Round.LastAmountRampSecond = c.lastRamp;
        Enemy1.Enemy1Amount = c.amount;
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        EXPECT_EQ(Enemy1.Enemy1Amount, c.after);
        // In the cases that do not grow, this is the last slot already counted, so it checks that
        // slot is active too.
        EXPECT_EQ(Enemy1.Active[c.after - 1], 1);  // the new slot spawns at once
    }
}

// A LuckyCount of 30 starts the fever in this frame at second 0. The amount is raised to 100,
// LuckyCount is reset, every cookie slot is refilled with a kind other than burnt, and the
// lucky-change sound plays once.
TEST_F(PlayFrameTest, TreatFeverStartRefillsEveryFreeSlotAndBlinksItsBanner) {
    Cookie.LuckyCount = 30;
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);  // frame S
    EXPECT_EQ(Cookie.EnableTreatFever, 1);
    EXPECT_EQ(Cookie.CookieAmount, 100);
    EXPECT_EQ(Cookie.LuckyCount, 0);
    EXPECT_EQ(Cookie.FeverStartSecond, 0);
    EXPECT_EQ(Effects(SE_CHANGE_LUCKY_COOKIE), 1);
    for (int k = 0; k < kCookieSlots; ++k) {
        ASSERT_EQ(Cookie.Active[k], 1) << k;
        ASSERT_NE(Cookie.Kind[k], BurntCookie) << k;
    }
    // Every spawn rolled its kind with the fever table.
    int feverRolls = 0;
    // Each spawn's kind draw is logged with 8, and there is one for each of the 100 cookies.
    for (int n : headless::RandomLog()) feverRolls += n == 8;
    EXPECT_EQ(feverRolls, 100);

    // Banner drawn S..S+9, hidden 11, drawn 11, hidden 11, drawn 11, hidden.
    auto shown = [](int i) {
        return i <= 9 || (i >= 21 && i <= 31) || (i >= 43 && i <= 53);
    };
    // The banner is already on in the start frame itself.
    EXPECT_EQ(Cookie.FeverBannerOn, 1);
    for (int i = 1; i <= 90; ++i) {
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        ASSERT_EQ(Cookie.FeverBannerOn, shown(i) ? 1 : 0) << "frame S+" << i;
    }
    EXPECT_EQ(Cookie.EnableTreatFever, 1);
}

TEST_F(PlayFrameTest, TreatFeverEndsOncePlayClockPassesStartPlusFive) {
    struct Case {
        // SetSeconds and DueTick make the frame itself tick from seconds - 1 to seconds, so the
        // end test runs on the second just reached.
        int start, seconds;  // the frame ticks from seconds - 1
        bool ends;
    } cases[] = {{10, 15, false}, {10, 16, true}, {994, 999, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        StartRound();
        Cookie.EnableTreatFever = 1;
        Cookie.CookieAmount = 100;
        Cookie.FeverStartSecond = c.start;
        Cookie.FeverBannerBlinks = 3;
        SetSeconds(c.seconds - 1);
        DueTick();
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        EXPECT_EQ(Round.Seconds, c.seconds);
        EXPECT_EQ(Cookie.EnableTreatFever, c.ends ? 0 : 1);
        // On ending, the amount returns to 15, the start second and banner blinks go to 0, and the
        // lucky-change sound plays.
        EXPECT_EQ(Cookie.CookieAmount, c.ends ? 15 : 100);
        EXPECT_EQ(Cookie.FeverStartSecond, c.ends ? 0 : c.start);
        EXPECT_EQ(Cookie.FeverBannerBlinks, c.ends ? 0 : 3);
        EXPECT_EQ(Effects(SE_CHANGE_LUCKY_COOKIE), c.ends ? 1 : 0);
    }
}

// The draw picks one of the two other kinds: 0 takes the lower and 1 the higher. For example, with
// kind 1, r = 0 gives 0 and r = 1 gives 2. It is the frame's first logged draw, logged with 1.
TEST_F(PlayFrameTest, TheEndOfTreatFeverPicksAnotherLuckyKindWithTheFramesFirstDraw) {
    struct Case {
        int before, r, after;
    } cases[] = {{0, 0, 1}, {0, 1, 2}, {1, 0, 0}, {1, 1, 2}, {2, 0, 0}, {2, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before * 10 + c.r);
        StartRound();
        Cookie.EnableTreatFever = 1;
        Cookie.LuckyCookie = c.before;
        SetSeconds(5);
        DueTick();
        headless::ClearRandomLog();
        headless::ScriptRandom({c.r});
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        EXPECT_EQ(Cookie.LuckyCookie, c.after);
        ASSERT_FALSE(headless::RandomLog().empty());
        EXPECT_EQ(headless::RandomLog()[0], 1);
    }
}

// At second 30 the fever started at 24 ends, because 30 > 29, and a wave is due. The script's
// first value, 1, moves the lucky kind from 0 to 2, and the second value, 0, gives a wave of one.
// So the lucky draw comes first.
TEST_F(PlayFrameTest, TheLuckyKindIsDrawnBeforeTheWaveSize) {
    QuietField();
    Cookie.EnableTreatFever = 1;
    Cookie.FeverStartSecond = 24;
    Cookie.LuckyCookie = 0;
    SetSeconds(29);
    DueTick();
    headless::ScriptRandom({1, 0});
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
    EXPECT_EQ(Round.Seconds, 30);
    EXPECT_EQ(Cookie.LuckyCookie, 2);
    EXPECT_EQ(Enemy2.Enemy2Count, 1);
    ASSERT_GE(headless::RandomLog().size(), 2u);
    EXPECT_EQ(headless::RandomLog()[0], 1);
    EXPECT_EQ(headless::RandomLog()[1], 2);
}

// A wave starts at a nonzero multiple of 30 when none is on and LastWaveSecond differs from the
// current second. The warning sound plays at 31, 61 and 91 under the same second check, even while
// a wave is crossing (61, wave on).
TEST_F(PlayFrameTest, WavesStartAtMultiplesOf30WhenNoneIsOnAndWarnAt31_61_91) {
    struct Case {
        int seconds;
        bool waveOn;
        int lastWave;
        bool starts, warns;
    } cases[] = {
        {30, false, 0, true, false},  {30, true, 0, false, false}, {30, false, 30, false, false},
        {60, false, 31, true, false}, {0, false, 0, false, false},  {45, false, 0, false, false},
        {31, false, 30, false, true}, {31, false, 31, false, false}, {61, true, 31, false, true},
        {91, false, 90, false, true}, {1, false, 0, false, false},  {32, false, 30, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        SCOPED_TRACE(c.waveOn ? "wave on" : "no wave");
        StartRound();
        QuietField();
        SetSeconds(c.seconds);
        Round.LastWaveSecond = c.lastWave;
        // Gone[2] is set so the test can see whether a wave start clears it.
        Enemy2.Gone[2] = 1;
        if (c.waveOn) {  // one kind-2 enemy still crossing, far from the player
            Enemy2.WaveOn = 1;
            Enemy2.Enemy2Count = 1;
            Enemy2.Active[0] = 1;
            Enemy2.X[0] = 300;
            Enemy2.Y[0] = -250;
            Enemy2.VY[0] = 2;
        }
        // A scripted 1 makes the wave two enemies, since the count is the draw plus one.
        headless::ScriptRandom({1});
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        const int last = c.starts || c.warns ? c.seconds : c.lastWave;
        EXPECT_EQ(Round.LastWaveSecond, last);
        EXPECT_EQ(Effects(SE_WARNING_E2), c.warns ? 1 : 0);
        if (c.starts) {
            EXPECT_EQ(headless::RandomLog()[0], 2);
            EXPECT_EQ(Enemy2.Enemy2Count, 2);
            EXPECT_EQ(Enemy2.WaveOn, 1);
            EXPECT_EQ(Enemy2.Active[0] + Enemy2.Active[1] + Enemy2.Active[2], 2);
            EXPECT_EQ(Enemy2.Gone[2], 0);
        } else {
            EXPECT_EQ(Enemy2.Enemy2Count, c.waveOn ? 1 : 0);
            EXPECT_EQ(Enemy2.Gone[2], 1);
        }
    }
}

// ---- items ----------------------------------------------------------------------------

struct ItemCase {
    // The item's catch counter, its threshold, and pointers to its existence, request and position
    // let one test body run for both the heart and the bomb item.
    const char* name;
    int32_t* counter;
    int threshold;
    int32_t *existence, *request, *x, *y;
};

// Three phases per item: one catch short of the count, exactly at the count, and two requests made
// while the item is still on the field.
TEST_F(PlayFrameTest, ItemRequestsComeAtTheirCatchCountsAndDoNotQueue) {
    const ItemCase items[] = {
        {"heart", &Round.HeartCounter, 20, &Heart.Existence, &Heart.SpawnRequest, &Heart.X, &Heart.Y},
        {"bomb item", &Round.BombCounter, 50, &Bomb.Existence, &Bomb.SpawnRequest, &Bomb.X, &Bomb.Y},
    };
    for (const auto& it : items) {
        SCOPED_TRACE(it.name);
        // One short: nothing.
        StartRound();
        QuietField();
        *it.counter = it.threshold - 1;
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        EXPECT_EQ(*it.existence, 0);
        // Below the threshold the counter is left as it is, so the catches are not lost.
        EXPECT_EQ(*it.counter, it.threshold - 1);

        // At the count: requested and placed in the same frame.
        StartRound();
        QuietField();
        *it.counter = it.threshold;
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        EXPECT_EQ(*it.existence, 1);
        EXPECT_EQ(*it.request, 0);
        // At the threshold the counter resets to 0 and the request is placed in the same frame,
        // leaving the request flag cleared.
        EXPECT_EQ(*it.counter, 0);

        // Two requests while one is on the field bring one more item, once.
        StartRound();
        QuietField();
        *it.existence = 1;  // resting in the top-right corner
        *it.x = 600;
        *it.y = 0;
        *it.counter = it.threshold + 3;
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        *it.counter = it.threshold;
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        // The first frame, at threshold + 3, already raised a request that could not be placed.
        // The second request leaves the flag at 1, not 2, so requests do not queue.
        EXPECT_EQ(*it.request, 1);
        EXPECT_EQ(*it.counter, 0);
        *it.x = 701;  // it leaves in the next update
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        EXPECT_EQ(*it.existence, 0);
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        // The item left in the frame before, and the one pending request is placed now.
        EXPECT_EQ(*it.existence, 1);
        EXPECT_EQ(*it.request, 0);
    }
}

// Lives are clamped to at most 5 and the score to 0..9999 during the frame. For example, 10005
// becomes 9999 and -10 becomes 0.
TEST_F(PlayFrameTest, LivesAndScoreAreClampedBeforeTheyAreDrawn) {
    struct Case {
        int life, score, lifeAfter, scoreAfter;
    } cases[] = {{6, 50, 5, 50}, {5, -10, 5, 0}, {3, 10005, 3, 9999}, {5, 9999, 5, 9999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        StartRound();
        QuietField();
        Round.Life = c.life;
        Round.Score = c.score;
        ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);
        EXPECT_EQ(Round.Life, c.lifeAfter);
        EXPECT_EQ(Round.Score, c.scoreAfter);
    }
}

// ---- replay ------------------------------------------------------------------------

constexpr uint64_t kRecordedPictureSet = 0x169561a1afe0d79eull;
// This hash is compared only when the digest of img/ equals kRecordedPictureSet.
constexpr uint64_t kRecordedPicture = 0x8a20f3f2d073985aull;

// The defaulted == compares all five fields, so the two replays must agree on each.
struct Outcome {
    int frames, score, life, seconds;
    uint64_t picture;
    bool operator==(const Outcome&) const = default;
};

// 3,000 frames from a fixed seed under a fixed script of held keys: short
// walks in the eight directions in turn, by key or pad, some of them dashes,
// X now and then, an F1 switch and two pauses. The round survives them.
Outcome Replay() {
    // A fixed seed and the same reset as StartRound make the two replays start from identical
    // state.
    headless::Seed(42);
    headless::ReleaseAllKeys();
    headless::SetPadBits(0);
    ResetGame();
    Round.SecondTick = GetMillisecondCount(0);
    // Each row is one of the eight directions. A second entry of 0 means a single key.
    static const int kDirections[8][2] = {{KEY_UP, 0},         {KEY_UP, KEY_RIGHT},
                                          {KEY_RIGHT, 0},      {KEY_DOWN, KEY_RIGHT},
                                          {KEY_DOWN, 0},       {KEY_DOWN, KEY_LEFT},
                                          {KEY_LEFT, 0},       {KEY_UP, KEY_LEFT}};
    // Maps an arrow key to its pad bit; 0 for anything else.
    auto padBit = [](int key) -> int {
        switch (key) {
            case KEY_UP: return PAD_UP;
            case KEY_DOWN: return PAD_DOWN;
            case KEY_LEFT: return PAD_LEFT;
            case KEY_RIGHT: return PAD_RIGHT;
        }
        return 0;
    };
    Outcome out{};
    for (int f = 0; f < 3000; ++f) {
        // All keys are released each frame, so only this frame's script is held.
        headless::ReleaseAllKeys();
        // A short walk every 120 frames, the directions in turn.
        const bool walking = f % 120 < 8;
        // Each walk takes the next direction: for f = 250, (250 / 120) % 8 = 2, which is right.
        const auto& dir = kDirections[(f / 120) % 8];
        // Walks alternate between keys and pad bits every 480 frames; frames 480..959 use the pad.
        const bool byPad = (f / 480) % 2 == 1;
        int pad = 0;
        for (int key : dir) {
            if (key == 0 || !walking) continue;
            if (byPad)
                pad |= padBit(key);
            else
                headless::SetKey(key, true);
        }
        // Every third walk is a dash, through Z or button 1 to match how the walk is held.
        if (walking && (f / 120) % 3 == 0) {
            if (byPad)
                pad |= PAD_BUTTON1;
            else
                headless::SetKey(KEY_Z, true);
        }
        headless::SetPadBits(pad);
        // X is held for three frames out of every 150.
        if (f % 150 < 3) headless::SetKey(KEY_X, true);
        if (f == 10) headless::SetKey(KEY_F1, true);
        // P is held for a single frame at 1000 and at 2000, giving two pauses.
        if (f == 1000 || f == 2000) headless::SetKey(KEY_P, true);
        const PlayStep step = RunPlayFrame();
        // This counts the frames run, including a final game-over frame if one occurs.
        out.frames = f + 1;
        if (step != PLAY_CONTINUE) {
            EXPECT_EQ(step, PLAY_GAME_OVER);
            break;
        }
    }
    out.score = Round.Score;
    out.life = Round.Life;
    out.seconds = Round.Seconds;
    // The outcome records a hash of the pixels last presented.
    out.picture = headless::HashPixels(headless::LastPresented().data());
    return out;
}

// FNV-1a over the names and bytes of the pictures under img/.
uint64_t PictureSetDigest() {
    // The paths are sorted because directory_iterator gives no fixed order, and the digest must
    // not depend on it.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator("img")) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    // FNV-1a's 64-bit offset basis; the multiplier below is its 64-bit prime.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](unsigned char byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    for (const auto& file : files) {
        // Each file's name is mixed in before its bytes, so renaming a picture changes the digest
        // too.
        for (char ch : file.filename().string()) mix(static_cast<unsigned char>(ch));
        std::ifstream in(file, std::ios::binary);
        // Reads the file byte by byte until get fails at its end.
        for (char ch; in.get(ch);) mix(static_cast<unsigned char>(ch));
    }
    return h;
}

// Two replays must give equal outcomes, and the first must match the recorded frames, score, life
// and seconds.
TEST_F(PlayFrameTest, AFixedSeedAndKeyScriptReplayTheSameRound) {
    const Outcome first = Replay();
    const Outcome second = Replay();
    EXPECT_EQ(first, second);
    // Recorded once and checked against the picture: 43 catches (two hearts
    // requested), two hits, 15 kind-1 enemies at second 50.
    EXPECT_EQ(first.frames, 3000);
    EXPECT_EQ(first.score, 15);
    EXPECT_EQ(first.life, 3);
    EXPECT_EQ(first.seconds, 50);
    // The last picture depends on the generated pictures too; its hash is
    // pinned for the picture set it was recorded with.
    const uint64_t pictureSet = PictureSetDigest();
    // The pixel hash is checked only for the recorded picture set. Otherwise both hashes are
    // printed and the check is skipped rather than failed.
    if (pictureSet == kRecordedPictureSet)
        EXPECT_EQ(first.picture, kRecordedPicture);
    else
        std::printf("picture set %016llx differs from the recorded one: last picture %016llx "
                    "not compared\n",
                    static_cast<unsigned long long>(pictureSet),
                    static_cast<unsigned long long>(first.picture));
}

}  // namespace
