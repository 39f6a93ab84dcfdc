// The high-score file data/score.psf and the table it holds.
#pragma once
#include <cstddef>
#include <cstdint>

struct HighScoresRecord {
    int32_t Score[3];      // 1st, 2nd, 3rd
    int32_t RankInPlace;   // 0, or the place 1..3 of the last round's score
};
extern HighScoresRecord HighScores;

// Fills HighScores from the file, creating it with zeros when it is missing;
// a file that exists but cannot be read is left untouched and the table is
// 0, 0, 0.
void LoadHighScores();
// Writes HighScores. 0 on success; -1 sends the caller to the exit path.
// When the file cannot be written, shows the error window until Z / pad
// button 1 (then RankInPlace = 0, result 0) or a quit (-1).
int SaveHighScores();
// Writes a zeroed file, then zeroes the table: 0; -1 (table untouched) when
// the file cannot be written.
int ResetHighScores();
// The reading of LoadHighScores over the file's bytes: the first word (any
// length), then for each place four bytes skipped and a number read; a value
// that cannot be read leaves its place as it was.
void ReadHighScoresText(const char* data, size_t size, int32_t scores[3]);
