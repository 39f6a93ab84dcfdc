// The fixture of the platform suites: the platform started headless in a
// scratch run folder without assets, ended after each test.
#pragma once
#include <gtest/gtest.h>

#include "platform/headless.h"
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
