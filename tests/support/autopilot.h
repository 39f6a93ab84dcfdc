// Whole-game runs for replays and measurements: GameMain headless with a
// fixed seed, driven by a player that reads the screen the way a person
// would (here: the round records) and presses keys through the poll hook.
// Deterministic: the same plan gives the same game.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GamePlan {
    uint32_t Seed = 1;
    // Rounds to play from the menu before choosing its exit item; each
    // round is played to its end.
    int Rounds = 1;
    // true: steer toward cookies and items, away from enemies, fire bombs;
    // false: stand still until the lives run out.
    bool Steer = true;
    // With Steer: once a TreatFever period, a bomb and a wave have been
    // seen, walk into the enemies so the round ends soon.
    bool FoldWhenSeen = false;
    // Presents whose pictures are hashed into the outcome (0 for the first).
    std::vector<int> HashPresents;
};

struct GameOutcome {
    int ExitCode = 0;
    int32_t Score = 0;           // of the last round
    int32_t Seconds = 0;         // play clock at the end of the last round
    std::string ScoreFile;       // bytes of data/score.psf at the end
    size_t SoundEvents = 0;      // length of the sound log
    int Presents = 0;
    std::vector<uint64_t> Hashes;   // HashPresents in order
    // The last play frame of each round (lives at 0), in round order.
    std::vector<uint64_t> RoundEndHashes;
    // What the run went through (seen in the round records during play).
    bool SawTreatFever = false, FiredBomb = false, SawWave = false;

    bool operator==(const GameOutcome&) const = default;
};

// Runs the whole game in a fresh scratch run folder and reports.
GameOutcome RunWholeGame(const GamePlan& plan);
// One line for a failure message or for pinning.
std::string Describe(const GameOutcome& o);
