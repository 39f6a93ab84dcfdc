// The scenes that frame a round: the round start with its ready blink, the
// play frames, and the game over.
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/video.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "shell/playframe.h"
#include "shell/scene_steps.h"
#include "shell/screen.h"

int32_t ReadyTextOn = 0;
int32_t ReadyBlinkCount = 0;
int32_t ReadyBlinkTimer = 0;

namespace {

constexpr int kRoundFadeWaitMs = 30;
constexpr int kReadyBlinks = 3;
constexpr int kReadyPhasePasses = 10;   // a phase ends once the timer passes this
constexpr int kGameOverSilencePolls = 51;
constexpr int kGameOverHoldPolls = 201;

// The empty field with the player on it; the ready blink adds its text.
void DrawFieldStart() {
    DrawImageAt(0, 0, AssetCatalogue.BackgroundImage, 1);
    DrawImageAt(Player.X, Player.Y, AssetCatalogue.PlayerTiles[0], 1);
}

// Three blinks of the ready text, 66 passes. True on a quit.
bool ReadyBlink() {
    while (ReadyBlinkCount < kReadyBlinks) {
        if (CheckQuit()) return true;
        ReadyBlinkTimer += 1;
        if (ReadyTextOn == 1 && ReadyBlinkTimer > kReadyPhasePasses) {
            ReadyTextOn = 0;
            ReadyBlinkTimer = 0;
            ReadyBlinkCount += 1;
        }
        if (ReadyTextOn == 0 && ReadyBlinkTimer > kReadyPhasePasses) {
            ReadyTextOn = 1;
            ReadyBlinkTimer = 0;
        }
        if (ReadyBlinkCount == kReadyBlinks) {
            ReadyTextOn = 0;
            ReadyBlinkTimer = 0;
        }
        ClearDrawTarget();
        DrawFieldStart();
        if (ReadyTextOn == 1) DrawImageAt(220, 170, AssetCatalogue.GameTextTiles[0], 1);
        PresentFrame();
        Sleep(10);
    }
    return false;
}

}  // namespace

NextScene RunRoundStart() {
    CaptureScreen();  // the menu as last shown
    if (FadeOut(DrawCapturePicture, kRoundFadeWaitMs) < 0) return NEXT_EXIT;
    ResetGame();
    ClearDrawTarget();
    SetBrightness(255, 255, 255);
    DrawFieldStart();
    CaptureScreen();
    if (FadeIn(DrawCapturePicture, kRoundFadeWaitMs) < 0) return NEXT_EXIT;
    Sleep(300);
    ReadyTextOn = 0;
    ReadyBlinkCount = 0;
    ReadyBlinkTimer = 0;
    PlayMusicFile("sound/bgm_game.mp3", 3);
    if (ReadyBlink()) return NEXT_EXIT;
    Sleep(300);
    Round.SecondTick = GetMillisecondCount(0);
    return NEXT_PLAY;
}

NextScene RunPlay() {
    for (;;) {
        switch (RunPlayFrame()) {
            case PLAY_CONTINUE:  break;
            case PLAY_GAME_OVER: return NEXT_GAME_OVER;
            case PLAY_TO_MENU:   return NEXT_MENU;
            case PLAY_QUIT:      return NEXT_EXIT;
        }
    }
}

NextScene RunGameOver() {
    StopMusicPlayback();
    if (WaitPolling(kGameOverSilencePolls)) return NEXT_EXIT;
    PlayMusicFile("sound/bgm_gameover.mp3", 1);
    ClearDrawTarget();
    SetBrightness(150, 150, 150);
    DrawField();
    DrawHud();
    SetBrightness(255, 255, 255);
    DrawImageAt(220, 220, AssetCatalogue.GameTextTiles[2], 1);
    CaptureScreen();
    PresentFrame();
    if (WaitPolling(kGameOverHoldPolls)) return NEXT_EXIT;
    if (FadeOut(DrawCapturePicture, 10) < 0) return NEXT_EXIT;
    return NEXT_RESULTS;
}
