// The high-score file data/score.psf and the table it holds.
#pragma once
#include <cstdint>

struct HighScoresRecord {
    int32_t Score[3];      // 1st, 2nd, 3rd
    int32_t RankInPlace;   // 0, or the place 1..3 of the last round's score
};
extern HighScoresRecord HighScores;

// Fills HighScores from the file, creating it with zeros when it cannot be
// opened for reading.
void LoadHighScores();
// Writes HighScores. 0 on success; -1 sends the caller to the exit path.
// When the file cannot be written, shows the error window until Z / pad
// button 1 (then RankInPlace = 0, result 0) or a quit (-1).
int SaveHighScores();
// Writes a zeroed file, then zeroes the table: 0; -1 (table untouched) when
// the file cannot be written.
int ResetHighScores();
