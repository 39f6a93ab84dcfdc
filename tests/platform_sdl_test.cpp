// The real SDL backend without a display: SDL's dummy video and audio
// drivers, a virtual joystick for the pad, the instance lock, messages.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless.h"
#include "platform/input.h"
#include "platform/probe.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/run_folder.h"
#include "tests/support/wav.h"

namespace {

using SdlTest = DummySdlPlatformTest;

TEST_F(SdlTest, StartsAgainAndAgainAndPresents) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(StartLibrary(), 0) << SDL_GetError();
        DrawRectangle(0, 0, 640, 480, 0x336699, 1);
        EXPECT_EQ(PresentFrame(), 0);
        EXPECT_EQ(PumpMessages(), 0);
        EXPECT_EQ(IsKeyDown(KEY_ESCAPE), 0);
        const int t0 = GetMillisecondCount(0);
        Sleep(20);
        EXPECT_GE(GetMillisecondCount(0) - t0, 20);
        EndLibrary();
    }
    EXPECT_EQ(PresentFrame(), -1);   // no window any more
}

TEST_F(SdlTest, SecondCopyIsRefusedWhileTheLockIsHeld) {
    const std::string lockPath = folder.path + "/" + title + ".lock";
    int other = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(StartLibrary(), -1);
    EXPECT_EQ(EndLibrary(), 0);
    close(other);
    ASSERT_EQ(StartLibrary(), 0);
    // Now ours holds it.
    other = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    EndLibrary();
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
}

// Every copy locks the per-user file in /tmp, and the one in $XDG_RUNTIME_DIR
// too when that is absolute: a copy started with the variable and one
// without it (from cron, su, an ssh shell) never run at once.
TEST_F(SdlTest, EitherLockHeldByAnotherCopyRefusesTheStart) {
    const std::string tmpLock = probe::TmpInstanceLockPath();
    const std::string runtimeLock = folder.path + "/" + title + ".lock";
    struct Case {
        const char* name;
        const char* runtime;   // XDG_RUNTIME_DIR: nullptr unset, "" the scratch folder
        bool tmpHeld, runtimeHeld;
        int result;
    } cases[] = {
        {"set, the /tmp lock held", "", true, false, -1},
        {"set, its own lock held", "", false, true, -1},
        {"unset, the /tmp lock held", nullptr, true, false, -1},
        {"relative, the /tmp lock held", "runtime", true, false, -1},
        {"set, nothing held", "", false, false, 0},
        {"unset, nothing held", nullptr, false, false, 0},
    };
    // Another copy's hold: a lock of its own open file.
    auto hold = [](const std::string& path) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0) << path;
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << path;
        return fd;
    };
    auto heldElsewhere = [](const std::string& path) {
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return false;
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        return held;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.runtime)
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", *c.runtime ? c.runtime : folder.path.c_str(), 1);
        const int tmpFd = c.tmpHeld ? hold(tmpLock) : -1;
        const int runtimeFd = c.runtimeHeld ? hold(runtimeLock) : -1;
        EXPECT_EQ(StartLibrary(), c.result);
        if (c.result == 0) {
            EXPECT_TRUE(heldElsewhere(tmpLock)) << "the /tmp lock is not held";
            if (c.runtime && *c.runtime == '\0') {
                EXPECT_TRUE(heldElsewhere(runtimeLock)) << "its own lock is not held";
            }
        }
        EndLibrary();
        for (int fd : {tmpFd, runtimeFd})
            if (fd >= 0) close(fd);
        EXPECT_FALSE(heldElsewhere(tmpLock)) << "still held after the end";
        EXPECT_FALSE(heldElsewhere(runtimeLock)) << "still held after the end";
    }
}

TEST_F(SdlTest, CloseStaysAndLostFocusWaitsForItsReturn) {
    ASSERT_EQ(StartLibrary(), 0);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    const auto t0 = std::chrono::steady_clock::now();
    std::thread back([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        SDL_Event g{};
        g.type = SDL_WINDOWEVENT;
        g.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&g);
    });
    EXPECT_EQ(PumpMessages(), 0);
    back.join();
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(140));

    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(PumpMessages(), 1);
}

