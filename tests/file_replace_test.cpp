// Replacing a file through a new one renamed over its name: the data files'
// writer over whatever stands at the name, and the start-up's temporary
// pictures written over a planted symlink, hard link or FIFO, never through
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

namespace {

// Two copies of the game in one run folder (started with different runtime
// folders, so both run) saving at the same time: neither ever takes the
// other's temporary file for a killed save's leftover.
TEST(ReplaceFile, TwoWritersInOneFolderNeverLoseASave) {
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    const ChildOutcome out = RunInChild(
        [] {
            auto saves = [](const std::string& text) {
                int failed = 0;
                for (int i = 0; i < 300; ++i)
                    failed += ReplaceFileContents("data/score.psf", text.data(), text.size()) != 0;
                return failed;
            };
            const pid_t other = fork();
            if (other == 0) _exit(std::min(saves(NewText), 255));
            const int mine = saves(Text);
            int status = 0;
            waitpid(other, &status, 0);
            return std::to_string(mine) + " " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        },
        false, 60);
    ASSERT_TRUE(out.finished) << out.failure;
    EXPECT_EQ(out.output, "0 0") << "saves that failed in each writer";
    const std::string file = folder.Read("data/score.psf");
    EXPECT_TRUE(file == Text || file == NewText) << file;
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("data")) ++entries;
    EXPECT_EQ(entries, 1) << "a temporary file was left";
}

// A save keeps the file's permissions (a symlink's target's, which becomes
// the new file); a new file gets 0666 less the umask, as a plain create.
TEST(ReplaceFile, KeepsTheModeOfTheFileItReplaces) {
    struct Case {
        const char* name;
        int oldMode;  // -1: no file yet
        bool throughSymlink;
        mode_t umaskValue;
        int expected;
    } cases[] = {
        {"Private", 0600, false, 022, 0600},
        {"GroupReadable", 0640, false, 022, 0640},
        {"WideOpen", 0666, false, 077, 0666},
        {"ReadOnly", 0444, false, 022, 0444},
        {"SymlinkTarget", 0600, true, 022, 0600},
        {"NewFile", -1, false, 022, 0644},
        {"NewFilePrivateUmask", -1, false, 077, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
        if (c.oldMode >= 0) {
            const char* file = c.throughSymlink ? "target" : "data/score.psf";
            folder.Write(file, Text);
            ASSERT_EQ(chmod(file, static_cast<mode_t>(c.oldMode)), 0);
            if (c.throughSymlink) fs::create_symlink(folder.path + "/target", "data/score.psf");
        }
        // As the owner, not root, so that a read-only file is refused as it
        // would be for its player.
        ASSERT_TRUE(GiveToUnprivileged(folder.path));
        const ChildOutcome out = RunInChild(
            [&c] {
                umask(c.umaskValue);
                return std::to_string(ReplaceFileContents("data/score.psf", NewText.data(), NewText.size()));
            },
            true);
        ASSERT_TRUE(out.finished) << out.failure;
        if (c.oldMode >= 0 && !(c.oldMode & 0200)) {
            EXPECT_EQ(out.output, "-1");  // a file its owner may not write stays as it is
            EXPECT_EQ(folder.Read("data/score.psf"), Text);
            continue;
        }
        EXPECT_EQ(out.output, "0");
        struct stat st {};
        ASSERT_EQ(lstat("data/score.psf", &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.expected)) << std::oct << (st.st_mode & 07777);
    }
}

// A write past the file size limit fails like any other failed write: it
// does not end the process through SIGXFSZ, whose default is to end it.
TEST(ReplaceFile, FileSizeLimitFailsTheWriteWithoutEndingTheProcess) {
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    folder.Write("data/score.psf", Text);
    const ChildOutcome out = RunInChild(
        [] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit small = {8, 8};
            setrlimit(RLIMIT_FSIZE, &small);
            return std::to_string(ReplaceFileContents("data/score.psf", NewText.data(), NewText.size())) + " " +
                   std::to_string(ReplaceScratchFile("tmp_bg.ptg", NewText.data(), NewText.size()));
        },
        false);
    ASSERT_TRUE(out.finished) << out.failure;
    EXPECT_EQ(out.output, "-2 -1");
    EXPECT_EQ(folder.Read("data/score.psf"), Text);
    EXPECT_FALSE(folder.Exists("tmp_bg.ptg"));
}

// The temporary pictures at the exit path, and when the process ends through
// exit() before it (Xlib's way out when the display goes away): only the
// file the game wrote is removed, never what stands at the name otherwise.
enum class Then { LeftAlone, ReplacedByAFile, ReplacedByAFolder, SaveFailedOverAFolder };

struct RemovalCase {
    const char* name;
    Then then;
    bool viaExit;  // the process ends through exit(1) instead of the removal call
    bool removed;
};
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class ScratchRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(ScratchRemoval, OnlyTheGamesOwnFileGoes) {
    const RemovalCase& c = GetParam();
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets, false);
    const std::string picture = "a picture";
    if (c.then == Then::SaveFailedOverAFolder) fs::create_directory("tmp_bg.ptg");
    const ChildOutcome out = RunInChild(
        [&] {
            const int saved = ReplaceScratchFile("tmp_bg.ptg", picture.data(), picture.size());
            if (c.then == Then::ReplacedByAFile) {
                std::ofstream("other", std::ios::binary) << "the player's";
                fs::rename("other", "tmp_bg.ptg");
            } else if (c.then == Then::ReplacedByAFolder) {
                fs::remove("tmp_bg.ptg");
                fs::create_directory("tmp_bg.ptg");
            }
            if (c.viaExit) std::exit(1);
            return std::to_string(saved) + " " + std::to_string(RemoveScratchFile("tmp_bg.ptg"));
        },
        false);
    if (c.viaExit) {
        EXPECT_EQ(out.failure, "child exited with 1");
    } else {
        ASSERT_TRUE(out.finished) << out.failure;
        EXPECT_EQ(out.output, c.then == Then::SaveFailedOverAFolder ? "-1 -1" : "0 0");
    }
    EXPECT_EQ(fs::exists(fs::symlink_status("tmp_bg.ptg")), !c.removed);
    if (c.then == Then::ReplacedByAFile) {
        EXPECT_EQ(folder.Read("tmp_bg.ptg"), "the player's");
    }
    if (c.then == Then::ReplacedByAFolder || c.then == Then::SaveFailedOverAFolder) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status("tmp_bg.ptg")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScratchRemoval,
    ::testing::Values(RemovalCase{"Ours", Then::LeftAlone, false, true},
                      RemovalCase{"OursAtExit", Then::LeftAlone, true, true},
                      RemovalCase{"AFileOfThePlayers", Then::ReplacedByAFile, false, false},
                      RemovalCase{"AFileOfThePlayersAtExit", Then::ReplacedByAFile, true, false},
                      RemovalCase{"AnEmptyFolder", Then::ReplacedByAFolder, false, false},
                      RemovalCase{"AnEmptyFolderAtExit", Then::ReplacedByAFolder, true, false},
                      RemovalCase{"NeverWritten", Then::SaveFailedOverAFolder, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
