// The scenes around the rounds, each a routine that returns where the run
// goes next. RunScenes (shell/scenes.cpp) chains them; a quit anywhere comes
// back as NEXT_EXIT and GameMain then takes its one exit path.
#pragma once
#include <cstdint>

enum NextScene : int {
    NEXT_MENU = 0,      // the menu entry: the one way into the menu
    NEXT_ROUND_START,   // fade the menu out, reset the round, ready blink
    NEXT_PLAY,          // play frames until game over, R or a quit
    NEXT_GAME_OVER,     // dimmed last picture with the game-over music
    NEXT_RESULTS,       // ranking, save, read-back and the results screen
    NEXT_EXIT,          // the run ends: GameMain's exit path
};

// Logo: fade in, hold up to 151 polls (Z or pad button 1 skips), fade out.
NextScene RunLogo();
// Menu entry and menu loop, with the score page and the how-to-play pages
// run from inside the loop.
NextScene RunMenu();
// Round start: menu fade-out, ResetGame, first picture fade-in, ready blink,
// play clock started.
NextScene RunRoundStart();
// Play frames until the round ends one way or another.
NextScene RunPlay();
NextScene RunGameOver();
// Ranking into HighScores, save, read-back, then the results screen.
NextScene RunResults();

// Z held or the first pad's button 1 set: the confirm input, with no lock.
bool ConfirmHeld();

// Menu state (read by tests).
extern int32_t MenuCursor;
extern int32_t MenuMoveLock;
extern int32_t MenuMoveLockCount;
extern int32_t StartRequest;
extern int32_t MenuButtonFrame[4];

// Ready blink state.
extern int32_t ReadyTextOn;
extern int32_t ReadyBlinkCount;
extern int32_t ReadyBlinkTimer;

// Puts Score into HighScores when it beats an entry (ties rank below) and
// sets RankInPlace to the place taken, or leaves both alone. True when the
// table changed and must be saved.
bool RankScore(int32_t score);

// Whether this run's CaptureImage exists yet (set by the first menu entry).
extern bool CaptureImageMade;
