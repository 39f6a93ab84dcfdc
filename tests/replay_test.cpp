// Whole games from start to exit, headless with a fixed seed and a scripted
// player: what each run ends with is pinned, and a second run of the same
// plan must end exactly the same. A change to the rules, the scenes or the
// pictures moves these figures; when the change is meant, take the new ones
// from the failure message.
#include <gtest/gtest.h>

#include "tests/support/autopilot.h"

namespace {

struct ReplayCase {
    const char* name;
    GamePlan plan;
    GameOutcome pinned;
};

GamePlan Plan(uint32_t seed, int rounds, bool steer, bool fold, std::vector<int> hashPresents) {
    GamePlan p;
    p.Seed = seed;
    p.Rounds = rounds;
    p.Steer = steer;
    p.FoldWhenSeen = fold;
    p.HashPresents = std::move(hashPresents);
    return p;
}

GameOutcome Pinned(int32_t score, int32_t seconds, const char* scoreFile, size_t sounds, int presents,
                   std::vector<uint64_t> hashes, std::vector<uint64_t> roundEnds, bool fever, bool bomb,
                   bool wave) {
    GameOutcome o;
    o.Score = score;
    o.Seconds = seconds;
    o.ScoreFile = scoreFile;
    o.SoundEvents = sounds;
    o.Presents = presents;
    o.Hashes = std::move(hashes);
    o.RoundEndHashes = std::move(roundEnds);
    o.SawTreatFever = fever;
    o.FiredBomb = bomb;
    o.SawWave = wave;
    return o;
}

const ReplayCase kCases[] = {
    // One round played for points: a TreatFever period, a bomb fired and a
    // wave, then the player gives up; a new best score is written; the menu's
    // exit item ends the run. Hashed: the menu, and a frame of play.
    {"FeverBombAndWave", Plan(2, 1, true, true, {100, 1000}),
     Pinned(169, 38, "[score]\r\n1st=169\r\n2nd=0\r\n3rd=0", 253, 2622,
            {0x22b22930a14e3f29ull, 0xb0954566b3798834ull}, {0xf1f857e055a67e29ull}, true, true, true)},
    // Two rounds standing still (cookies still fly into the player): the
    // first round's score ranks second after the second's; both round ends
    // are pinned.
    {"TwoIdleRounds", Plan(1, 2, false, false, {}),
     Pinned(16, 48, "[score]\r\n1st=16\r\n2nd=5\r\n3rd=0", 82, 4732, {},
            {0x1723ae11ac4aa55full, 0x9971987948f40894ull}, false, false, true)},
};

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

class Replay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(Replay, EndsAsPinnedAndTheSameTwice) {
    const ReplayCase& c = GetParam();
    const GameOutcome first = RunWholeGame(c.plan);
    EXPECT_EQ(first.ExitCode, 0);
    EXPECT_EQ(first, c.pinned) << "now: " << Describe(first) << "\npinned: " << Describe(c.pinned);
    const GameOutcome second = RunWholeGame(c.plan);
    EXPECT_EQ(second, first) << "second: " << Describe(second) << "\nfirst: " << Describe(first);
}

INSTANTIATE_TEST_SUITE_P(WholeGame, Replay, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
