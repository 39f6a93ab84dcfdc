#include "shell/highscores.h"

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/video.h"
#include "shell/catalogue.h"
#include "shell/screen.h"
#include "shell/textread.h"

HighScoresRecord HighScores = {};

namespace {

const char* const ScorePath = "data/score.psf";
constexpr int kErrorPollMs = 16;

// The file's text; lineEnd decides whether the last value ends its line.
int ScoreFileText(const int32_t scores[3], bool lineEnd, char (&text)[96]) {
    return std::snprintf(text, sizeof text, "[score]\r\n1st=%d\r\n2nd=%d\r\n3rd=%d%s", scores[0], scores[1],
                         scores[2], lineEnd ? "\r\n" : "");
}

// The writers go through ReplaceFileContents: a new file renamed over the
// old one, so a crash mid-write leaves the previous table on disk (except
// where the file is rewritten in place: a folder that takes no new file, a
// player outside the file's group).
int WriteScoreFile(const int32_t scores[3]) {
    char text[96];
    const int length = ScoreFileText(scores, false, text);
    return ReplaceFileContents(ScorePath, text, static_cast<size_t>(length));
}

// Shown when the table cannot be written: waits for Z / pad button 1 (0,
// RankInPlace cleared) or a quit (-1). The picture stands still, so the polls
// are paced like the results loop rather than keeping a core busy; the first
// poll comes at once, so a Z held from the play still answers it.
int RunErrorWindow() {
    Sleep(200);
    ClearDrawTarget();
    SetBrightness(255, 255, 255);
    DrawImageAt(160, 140, AssetCatalogue.ErrorWindowImage, 1);
    PresentFrame();
    for (;;) {
        if (CheckQuit()) return -1;
        if (ReadJoypad(PAD_KEY_PAD1) & PAD_BUTTON1) break;
        Sleep(kErrorPollMs);
    }
    ClearDrawTarget();
    PresentFrame();
    Sleep(100);
    HighScores.RankInPlace = 0;
    return 0;
}

}  // namespace

void ReadHighScoresText(const char* data, size_t size, int32_t scores[3]) {
    TextCursor c = MakeTextCursor(data, size);
    SkipWord(c, -1);  // the header, whatever its length
    SkipSpace(c);
    for (int place = 0; place < 3; ++place) {
        SkipBytes(c, 4);  // "1st=", "2nd=", "3rd=", not compared
        ReadInteger(c, &scores[place]);
    }
}

// At start-up and in the read-back after every round. Only a missing file is
// created. One that stands there but cannot be read is left as it is, and
// the table reads 0, 0, 0 as at start-up: after a round whose save did not
// reach the file the table then never shows scores the file does not hold.
// Only an actual save (a ranked round, a confirmed reset) replaces it.
void LoadHighScores() {
    const int32_t zeros[3] = {0, 0, 0};
    char text[96];
    const int length = ScoreFileText(zeros, true, text);
    std::string bytes;
    if (ReadOrCreateDataFile(ScorePath, bytes, text, static_cast<size_t>(length)))
        ReadHighScoresText(bytes.data(), bytes.size(), HighScores.Score);
    else
        for (int32_t& score : HighScores.Score) score = 0;
}

int SaveHighScores() {
    const int written = WriteScoreFile(HighScores.Score);
    if (written == -1) return RunErrorWindow();
    return written == 0 ? 0 : -1;
}

// A reset whose write fails after the open is refused like one that cannot
// open: the table on screen must never claim zeros the file does not hold.
int ResetHighScores() {
    const int32_t zeros[3] = {0, 0, 0};
    if (WriteScoreFile(zeros) != 0) return -1;
    HighScores.Score[0] = HighScores.Score[1] = HighScores.Score[2] = 0;
    return 0;
}
