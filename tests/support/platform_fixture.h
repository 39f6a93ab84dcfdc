// The fixtures of the platform suites, each in a scratch run folder without
// assets and ending the platform after each test: the platform started
// headless, or set up for the real SDL backend on SDL's dummy video and
// audio drivers (no display needed; the test starts it).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/headless.h"
#include "platform/probe.h"
#include "platform/system.h"
#include "tests/support/run_folder.h"

class HeadlessPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Enable();
        ASSERT_EQ(StartLibrary(), 0);
    }
    void TearDown() override { EndLibrary(); }
    ScratchRunFolder folder{ScratchRunFolder::WithoutAssets};
};

// The instance lock goes to the scratch folder (title.lock there) and to
// /tmp under a title of this process alone, so that a game running elsewhere
// on the machine does not count; the /tmp one is removed at the end (the
// platform never removes its lock files). The window surface
// path is what SDL's environment leaves it to choose, and the window is a
// window.
class DummySdlPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Disable();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        setenv("XDG_RUNTIME_DIR", folder.path.c_str(), 1);
        title = "tf-platform-test-" + std::to_string(getpid());
        SetMainWindowTitle(title.c_str());
        ChangeWindowMode(1);
    }
    void TearDown() override {
        EndLibrary();
        unsetenv("SDL_RENDER_DRIVER");
        probe::RemoveTmpInstanceLock();
    }
    ScratchRunFolder folder{ScratchRunFolder::WithoutAssets};
    std::string title;
};
