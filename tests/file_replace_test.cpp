// Replacing a file through a new one renamed over its name: the data files'
// writer over whatever stands at the name, and the start-up's temporary
// pictures written over a planted symlink, hard link or FIFO, never through
// it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tests/support/bad_files.h"
#include "tests/support/child_run.h"
#include "tests/support/run_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string Text = "[score]\r\n1st=30\r\n2nd=20\r\n3rd=10";
const std::string NewText = "[score]\r\n1st=0\r\n2nd=0\r\n3rd=0";

// Which things the writer replaces and which it refuses as a file that
// cannot be opened for writing. Every case runs in a child, as an
// unprivileged user who owns the folder, under a time limit.
class ReplaceOver : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(ReplaceOver, ReplacesTheNameOrRefusesPromptly) {
    const BadFileCase& c = GetParam();
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    ASSERT_TRUE(PlaceBadFile(c.kind, "data/score.psf", Text));
    ASSERT_TRUE(GiveToUnprivileged(folder.path));
    const auto before = TreeSnapshot(folder.path);

    const ChildOutcome out = RunInChild(
        [] { return std::to_string(ReplaceFileContents("data/score.psf", NewText.data(), NewText.size())); },
        true);
    ASSERT_TRUE(out.finished) << out.failure;

    // Refused: no write permission, a FIFO without a reader, a folder. An
    // actual save replaces anything else, a file it cannot read included.
    const bool refused = c.kind == BadFile::NoPermission || c.kind == BadFile::Fifo || c.kind == BadFile::Folder;
    if (refused) {
        EXPECT_EQ(out.output, "-1");
        EXPECT_EQ(TreeSnapshot(folder.path), before);
    } else {
        EXPECT_EQ(out.output, "0");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("data/score.psf")));
        EXPECT_EQ(folder.Read("data/score.psf"), NewText);
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("data")) ++entries;
    EXPECT_EQ(entries, 1) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReplaceOver, ::testing::ValuesIn(BadFileCases),
                         [](const auto& param) { return std::string(param.param.name); });

// What stands at the temporary picture's name before the start-up saves it.
enum class Planted { Nothing, RegularFile, SymlinkToVictim, HardLinkToVictim, SymlinkToFifo, Fifo, Folder };

struct PictureCase {
    const char* name;
    Planted planted;
    int result;
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class ScratchPicture : public ::testing::TestWithParam<PictureCase> {
protected:
    void SetUp() override {
        headless::Enable();
        headless::Seed(1);
        ASSERT_EQ(StartLibrary(), 0);
        SelectDrawTarget(-2);
        SetBrightness(255, 255, 255);
        for (int i = 0; i < 40; ++i)
            DrawRectangle(i * 16, i * 12, i * 16 + 30, i * 12 + 20, MakeColorValue(i * 6, 255 - i * 6, i * 3), 1);
    }
    void TearDown() override { EndLibrary(); }
};

TEST_P(ScratchPicture, NameReplacedNeverWrittenThrough) {
    const PictureCase& c = GetParam();
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets, false);
    fs::create_directory("outside");
    ASSERT_EQ(SaveScreenToFile(0, 0, 640, 480, "outside/reference.bmp", 0, 80, 1, -1), 0);
    const std::string picture = folder.Read("outside/reference.bmp");
    ASSERT_EQ(picture.size(), 54u + 640 * 480 * 3);

    const std::string victim = "the victim's own bytes";
    folder.Write("outside/victim", victim);
    ASSERT_EQ(mkfifo("outside/fifo", 0644), 0);
    switch (c.planted) {
        case Planted::Nothing: break;
        case Planted::RegularFile: folder.Write("tmp_bg.ptg", "an older picture"); break;
        case Planted::SymlinkToVictim: fs::create_symlink(folder.path + "/outside/victim", "tmp_bg.ptg"); break;
        case Planted::HardLinkToVictim: fs::create_hard_link("outside/victim", "tmp_bg.ptg"); break;
        case Planted::SymlinkToFifo: fs::create_symlink(folder.path + "/outside/fifo", "tmp_bg.ptg"); break;
        case Planted::Fifo: ASSERT_EQ(mkfifo("tmp_bg.ptg", 0644), 0); break;
        case Planted::Folder: fs::create_directory("tmp_bg.ptg"); break;
    }
    const auto outsideBefore = TreeSnapshot(folder.path + "/outside");

    // In a child under a time limit: a writer that opened the FIFO would wait
    // for a reader for ever. The headless back buffer comes along in the fork.
    const ChildOutcome out = RunInChild(
        [] { return std::to_string(SaveScreenToFile(0, 0, 640, 480, "tmp_bg.ptg", 0, 80, 1, -1)); }, false);
    ASSERT_TRUE(out.finished) << out.failure;
    EXPECT_EQ(out.output, std::to_string(c.result));

    EXPECT_EQ(TreeSnapshot(folder.path + "/outside"), outsideBefore);
    if (c.result == 0) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("tmp_bg.ptg")));
        EXPECT_EQ(folder.Read("tmp_bg.ptg"), picture);
    } else {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status("tmp_bg.ptg")));
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(".")) ++entries;
    EXPECT_EQ(entries, 2) << "a temporary file was left";  // outside/ and tmp_bg.ptg
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScratchPicture,
    ::testing::Values(PictureCase{"Nothing", Planted::Nothing, 0},
                      PictureCase{"RegularFile", Planted::RegularFile, 0},
                      PictureCase{"SymlinkToVictim", Planted::SymlinkToVictim, 0},
                      PictureCase{"HardLinkToVictim", Planted::HardLinkToVictim, 0},
                      PictureCase{"SymlinkToFifo", Planted::SymlinkToFifo, 0},
                      PictureCase{"Fifo", Planted::Fifo, 0},
                      PictureCase{"Folder", Planted::Folder, -1}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
