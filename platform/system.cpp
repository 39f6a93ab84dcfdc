// Start and end of the platform, the recorded screen requests, the clock,
// random numbers, Sleep and the single-instance lock.
#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "platform/headless.h"
#include "platform/state.h"
#include "platform/system.h"

namespace plat {

Requests Req;
bool Started = false;
std::mt19937 Rng{1};
static bool SdlUp = false;
static int LockFd = -1;
static std::chrono::steady_clock::time_point StartTime = std::chrono::steady_clock::now();

// One running copy per window title: an exclusive lock on a file named after
// it. O_CLOEXEC keeps a child process from inheriting the lock.
static bool TakeInstanceLock() {
    std::string name;
    for (char c : Req.title) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        name += plain ? c : '_';
    }
    name += ".lock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    for (std::string dir : {std::string(runtime && *runtime ? runtime : "/tmp"), std::string("/tmp")}) {
        LockFd = open((dir + "/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (LockFd >= 0) break;
    }
    if (LockFd < 0) return true;   // nowhere to keep a lock: start anyway
    if (flock(LockFd, LOCK_EX | LOCK_NB) == 0) return true;
    close(LockFd);
    LockFd = -1;
    return false;
}

static void DropInstanceLock() {
    if (LockFd >= 0) close(LockFd);
    LockFd = -1;
}

}  // namespace plat

using namespace plat;

int SetWindowIconResource(int resourceId) {
    if (Logging()) Log("SetWindowIconResource(%d)", resourceId);
    Req.iconId = resourceId;
    return 0;
}

int SetMainWindowTitle(const char* title) {
    if (Logging()) Log("SetMainWindowTitle(%s)", title ? title : "");
    if (!title) return -1;
    Req.title = title;
    return 0;
}

int SetScreenMode(int width, int height, int colourBits, int refreshHz) {
    if (Logging()) Log("SetScreenMode(%d,%d,%d,%d)", width, height, colourBits, refreshHz);
    Req.width = width;
    Req.height = height;
    Req.bits = colourBits;
    Req.hz = refreshHz;
    return 0;
}

int ChangeWindowMode(int windowed) {
    if (Logging()) Log("ChangeWindowMode(%d)", windowed);
    Req.windowed = windowed != 0;
    return 0;
}

int StartLibrary() {
    if (Logging()) Log("StartLibrary()");
    if (Started) return 0;
    ResetDrawState();
    std::fill(std::begin(Back), std::end(Back), 0u);
    if (HL.enabled) {
        if (HL.failStart) {
            HL.failStart = false;
            return -1;
        }
        Rng.seed(HL.seed);
        Started = true;
        return 0;
    }
    if (!TakeInstanceLock()) return -1;
    // The pad is read only while the game runs in front anyway (PumpMessages
    // waits while the window is in the background); no window manager, no
    // focus must not mean no pad.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        DropInstanceLock();
        return -1;
    }
    SdlUp = true;
    if (!OpenWindow()) {
        SDL_Quit();
        SdlUp = false;
        DropInstanceLock();
        return -1;
    }
    OpenPads();
    OpenSound();
    StartTime = std::chrono::steady_clock::now();
    Rng.seed(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
             static_cast<uint32_t>(getpid()));
    Started = true;
    return 0;
}

int EndLibrary() {
    if (Logging()) Log("EndLibrary()");
    CloseSound();
    ReleaseImages();
    ReleaseFonts();
    ResetDrawState();
    if (SdlUp) {
        ClosePads();
        CloseWindow();
        SDL_Quit();
        SdlUp = false;
    }
    DropInstanceLock();
    Started = false;
    return 0;
}

int ShowMouseCursor(int show) {
    if (Logging()) Log("ShowMouseCursor(%d)", show);
    Req.cursorShown = show != 0;
    if (SdlUp) ApplyCursor();
    return 0;
}

int GetMillisecondCount(int unused) {
    if (Logging()) Log("GetMillisecondCount(%d)", unused);
    int64_t ms = HL.enabled ? HL.now
                            : std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - StartTime)
                                  .count();
    return static_cast<int>(static_cast<uint32_t>(ms));
}

int RandomUpTo(int n) {
    if (Logging()) Log("RandomUpTo(%d)", n);
    if (HL.enabled) {
        HeadlessRandom(n);
        int value = 0;
        if (HeadlessScripted(n, &value)) return value;
    }
    if (n < 0) return 0;
    const uint64_t r = Rng();
    return static_cast<int>((r * (static_cast<uint64_t>(n) + 1)) >> 32);
}

void Sleep(int milliseconds) {
    if (Logging()) Log("Sleep(%d)", milliseconds);
    if (milliseconds <= 0) return;
    if (HL.enabled) {
        HL.now += milliseconds;
        HeadlessSlept();
        return;
    }
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
