// Keyboard by DirectInput scan code, and the first pad (SDL_GameController,
// or the raw joystick where SDL has no mapping for it).
#include <SDL.h>

#include "platform/input.h"
#include "platform/state.h"

namespace plat {

// DirectInput scan code -> SDL scancode.
static const struct { int dik; SDL_Scancode sdl; } KeyMap[] = {
    {1, SDL_SCANCODE_ESCAPE}, {2, SDL_SCANCODE_1}, {3, SDL_SCANCODE_2}, {4, SDL_SCANCODE_3},
    {5, SDL_SCANCODE_4}, {6, SDL_SCANCODE_5}, {7, SDL_SCANCODE_6}, {8, SDL_SCANCODE_7},
    {9, SDL_SCANCODE_8}, {10, SDL_SCANCODE_9}, {11, SDL_SCANCODE_0}, {12, SDL_SCANCODE_MINUS},
    {13, SDL_SCANCODE_EQUALS}, {14, SDL_SCANCODE_BACKSPACE}, {15, SDL_SCANCODE_TAB},
    {16, SDL_SCANCODE_Q}, {17, SDL_SCANCODE_W}, {18, SDL_SCANCODE_E}, {19, SDL_SCANCODE_R},
    {20, SDL_SCANCODE_T}, {21, SDL_SCANCODE_Y}, {22, SDL_SCANCODE_U}, {23, SDL_SCANCODE_I},
    {24, SDL_SCANCODE_O}, {25, SDL_SCANCODE_P}, {26, SDL_SCANCODE_LEFTBRACKET},
    {27, SDL_SCANCODE_RIGHTBRACKET}, {28, SDL_SCANCODE_RETURN}, {29, SDL_SCANCODE_LCTRL},
    {30, SDL_SCANCODE_A}, {31, SDL_SCANCODE_S}, {32, SDL_SCANCODE_D}, {33, SDL_SCANCODE_F},
    {34, SDL_SCANCODE_G}, {35, SDL_SCANCODE_H}, {36, SDL_SCANCODE_J}, {37, SDL_SCANCODE_K},
    {38, SDL_SCANCODE_L}, {39, SDL_SCANCODE_SEMICOLON}, {40, SDL_SCANCODE_APOSTROPHE},
    {41, SDL_SCANCODE_GRAVE}, {42, SDL_SCANCODE_LSHIFT}, {43, SDL_SCANCODE_BACKSLASH},
    {44, SDL_SCANCODE_Z}, {45, SDL_SCANCODE_X}, {46, SDL_SCANCODE_C}, {47, SDL_SCANCODE_V},
    {48, SDL_SCANCODE_B}, {49, SDL_SCANCODE_N}, {50, SDL_SCANCODE_M}, {51, SDL_SCANCODE_COMMA},
    {52, SDL_SCANCODE_PERIOD}, {53, SDL_SCANCODE_SLASH}, {54, SDL_SCANCODE_RSHIFT},
    {55, SDL_SCANCODE_KP_MULTIPLY}, {56, SDL_SCANCODE_LALT}, {57, SDL_SCANCODE_SPACE},
    {58, SDL_SCANCODE_CAPSLOCK}, {59, SDL_SCANCODE_F1}, {60, SDL_SCANCODE_F2}, {61, SDL_SCANCODE_F3},
    {62, SDL_SCANCODE_F4}, {63, SDL_SCANCODE_F5}, {64, SDL_SCANCODE_F6}, {65, SDL_SCANCODE_F7},
    {66, SDL_SCANCODE_F8}, {67, SDL_SCANCODE_F9}, {68, SDL_SCANCODE_F10}, {87, SDL_SCANCODE_F11},
    {88, SDL_SCANCODE_F12}, {156, SDL_SCANCODE_KP_ENTER}, {157, SDL_SCANCODE_RCTRL},
    {184, SDL_SCANCODE_RALT}, {199, SDL_SCANCODE_HOME}, {200, SDL_SCANCODE_UP},
    {201, SDL_SCANCODE_PAGEUP}, {203, SDL_SCANCODE_LEFT}, {205, SDL_SCANCODE_RIGHT},
    {207, SDL_SCANCODE_END}, {208, SDL_SCANCODE_DOWN}, {209, SDL_SCANCODE_PAGEDOWN},
    {210, SDL_SCANCODE_INSERT}, {211, SDL_SCANCODE_DELETE},
};

int ScancodeFor(int dikCode) {
    for (const auto& k : KeyMap)
        if (k.dik == dikCode) return k.sdl;
    return 0;
}

bool RealKeyDown(int scanCode) {
    const int sc = ScancodeFor(scanCode);
    if (!sc) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return sc < count && state[sc];
}

// The first pad: a game controller when SDL knows its mapping, else the raw
// joystick.
static SDL_GameController* Ctrl = nullptr;
static SDL_Joystick* Joy = nullptr;
static SDL_JoystickID PadId = -1;
constexpr int StickDeadZone = 16000;

static void TakePad(int deviceIndex) {
    if (Ctrl || Joy) return;
    if (SDL_IsGameController(deviceIndex)) {
        Ctrl = SDL_GameControllerOpen(deviceIndex);
        if (Ctrl) PadId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Ctrl));
    }
    if (!Ctrl) {
        Joy = SDL_JoystickOpen(deviceIndex);
        if (Joy) PadId = SDL_JoystickInstanceID(Joy);
    }
}

