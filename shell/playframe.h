// The play frame: one frame of a round in play, with the pause and the bomb
// sequence inside it. Called by the round scene once per frame until it
// reports where the round goes next.
#pragma once

enum PlayStep : int {
    PLAY_CONTINUE = 0,   // the frame ran (and slept 17 ms); call again
    PLAY_GAME_OVER,      // lives ran out in this frame
    PLAY_TO_MENU,        // R in play or in the pause: straight to the menu entry
    PLAY_QUIT,           // quit seen (or the bomb sequence returned -1)
};

PlayStep RunPlayFrame();
