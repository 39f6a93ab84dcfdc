// The scene flow after start-up. Each scene says where the run goes next;
// NEXT_EXIT hands back to GameMain, which owns the exit path.
#include "shell/scenes.h"

#include "platform/input.h"
#include "shell/scene_steps.h"

bool ConfirmHeld() {
    return IsKeyDown(KEY_Z) || (ReadJoypad(PAD_INPUT_1) & PAD_BUTTON1);
}

// Cleared at the start of every run: the first menu entry makes the
// CaptureImage, later entries reuse it.
bool CaptureImageMade = false;

void RunScenes() {
    CaptureImageMade = false;
    NextScene next = RunLogo();
    while (next != NEXT_EXIT) {
        switch (next) {
            case NEXT_MENU:        next = RunMenu(); break;
            case NEXT_ROUND_START: next = RunRoundStart(); break;
            case NEXT_PLAY:        next = RunPlay(); break;
            case NEXT_GAME_OVER:   next = RunGameOver(); break;
            case NEXT_RESULTS:     next = RunResults(); break;
            case NEXT_EXIT:        break;
        }
    }
}
