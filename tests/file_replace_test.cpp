// Replacing a file through a new one renamed over its name: the data files'
// writer over whatever stands at the name, with the old file's mode, owner
// and group, after a killed save, under the file size limit; and the
// start-up's temporary pictures written over a planted symlink, hard link or
// FIFO, never through it, in a new file's mode whatever stood there, and
// removed at the end only while they are ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "platform/video.h"
#include "shell/catalogue.h"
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

    // Replaced: nothing, or a regular file that may be written, one it cannot
    // read or that is too large to read included. Refused: anything else.
    const bool refused = c.kind == BadFile::NoPermission || c.kind == BadFile::Fifo ||
                         c.kind == BadFile::Folder || c.kind == BadFile::SymlinkToDevZero ||
                         c.kind == BadFile::SymlinkToUrandom || c.kind == BadFile::DanglingSymlink;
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

// Beyond those kinds: only a regular file, a symlink to one (over any number
// of links), or nothing is replaced. Anything else counts as a file that
// cannot be opened for writing: -1, and nothing changes at the name or where
// a symlink points.
enum class Standing {
    SymlinkToFile,
    SymlinkChainToFile,
    SymlinkToFolder,
    SymlinkToFifo,
    DeviceNode,
    SymlinkToDevice,
    Socket,
    SymlinkLoop,
};

struct StandingCase {
    const char* name;
    Standing standing;
    bool replaced;
};
void PrintTo(const StandingCase& c, std::ostream* os) { *os << c.name; }

class WhatStandsAtTheName : public ::testing::TestWithParam<StandingCase> {};

