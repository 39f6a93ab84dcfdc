// After the game over: the round's score ranked into the high-score table,
// saved and read back, then the results screen until Z.
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/video.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "shell/highscores.h"
#include "shell/scene_steps.h"
#include "shell/screen.h"

namespace {

constexpr int kResultsPolls = 101;
constexpr int kResultsPassMs = 16;
constexpr int kTableY[3] = {205, 275, 345};

// The results page; the new entry, if any, is drawn at `entryLevel`.
void DrawResultsPicture(int entryLevel) {
    const AssetCatalogueRecord& a = AssetCatalogue;
    DrawImageAt(0, 0, a.MenuBackImage, 0);
    DrawImageAt(20, 10, a.PageTitle1Tiles[1], 1);
    DrawImageAt(60, 150, a.ResultLabelTiles[0], 1);
    DrawNumber(Round.Score, 50, 200, 4, 0);
    DrawImageAt(200, 200, a.UnitTiles[0], 1);
    DrawImageAt(60, 290, a.ResultLabelTiles[1], 1);
    DrawNumber(Round.Seconds, 80, 335, 3, 0);
    DrawImageAt(200, 335, a.UnitTiles[1], 1);
    DrawImageAt(410, 140, a.ResultLabelTiles[2], 1);
    for (int k = 0; k < 3; ++k) DrawImageAt(340, kTableY[k], a.RankLabelTiles[k], 1);
    for (int k = 0; k < 3; ++k) {
        bool entry = HighScores.RankInPlace == k + 1;
        if (entry) SetBrightness(entryLevel, entryLevel, entryLevel);
        DrawNumber(HighScores.Score[k], 420, kTableY[k], 4, entry ? 1 : 0);
        if (entry) SetBrightness(255, 255, 255);
    }
    for (int k = 0; k < 3; ++k) DrawImageAt(550, kTableY[k], a.UnitTiles[0], 1);
    DrawImageAt(15, 440, a.KeyGlyphTiles[4], 1);
    DrawImageAt(50, 440, a.MenuHelpTiles[2], 1);
}

}  // namespace

bool RankScore(int32_t score) {
    int32_t* s = HighScores.Score;
    if (score > s[0]) {
        s[2] = s[1];
        s[1] = s[0];
        s[0] = score;
        HighScores.RankInPlace = 1;
    } else if (score > s[1]) {
        s[2] = s[1];
        s[1] = score;
        HighScores.RankInPlace = 2;
    } else if (score > s[2]) {
        s[2] = score;
        HighScores.RankInPlace = 3;
    } else {
        return false;
    }
    return true;
}

NextScene RunResults() {
    if (RankScore(Round.Score)) {
        SubsceneResult = SaveHighScores();
        if (SubsceneResult == -1) return NEXT_EXIT;
    }
    LoadHighScores();
    Sleep(100);

    ClearDrawTarget();
    SetBrightness(255, 255, 255);
    DrawResultsPicture(255);
    CaptureScreen();
    PlayMusicFile("sound/bgm_result.mp3", 3);
    if (FadeIn(DrawCapturePicture, 10) < 0) return NEXT_EXIT;
    if (HighScores.RankInPlace != 0) PlaySoundHandle(AssetCatalogue.SoundEffects[SE_RANKIN], 1, 1);
    PulseStep = 5;
    PulseLevel = 255;
    if (WaitPolling(kResultsPolls)) return NEXT_EXIT;

    // The platform's present does not wait for the display, so the loop keeps
    // the display's pace itself: a pass every 16 ms, never sleeping when the
    // pass took that long already.
    for (;;) {
        int passStart = GetMillisecondCount(0);
        if (CheckQuit()) return NEXT_EXIT;
        if (ConfirmHeld()) {
            CaptureScreen();
            StopMusicPlayback();
            PlaySoundHandle(AssetCatalogue.SoundEffects[SE_PICO2], 1, 1);
            if (FadeOut(DrawCapturePicture, 10) < 0) return NEXT_EXIT;
            return NEXT_MENU;
        }
        AdvancePulse();
        ClearDrawTarget();
        DrawResultsPicture(PulseLevel);
        PresentFrame();
        int spent = GetMillisecondCount(0) - passStart;
        if (spent >= 0 && spent < kResultsPassMs) Sleep(kResultsPassMs - spent);
    }
}
