/*
 * Sets up and ends HeadlessGameTest in the order start-up needs: scratch folder, headless mode
 * with a fixed seed, platform start, draw target, catalogue load and composition, so every test
 * starts from the same state.
 */
#include "tests/support/headless_game.h"

#include "platform/headless.h"
#include "platform/system.h"
#include "platform/video.h"
#include "shell/catalogue.h"

void HeadlessGameTest::SetUp() {
    folder = std::make_unique<ScratchRunFolder>();
    headless::Enable();
    headless::Seed(1);
    ASSERT_EQ(StartLibrary(), 0);
    SelectDrawTarget(-2);
    LoadAssetCatalogue();
    ComposeBackgroundPictures();
    AssetCatalogue.CaptureImage = CreateBlankImage(640, 480, 0);
    SetBrightness(255, 255, 255);
}

void HeadlessGameTest::TearDown() {
    EndLibrary();
    folder.reset();
}
