// Keyboard and joypad, as held state at the moment of the call.
#pragma once

// Processes the window's messages. Returns non-zero once the window has been
// closed. While the window has lost focus it waits inside (without spinning)
// until focus returns or the window closes. Called by every quit check.
int PumpMessages();

// DirectInput scan codes the game uses.
enum : int {
    KEY_ESCAPE = 1, KEY_R = 19, KEY_Y = 21, KEY_P = 25, KEY_Z = 44, KEY_X = 45,
    KEY_N = 49, KEY_F1 = 59, KEY_UP = 200, KEY_LEFT = 203, KEY_RIGHT = 205,
    KEY_DOWN = 208,
};
// 1 while the key with this scan code is held, else 0.
int IsKeyDown(int scanCode);

// Joypad bits of the first pad.
enum : int {
    PAD_DOWN = 0x01, PAD_LEFT = 0x02, PAD_RIGHT = 0x04, PAD_UP = 0x08,
    PAD_BUTTON1 = 0x10, PAD_BUTTON2 = 0x20,
};
enum : int { PAD_INPUT_1 = 1, PAD_KEY_PAD1 = 0x1001 };
// ReadJoypad(1): the first pad's bits. ReadJoypad(0x1001): the same with the
// keyboard merged in (arrows to the direction bits, Z 0x10, X 0x20).
int ReadJoypad(int inputType);