// Each quit signal closes the window as the close button does; one that
// comes after EndLibrary (late in the game's exit path) leaves the process
// alive, and the next start forgets it. A quit signal ignored before the
// start stays ignored, through the start and the end.
TEST_F(SdlTest, QuitSignalsCloseOnceAndIgnoredOnesStayIgnored) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        ASSERT_EQ(StartLibrary(), 0);
        EXPECT_EQ(PumpMessages(), 0);
        raise(sig);
        EXPECT_EQ(PumpMessages(), 1);
        EndLibrary();
        raise(sig);
        ASSERT_EQ(StartLibrary(), 0);
        EXPECT_EQ(PumpMessages(), 0);
        EndLibrary();

        struct sigaction ignore {}, before {}, now {};
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(sigaction(sig, &ignore, &before), 0);
        ASSERT_EQ(StartLibrary(), 0);
        raise(sig);
        EXPECT_EQ(PumpMessages(), 0);
        EndLibrary();
        sigaction(sig, &before, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
    }
}

// The first pad through a virtual joystick: with SDL's controller mapping,
// and as a raw joystick.
TEST_F(SdlTest, VirtualPadGivesPadBits) {
    ASSERT_EQ(StartLibrary(), 0);
    struct Case { SDL_JoystickType type; bool axis; int index; int value; int bit; };
    const Case cases[] = {
        {SDL_JOYSTICK_TYPE_GAMECONTROLLER, false, SDL_CONTROLLER_BUTTON_A, 1, PAD_BUTTON1},
        {SDL_JOYSTICK_TYPE_GAMECONTROLLER, false, SDL_CONTROLLER_BUTTON_B, 1, PAD_BUTTON2},
        {SDL_JOYSTICK_TYPE_GAMECONTROLLER, false, SDL_CONTROLLER_BUTTON_DPAD_UP, 1, PAD_UP},
        {SDL_JOYSTICK_TYPE_GAMECONTROLLER, true, SDL_CONTROLLER_AXIS_LEFTX, -32768, PAD_LEFT},
        {SDL_JOYSTICK_TYPE_GAMECONTROLLER, true, SDL_CONTROLLER_AXIS_LEFTY, 32767, PAD_DOWN},
        {SDL_JOYSTICK_TYPE_GAMECONTROLLER, true, SDL_CONTROLLER_AXIS_LEFTX, 3000, 0},   // dead zone
        {SDL_JOYSTICK_TYPE_UNKNOWN, false, 0, 1, PAD_BUTTON1},
        {SDL_JOYSTICK_TYPE_UNKNOWN, false, 1, 1, PAD_BUTTON2},
        {SDL_JOYSTICK_TYPE_UNKNOWN, true, 0, 32767, PAD_RIGHT},
        {SDL_JOYSTICK_TYPE_UNKNOWN, true, 1, -32768, PAD_UP},
    };
    for (const Case& c : cases) {
        const int device = SDL_JoystickAttachVirtual(c.type, 6, 15, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        EXPECT_EQ(SDL_IsGameController(device), c.type == SDL_JOYSTICK_TYPE_GAMECONTROLLER);
        SDL_Joystick* joy = SDL_JoystickOpen(device);
        ASSERT_NE(joy, nullptr);
        PumpMessages();   // the platform takes the pad on its arrival
        EXPECT_EQ(ReadJoypad(PAD_INPUT_1), 0);
        if (c.axis)
            SDL_JoystickSetVirtualAxis(joy, c.index, static_cast<Sint16>(c.value));
        else
            SDL_JoystickSetVirtualButton(joy, c.index, static_cast<Uint8>(c.value));
        PumpMessages();
        EXPECT_EQ(ReadJoypad(PAD_INPUT_1), c.bit) << c.type << " " << c.axis << " " << c.index;
        EXPECT_EQ(ReadJoypad(PAD_KEY_PAD1), c.bit);
        SDL_JoystickClose(joy);
        SDL_JoystickDetachVirtual(device);
        PumpMessages();   // dropped on removal
        EXPECT_EQ(ReadJoypad(PAD_INPUT_1), 0);
    }
}

// PlayMusicFile's answers, the same with a sound device and without: the
// game's tune plays, a file that cannot be played is -1.
void ExpectMusicAnswers(const ScratchRunFolder& folder) {
    folder.Write("empty.mp3", "");
    mkdir((folder.path + "/folder.mp3").c_str(), 0700);
    const std::string tune = std::string(RunDir()) + "/sound/bgm_menu.mp3";
    struct Case { std::string path; int playType, answer; } cases[] = {
        {tune, 3, 0},
        {tune, 1, 0},
        {"missing.mp3", 3, -1},
        {"missing.mp3", 1, -1},
        {"empty.mp3", 3, -1},
        {"folder.mp3", 3, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(PlayMusicFile(c.path.c_str(), c.playType), c.answer) << c.path;
}

TEST_F(SdlTest, EachSoundHandleRotatesOverItsOwnChannels) {
    ASSERT_EQ(StartLibrary(), 0);   // on the dummy driver, asked for by name
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0) << "the mixer did not open";
    folder.Write("a.wav", SquareWav(22050));
    folder.Write("b.wav", SquareWav(22050));
    EXPECT_EQ(LoadSoundFile("missing.wav", 3, -1), -1);
    const int a = LoadSoundFile("a.wav", 3, -1);
    const int b = LoadSoundFile("b.wav", 3, -1);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(Mix_AllocateChannels(-1), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(PlaySoundHandle(a, 1, 1), 0);
    EXPECT_EQ(Mix_Playing(-1), 3);   // a restarts on its own three channels
    PlaySoundHandle(b, 1, 1);
    EXPECT_EQ(Mix_Playing(-1), 4);
    EXPECT_EQ(PlaySoundHandle(-1, 1, 1), -1);
    EXPECT_EQ(PlaySoundHandle(b + 1, 1, 1), -1);
    ExpectMusicAnswers(folder);
    EXPECT_EQ(StopMusicPlayback(), 0);
}

// Names of this process's threads that SDL's audio started (the mixer's
// device thread is "SDLAudioP1" and so on).
std::vector<std::string> AudioThreads() {
    std::vector<std::string> names;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name) && name.rfind("SDLAudio", 0) == 0) names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// Without a sound device the game is silent at once: no driver at all, or
// ALSA up with a device that cannot open (as on a machine without
// /dev/snd). No fallback device is opened, no mixer runs, and every sound
// call answers as it does with sound, at once.
TEST_F(SdlTest, WithoutASoundDeviceEverySoundCallIsSilentAtOnce) {
    struct Case { const char* driver; const char* device; } cases[] = {
        {"no-such-driver", nullptr},
        {"alsa", "tf-no-such-device"},
    };
    folder.Write("a.wav", SquareWav(22050));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.device) setenv("AUDIODEV", c.device, 1);
        ASSERT_EQ(StartLibrary(), 0);
        if (c.device && !SDL_WasInit(SDL_INIT_AUDIO)) {
            unsetenv("AUDIODEV");
            EndLibrary();
            GTEST_SKIP() << "SDL has no ALSA driver here";
        }
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 0) << "a mixer device is open";
        EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
        const char* driver = SDL_GetCurrentAudioDriver();
        EXPECT_TRUE(driver == nullptr || std::string(driver) != "dummy") << driver;
        EXPECT_EQ(AudioThreads(), std::vector<std::string>{});

        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(LoadSoundFile("missing.wav", 3, -1), -1);
        folder.Write("junk.wav", "RIFF, but no sound");
        EXPECT_EQ(LoadSoundFile("junk.wav", 3, -1), -1);
        const int a = LoadSoundFile("a.wav", 3, -1);
        const int b = LoadSoundFile("a.wav", 3, -1);
        ASSERT_GE(a, 0);
        EXPECT_NE(a, b);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(PlaySoundHandle(a, 1, 1), 0);
        EXPECT_EQ(PlaySoundHandle(b + 1, 1, 1), -1);
        ExpectMusicAnswers(folder);
        EXPECT_EQ(StopMusicPlayback(), 0);
        // Nothing decodes or waits: the calls above only open small files.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
        EXPECT_EQ(AudioThreads(), std::vector<std::string>{});
        EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 0);
        EndLibrary();
        unsetenv("AUDIODEV");
    }
}

}  // namespace
