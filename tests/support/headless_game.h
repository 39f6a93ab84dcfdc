// Fixture for scene and play-field tests: a scratch run folder, the headless
// platform started with a fixed seed, the asset catalogue loaded and composed
// as the start-up does, and the CaptureImage made. TearDown ends the platform.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/run_folder.h"

class HeadlessGameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<ScratchRunFolder> folder;
};