void OpenPads() {
    for (int i = 0; i < SDL_NumJoysticks() && !Ctrl && !Joy; ++i) TakePad(i);
}

void ClosePads() {
    if (Ctrl) SDL_GameControllerClose(Ctrl);
    if (Joy) SDL_JoystickClose(Joy);
    Ctrl = nullptr;
    Joy = nullptr;
    PadId = -1;
}

void HandlePadEvent(const void* sdlEvent) {
    const auto* e = static_cast<const SDL_Event*>(sdlEvent);
    if (e->type == SDL_JOYDEVICEADDED) {
        TakePad(e->jdevice.which);
    } else if (e->type == SDL_JOYDEVICEREMOVED && e->jdevice.which == PadId) {
        ClosePads();
        OpenPads();   // another pad may be plugged in still
    }
}

int RealPadBits() {
    int bits = 0;
    if (Ctrl) {
        auto button = [](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(Ctrl, b) != 0; };
        const int ax = SDL_GameControllerGetAxis(Ctrl, SDL_CONTROLLER_AXIS_LEFTX);
        const int ay = SDL_GameControllerGetAxis(Ctrl, SDL_CONTROLLER_AXIS_LEFTY);
        if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || ay > StickDeadZone) bits |= PAD_DOWN;
        if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || ax < -StickDeadZone) bits |= PAD_LEFT;
        if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || ax > StickDeadZone) bits |= PAD_RIGHT;
        if (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || ay < -StickDeadZone) bits |= PAD_UP;
        if (button(SDL_CONTROLLER_BUTTON_A)) bits |= PAD_BUTTON1;
        if (button(SDL_CONTROLLER_BUTTON_B)) bits |= PAD_BUTTON2;
    } else if (Joy) {
        const int ax = SDL_JoystickNumAxes(Joy) > 0 ? SDL_JoystickGetAxis(Joy, 0) : 0;
        const int ay = SDL_JoystickNumAxes(Joy) > 1 ? SDL_JoystickGetAxis(Joy, 1) : 0;
        const int hat = SDL_JoystickNumHats(Joy) > 0 ? SDL_JoystickGetHat(Joy, 0) : 0;
        if ((hat & SDL_HAT_DOWN) || ay > StickDeadZone) bits |= PAD_DOWN;
        if ((hat & SDL_HAT_LEFT) || ax < -StickDeadZone) bits |= PAD_LEFT;
        if ((hat & SDL_HAT_RIGHT) || ax > StickDeadZone) bits |= PAD_RIGHT;
        if ((hat & SDL_HAT_UP) || ay < -StickDeadZone) bits |= PAD_UP;
        if (SDL_JoystickNumButtons(Joy) > 0 && SDL_JoystickGetButton(Joy, 0)) bits |= PAD_BUTTON1;
        if (SDL_JoystickNumButtons(Joy) > 1 && SDL_JoystickGetButton(Joy, 1)) bits |= PAD_BUTTON2;
    }
    return bits;
}

// A read must see the keyboard and pad as they are when it is made, also
// after a wait with no pump in it (the pause reads P right after its first
// 200 ms). Every Sleep sets this, every pump clears it; a read while it is
// set refreshes first, so a frame (pump, reads, Sleep) does no extra work.
static bool KeysStale = true;

void KeysWaited() { KeysStale = true; }

// SDL_PumpEvents brings SDL's key and pad state up to date and leaves the
// events it read queued for the next PumpMessages.
static void RefreshKeys() {
    if (!KeysStale) return;
    KeysStale = false;
    if (HL.enabled)
        HeadlessSeeKeys();
    else if (Started)
        SDL_PumpEvents();
}

}  // namespace plat

using namespace plat;

int PumpMessages() {
    if (Logging()) Log("PumpMessages()");
    const int closed = HL.enabled ? HeadlessPump() : Started ? PumpWindow() : 0;
    KeysStale = false;
    return closed;
}

int IsKeyDown(int scanCode) {
    if (Logging()) Log("IsKeyDown(%d)", scanCode);
    RefreshKeys();
    if (HL.enabled) return scanCode >= 0 && scanCode < 256 && HL.seenKeys[scanCode] ? 1 : 0;
    return Started && RealKeyDown(scanCode) ? 1 : 0;
}

int ReadJoypad(int inputType) {
    if (Logging()) Log("ReadJoypad(%d)", inputType);
    if (inputType != PAD_INPUT_1 && inputType != PAD_KEY_PAD1) return 0;
    const bool live = HL.enabled || Started;
    if (!live) return 0;
    RefreshKeys();
    int bits = HL.enabled ? HL.seenPad : RealPadBits();
    if (inputType == PAD_KEY_PAD1) {
        // The keyboard's default map.
        static const struct { int key, bit; } Merge[] = {
            {KEY_DOWN, PAD_DOWN}, {KEY_LEFT, PAD_LEFT}, {KEY_RIGHT, PAD_RIGHT},
            {KEY_UP, PAD_UP},     {KEY_Z, PAD_BUTTON1}, {KEY_X, PAD_BUTTON2},
        };
        for (const auto& m : Merge) {
            const bool held = HL.enabled ? HL.seenKeys[m.key] : RealKeyDown(m.key);
            if (held) bits |= m.bit;
        }
    }
    return bits;
}