TEST_P(WhatStandsAtTheName, OnlyAFileOrNothingIsReplaced) {
    const StandingCase& c = GetParam();
    if (c.standing == Standing::DeviceNode && geteuid() != 0) GTEST_SKIP() << "a device node takes root to make";
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    fs::create_directory("outside");
    folder.Write("outside/file", Text);
    fs::create_directory("outside/folder");
    ASSERT_EQ(mkfifo("outside/fifo", 0666), 0);
    const std::string outside = folder.path + "/outside/";
    switch (c.standing) {
        case Standing::SymlinkToFile: fs::create_symlink(outside + "file", "data/score.psf"); break;
        case Standing::SymlinkChainToFile:
            fs::create_symlink(outside + "file", "outside/link");
            fs::create_symlink(outside + "link", "data/score.psf");
            break;
        case Standing::SymlinkToFolder: fs::create_symlink(outside + "folder", "data/score.psf"); break;
        case Standing::SymlinkToFifo: fs::create_symlink(outside + "fifo", "data/score.psf"); break;
        case Standing::DeviceNode: ASSERT_EQ(mknod("data/score.psf", S_IFCHR | 0666, makedev(1, 3)), 0); break;
        case Standing::SymlinkToDevice: fs::create_symlink("/dev/null", "data/score.psf"); break;
        case Standing::Socket: {
            const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, "data/score.psf");
            ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            close(sock);
            break;
        }
        case Standing::SymlinkLoop: fs::create_symlink("score.psf", "data/score.psf"); break;
    }
    ASSERT_TRUE(GiveToUnprivileged(folder.path));
    const auto before = TreeSnapshot(folder.path);
    const auto outsideBefore = TreeSnapshot(folder.path + "/outside");

    const ChildOutcome out = RunInChild(
        [] { return std::to_string(ReplaceFileContents("data/score.psf", NewText.data(), NewText.size())); },
        true);
    ASSERT_TRUE(out.finished) << out.failure;
    if (c.replaced) {
        EXPECT_EQ(out.output, "0");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("data/score.psf")));
        EXPECT_EQ(folder.Read("data/score.psf"), NewText);
        EXPECT_EQ(TreeSnapshot(folder.path + "/outside"), outsideBefore);
    } else {
        EXPECT_EQ(out.output, "-1");
        EXPECT_EQ(TreeSnapshot(folder.path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhatStandsAtTheName,
    ::testing::Values(StandingCase{"SymlinkToFile", Standing::SymlinkToFile, true},
                      StandingCase{"SymlinkChainToFile", Standing::SymlinkChainToFile, true},
                      StandingCase{"SymlinkToFolder", Standing::SymlinkToFolder, false},
                      StandingCase{"SymlinkToFifo", Standing::SymlinkToFifo, false},
                      StandingCase{"DeviceNode", Standing::DeviceNode, false},
                      StandingCase{"SymlinkToDevice", Standing::SymlinkToDevice, false},
                      StandingCase{"Socket", Standing::Socket, false},
                      StandingCase{"SymlinkLoop", Standing::SymlinkLoop, false}),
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

    // Modes that must not pass to the new picture: a victim anyone may
    // write, a leftover nobody may read.
    const std::string victim = "the victim's own bytes";
    folder.Write("outside/victim", victim);
    ASSERT_EQ(chmod("outside/victim", 0777), 0);
    ASSERT_EQ(mkfifo("outside/fifo", 0644), 0);
    switch (c.planted) {
        case Planted::Nothing: break;
        case Planted::RegularFile:
            folder.Write("tmp_bg.ptg", "an older picture");
            ASSERT_EQ(chmod("tmp_bg.ptg", 0), 0);
            break;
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
        [] {
            umask(022);
            return std::to_string(SaveScreenToFile(0, 0, 640, 480, "tmp_bg.ptg", 0, 80, 1, -1));
        },
        false);
    ASSERT_TRUE(out.finished) << out.failure;
    EXPECT_EQ(out.output, std::to_string(c.result));

    EXPECT_EQ(TreeSnapshot(folder.path + "/outside"), outsideBefore);
    if (c.result == 0) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("tmp_bg.ptg")));
        EXPECT_EQ(folder.Read("tmp_bg.ptg"), picture);
        struct stat st {};
        ASSERT_EQ(lstat("tmp_bg.ptg", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << "not the mode of a new file under umask 022";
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

// The owner and group of the file a save replaces, where the system allows
// it: root keeps both; a player of the file's group keeps the group and
// becomes the owner (nobody else may give a file away). A player who may
// write the file but is not in its group has it rewritten in place, so that
// nothing of it changes but its bytes; where that cannot be (a second hard
// link), the save still goes ahead with the player's own group.
constexpr uid_t OtherUser = 4242;
constexpr gid_t SharedGroup = 4343;
constexpr uid_t Player = UnprivilegedId;

struct OwnerCase {
    const char* name;
    bool byPlayer;        // else by root
    bool playerInGroup;   // the player belongs to SharedGroup
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool hardLinked;      // a second name, outside data/
    uid_t ownerAfter;
    gid_t groupAfter;
    bool inPlace;         // the same file, else a new one renamed over it
};
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class OwnerAndGroup : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OwnerAndGroup, KeptWhereTheSystemAllows) {
    const OwnerCase& c = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "files of other users take root to make";
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    folder.Write("data/score.psf", Text);
    if (c.hardLinked) fs::create_hard_link("data/score.psf", "second-name");
    ASSERT_TRUE(GiveToUnprivileged(folder.path));  // data/ takes the player's new files
    ASSERT_EQ(chown("data/score.psf", c.owner, c.group), 0);
    ASSERT_EQ(chmod("data/score.psf", c.mode), 0);
    struct stat before {};
    ASSERT_EQ(stat("data/score.psf", &before), 0);

    const ChildOutcome out = RunInChild(
        [&c] {
            if (c.byPlayer) {
                const gid_t groups[] = {SharedGroup};
                if (setgroups(c.playerInGroup ? 1 : 0, groups) != 0 || setgid(Player) != 0 || setuid(Player) != 0)
                    return std::string("cannot become the player");
            }
            return std::to_string(ReplaceFileContents("data/score.psf", NewText.data(), NewText.size()));
        },
        false);
    ASSERT_TRUE(out.finished) << out.failure;
    EXPECT_EQ(out.output, "0");
    struct stat after {};
    ASSERT_EQ(lstat("data/score.psf", &after), 0);
    EXPECT_EQ(folder.Read("data/score.psf"), NewText);
    EXPECT_EQ(after.st_uid, c.ownerAfter);
    EXPECT_EQ(after.st_gid, c.groupAfter);
    EXPECT_EQ(after.st_mode & 07777, c.mode) << std::oct << (after.st_mode & 07777);
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
    if (c.hardLinked) {
        EXPECT_EQ(folder.Read("second-name"), Text);
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("data")) ++entries;
    EXPECT_EQ(entries, 1) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnerAndGroup,
    ::testing::Values(
        OwnerCase{"RootKeepsBoth", false, false, OtherUser, SharedGroup, 0640, false, OtherUser, SharedGroup, false},
        OwnerCase{"RootResetsThePlayersFile", false, false, Player, Player, 0600, false, Player, Player, false},
        OwnerCase{"PlayerOfTheGroupKeepsTheGroup", true, true, OtherUser, SharedGroup, 0664, false, Player,
                  SharedGroup, false},
        OwnerCase{"PlayersOwnFile", true, false, Player, Player, 0644, false, Player, Player, false},
        OwnerCase{"PlayerOutsideTheGroup", true, false, Player, SharedGroup, 0660, false, Player, SharedGroup,
                  true},
        OwnerCase{"AnyoneMayWrite", true, false, OtherUser, SharedGroup, 0666, false, OtherUser, SharedGroup,
                  true},
        OwnerCase{"OutsideTheGroupAndHardLinked", true, false, Player, SharedGroup, 0660, true, Player, Player,
                  false}),
    [](const auto& param) { return std::string(param.param.name); });

// A save killed half-way through (here by the file size limit's signal,
// handled by ending the process) leaves its temporary file, as write-only
// as the file it was to replace; the next save clears it away, though it
// cannot read it. As the player who owns the folder.
TEST(ReplaceFile, KilledSaveOfAWriteOnlyFileIsClearedByTheNext) {
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    folder.Write("data/score.psf", Text);
    ASSERT_EQ(chmod("data/score.psf", 0200), 0);
    ASSERT_TRUE(GiveToUnprivileged(folder.path));
    auto leftovers = [] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("data"))
            if (entry.path().filename() != "score.psf") names.push_back(entry.path().filename().string());
        return names;
    };

    const ChildOutcome killed = RunInChild(
        [] {
            std::signal(SIGXFSZ, [](int) { _exit(3); });
            const rlimit small = {5, 5};
            setrlimit(RLIMIT_FSIZE, &small);
            return std::to_string(ReplaceFileContents("data/score.psf", NewText.data(), NewText.size()));
        },
        true);
    EXPECT_EQ(killed.failure, "child exited with 3");
    const std::vector<std::string> left = leftovers();
    ASSERT_EQ(left.size(), 1u);
    struct stat st {};
    ASSERT_EQ(stat(("data/" + left[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0200u) << left[0];

    const ChildOutcome next = RunInChild(
        [] { return std::to_string(ReplaceFileContents("data/score.psf", NewText.data(), NewText.size())); },
        true);
    ASSERT_TRUE(next.finished) << next.failure;
    EXPECT_EQ(next.output, "0");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(folder.Read("data/score.psf"), NewText);
}

// A write past the file size limit fails like any other failed write once
// the platform has started: it does not end the process through SIGXFSZ,
// whose default is to end it. Both starts, headless and window, see to that.
TEST(ReplaceFile, FileSizeLimitFailsTheWriteWithoutEndingTheProcess) {
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    folder.Write("data/score.psf", Text);
    const ChildOutcome out = RunInChild(
        [] {
            std::signal(SIGXFSZ, SIG_DFL);
            headless::Enable();
            if (StartLibrary() != 0) return std::string("no start");
            const rlimit small = {8, 8};
            setrlimit(RLIMIT_FSIZE, &small);
            FileId written;
            return std::to_string(ReplaceFileContents("data/score.psf", NewText.data(), NewText.size())) + " " +
                   std::to_string(ReplaceScratchFile("tmp_bg.ptg", NewText.data(), NewText.size(), &written));
        },
        false);
    ASSERT_TRUE(out.finished) << out.failure;
    EXPECT_EQ(out.output, "-2 -1");
    EXPECT_EQ(folder.Read("data/score.psf"), Text);
    EXPECT_FALSE(folder.Exists("tmp_bg.ptg"));
}

// The file writers change nothing of the process: the SIGXFSZ disposition
// is the start's to set, and the umask is never changed, not even for an
// instant while another thread creates a file.
TEST(ReplaceFile, WritersLeaveTheSignalsAndTheUmaskAlone) {
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    const ChildOutcome out = RunInChild(
        [] {
            std::signal(SIGXFSZ, SIG_DFL);
            umask(022);
            std::atomic<bool> saving{true};
            std::atomic<int> otherModes{0};
            std::thread other([&] {
                for (int i = 0; saving; ++i) {
                    const std::string name = "data/other" + std::to_string(i % 4);
                    const int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
                    struct stat st {};
                    if (fd >= 0 && fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0644) ++otherModes;
                    if (fd >= 0) close(fd);
                    unlink(name.c_str());
                }
            });
            int failed = 0;
            for (int i = 0; i < 3000; ++i) {
                unlink("data/score.psf");  // a new file each time: its mode comes from the umask
                failed += ReplaceFileContents("data/score.psf", Text.data(), Text.size()) != 0;
            }
            saving = false;
            other.join();
            struct sigaction now {};
            sigaction(SIGXFSZ, nullptr, &now);
            return std::to_string(failed) + " " + std::to_string(otherModes.load()) + " " +
                   (now.sa_handler == SIG_DFL ? "default" : "changed");
        },
        false, 60);
    ASSERT_TRUE(out.finished) << out.failure;
    EXPECT_EQ(out.output, "0 0 default") << "failed saves, files of the other thread with another mode";
}

// The start-up's temporary pictures at the exit path, and when the process
// ends through exit() before it (Xlib's way out when the display goes away):
// only the file the start-up wrote is removed, never what stands at the name
// otherwise; in the folder the game runs in, also after that folder was
// moved; and however many other files SaveScreenToFile wrote before.
enum class Then { LeftAlone, ReplacedByAFile, ReplacedByAFolder, SaveFailedOverAFolder, RunFolderMoved };

struct RemovalCase {
    const char* name;
    Then then;
    bool viaExit;        // the process ends through exit(1) instead of the exit path
    int savesBefore;     // other files SaveScreenToFile wrote first
    bool removed;        // tmp_bg.ptg; tmp_ws.ptg is always ours and left alone
};
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class ScratchRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(ScratchRemoval, OnlyTheGamesOwnFileGoes) {
    const RemovalCase& c = GetParam();
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets, false);
    const std::string moved = folder.path + "-moved";
    if (c.then == Then::SaveFailedOverAFolder) fs::create_directory("tmp_bg.ptg");
    const ChildOutcome out = RunInChild(
        [&] {
            headless::Enable();
            if (StartLibrary() != 0) return std::string("no start");
            for (int i = 0; i < c.savesBefore; ++i)
                SaveScreenToFile(0, 0, 640, 480, ("other" + std::to_string(i) + ".bmp").c_str(), 0, 80, 1, -1);
            ComposeBackgroundPictures();
            if (c.then == Then::ReplacedByAFile) {
                std::ofstream("other", std::ios::binary) << "the player's";
                fs::rename("other", "tmp_bg.ptg");
            } else if (c.then == Then::ReplacedByAFolder) {
                fs::remove("tmp_bg.ptg");
                fs::create_directory("tmp_bg.ptg");
            } else if (c.then == Then::RunFolderMoved) {
                fs::rename(folder.path, moved);
            }
            if (c.viaExit) std::exit(1);
            RemoveTemporaryPictures();
            return std::string("ended");
        },
        false);
    if (c.then == Then::RunFolderMoved) {
        ASSERT_TRUE(fs::is_directory(moved));
        fs::rename(moved, folder.path);
    }
    if (c.viaExit) {
        EXPECT_EQ(out.failure, "child exited with 1");
    } else {
        ASSERT_TRUE(out.finished) << out.failure;
        EXPECT_EQ(out.output, "ended");
    }
    EXPECT_EQ(fs::exists(fs::symlink_status("tmp_bg.ptg")), !c.removed);
    EXPECT_FALSE(fs::exists(fs::symlink_status("tmp_ws.ptg")));
    if (c.then == Then::ReplacedByAFile) {
        EXPECT_EQ(folder.Read("tmp_bg.ptg"), "the player's");
    }
    if (c.then == Then::ReplacedByAFolder || c.then == Then::SaveFailedOverAFolder) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status("tmp_bg.ptg")));
    }
    for (int i = 0; i < c.savesBefore; ++i) {
        EXPECT_TRUE(folder.Exists("other" + std::to_string(i) + ".bmp")) << "a file of another save went";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScratchRemoval,
    ::testing::Values(RemovalCase{"Ours", Then::LeftAlone, false, 0, true},
                      RemovalCase{"OursAtExit", Then::LeftAlone, true, 0, true},
                      RemovalCase{"AFileOfThePlayers", Then::ReplacedByAFile, false, 0, false},
                      RemovalCase{"AFileOfThePlayersAtExit", Then::ReplacedByAFile, true, 0, false},
                      RemovalCase{"AnEmptyFolder", Then::ReplacedByAFolder, false, 0, false},
                      RemovalCase{"AnEmptyFolderAtExit", Then::ReplacedByAFolder, true, 0, false},
                      RemovalCase{"NeverWritten", Then::SaveFailedOverAFolder, false, 0, false},
                      RemovalCase{"RunFolderMoved", Then::RunFolderMoved, false, 0, true},
                      RemovalCase{"RunFolderMovedAtExit", Then::RunFolderMoved, true, 0, true},
                      RemovalCase{"AfterOtherSaves", Then::LeftAlone, false, 6, true},
                      RemovalCase{"AfterOtherSavesAtExit", Then::LeftAlone, true, 6, true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
