// The high-score file: the reader over odd contents, the three writers' exact
// bytes, the error window and the failures of writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/headless.h"
#include "platform/input.h"
#include "platform/video.h"
#include "shell/catalogue.h"
#include "shell/highscores.h"
#include "tests/support/bad_files.h"
#include "tests/support/child_run.h"
#include "tests/support/headless_game.h"
#include "tests/support/run_folder.h"

namespace {

const std::string CreatedFile = "[score]\r\n1st=0\r\n2nd=0\r\n3rd=0\r\n";
const std::string ResetFile = "[score]\r\n1st=0\r\n2nd=0\r\n3rd=0";

struct ReadCase {
    const char* name;
    std::string text;
    int before[3];
    int after[3];
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class HighScoreRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(HighScoreRead, ValuesAsReadByPosition) {
    const ReadCase& c = GetParam();
    int32_t scores[3] = {c.before[0], c.before[1], c.before[2]};
    ReadHighScoresText(c.text.data(), c.text.size(), scores);
    EXPECT_EQ(scores[0], c.after[0]);
    EXPECT_EQ(scores[1], c.after[1]);
    EXPECT_EQ(scores[2], c.after[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HighScoreRead,
    ::testing::Values(
        ReadCase{"Created", CreatedFile, {5, 5, 5}, {0, 0, 0}},
        ReadCase{"NoLineEndAtTheEnd", "[score]\r\n1st=120\r\n2nd=45\r\n3rd=7", {0, 0, 0}, {120, 45, 7}},
        ReadCase{"Negative", "[score]\r\n1st=-5\r\n2nd=-0\r\n3rd=-2147483648", {1, 1, 1}, {-5, 0, -2147483647 - 1}},
        ReadCase{"AnyFourKeyBytes", std::string("[score]\r\nabcd7\r\n\x01\x02\xff=8\r\n====9", 28), {0, 0, 0}, {7, 8, 9}},
        ReadCase{"FortyCharacterFirstLine", std::string(40, 'S') + "\r\n1st=3\r\n2nd=2\r\n3rd=1", {0, 0, 0}, {3, 2, 1}},
        ReadCase{"BareLineFeedsAndBlankLines", "\n\n[score]\n\n1st=3\n2nd=2\n\n3rd=1", {0, 0, 0}, {3, 2, 1}},
        ReadCase{"CutAfterThirdLine", "[score]\r\n1st=3\r\n2nd=2\r\n", {10, 20, 30}, {3, 2, 30}},
        ReadCase{"CutInsideAKey", "[score]\r\n1st=3\r\n2n", {10, 20, 30}, {3, 20, 30}},
        ReadCase{"BeyondIntRange", "[score]\r\n1st=1\r\n2nd=2147483648\r\n3rd=3", {10, 20, 30}, {1, 20, 3}},
        ReadCase{"HugeNumber", "[score]\r\n1st=" + std::string(5000, '9') + "\r\n2nd=2\r\n3rd=3", {10, 20, 30}, {10, 2, 3}},
        // The failed read stops on the "a", so the next skip ends on the LF
        // and the next number read is the "2" of "2nd".
        ReadCase{"NotANumber", "[score]\r\n1st=abc\r\n2nd=5\r\n3rd=6", {10, 20, 30}, {10, 2, 3}},
        ReadCase{"Empty", "", {10, 20, 30}, {10, 20, 30}},
        ReadCase{"OnlyWhitespace", " \r\n\t ", {10, 20, 30}, {10, 20, 30}},
        ReadCase{"Binary", std::string("\0\x80\xff\x01\x02\x03\x04\x05-\0", 10), {10, 20, 30}, {10, 20, 30}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(HighScoreReadLong, HeaderWordOfAnyLength) {
    const std::string text = std::string(1 << 20, '#') + "\r\n1st=3\r\n2nd=2\r\n3rd=1";
    int32_t scores[3] = {};
    ReadHighScoresText(text.data(), text.size(), scores);
    EXPECT_EQ(scores[0], 3);
    EXPECT_EQ(scores[1], 2);
    EXPECT_EQ(scores[2], 1);
}

class HighScoreFile : public HeadlessGameTest {
protected:
    void SetTable(int a, int b, int c) {
        HighScores.Score[0] = a;
        HighScores.Score[1] = b;
        HighScores.Score[2] = c;
    }
    void ExpectTable(int a, int b, int c) {
        EXPECT_EQ(HighScores.Score[0], a);
        EXPECT_EQ(HighScores.Score[1], b);
        EXPECT_EQ(HighScores.Score[2], c);
    }
    std::string File() { return folder->Read("data/score.psf"); }
    bool NoTempFile() {
        for (const auto& entry : std::filesystem::directory_iterator(folder->path + "/data"))
            if (entry.path().filename() != "score.psf") return false;
        return true;
    }
};

TEST_F(HighScoreFile, FirstStartCreatesTheThirtyByteFile) {
    SetTable(4, 5, 6);
    LoadHighScores();
    EXPECT_EQ(File(), CreatedFile);
    ExpectTable(0, 0, 0);
    EXPECT_TRUE(NoTempFile());
}

TEST_F(HighScoreFile, SavedBytesAndRoundTrip) {
    struct Case {
        int a, b, c;
        std::string bytes;
    } cases[] = {
        {120, 45, 0, "[score]\r\n1st=120\r\n2nd=45\r\n3rd=0"},
        {9999, 12, 0, "[score]\r\n1st=9999\r\n2nd=12\r\n3rd=0"},
        {-5, 2147483647, -2147483647 - 1, "[score]\r\n1st=-5\r\n2nd=2147483647\r\n3rd=-2147483648"},
    };
    for (const Case& c : cases) {
        SetTable(c.a, c.b, c.c);
        EXPECT_EQ(SaveHighScores(), 0);
        EXPECT_EQ(File(), c.bytes);
        SetTable(1, 1, 1);
        LoadHighScores();
        ExpectTable(c.a, c.b, c.c);
        EXPECT_TRUE(NoTempFile());
    }
}

TEST_F(HighScoreFile, ResetWritesZerosAndRoundTrips) {
    folder->Write("data/score.psf", "[score]\r\n1st=300\r\n2nd=200\r\n3rd=100");
    LoadHighScores();
    ExpectTable(300, 200, 100);
    EXPECT_EQ(ResetHighScores(), 0);
    EXPECT_EQ(File(), ResetFile);
    ExpectTable(0, 0, 0);
    SetTable(9, 9, 9);
    LoadHighScores();
    ExpectTable(0, 0, 0);
    EXPECT_TRUE(NoTempFile());
}

// The file's path taken by a folder: it exists but cannot be written.
TEST_F(HighScoreFile, ResetThatCannotWriteChangesNothing) {
    std::filesystem::create_directory(folder->path + "/data/score.psf");
    SetTable(30, 20, 10);
    EXPECT_EQ(ResetHighScores(), -1);
    ExpectTable(30, 20, 10);
    EXPECT_TRUE(std::filesystem::is_directory(folder->path + "/data/score.psf"));
    EXPECT_TRUE(NoTempFile());

    std::filesystem::remove_all(folder->path + "/data");
    EXPECT_EQ(ResetHighScores(), -1);
    ExpectTable(30, 20, 10);
    EXPECT_FALSE(folder->Exists("data"));
}

// No file can be read or made: the read-back after a round (the table holds
// the unsaved entry) leaves the table zero.
TEST_F(HighScoreFile, UnreadableAndUncreatableLeavesTheTableZero) {
    std::filesystem::create_directory(folder->path + "/data/score.psf");  // a folder in its place
    SetTable(7, 7, 7);
    LoadHighScores();
    ExpectTable(0, 0, 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder->path + "/data/score.psf"));

    std::filesystem::remove_all(folder->path + "/data");
    SetTable(7, 7, 7);
    LoadHighScores();
    ExpectTable(0, 0, 0);
    EXPECT_FALSE(folder->Exists("data"));
}

// A write that fails part-way (the file size limit stands in for a full
// disk): the save reports it as a failed close and the old table stays.
TEST_F(HighScoreFile, FailedWriteKeepsTheOldFile) {
    const std::string old = "[score]\r\n1st=3\r\n2nd=2\r\n3rd=1";
    folder->Write("data/score.psf", old);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 10;
    setrlimit(RLIMIT_FSIZE, &small);
    SetTable(9999, 9999, 9999);
    const int saveResult = SaveHighScores();
    const int resetResult = ResetHighScores();
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(saveResult, -1);
    EXPECT_EQ(resetResult, -1);  // refused: the table keeps what the file keeps
    EXPECT_EQ(HighScores.Score[0], 9999);
    EXPECT_EQ(File(), old);
    EXPECT_TRUE(NoTempFile());
}

// A folder where no new file can be made (as an unprivileged user: root
// ignores folder permissions) but the file itself is writable: the file is
// rewritten in place with the exact bytes of a save, shorter or longer than
// the old ones, and a write that fails part-way (the file size limit stands
// in for a full disk) puts the old bytes back, and the old size where the
// write got past the old end. Only the file itself is ever
// written: a symlink at the name, or a file with a second hard link, would
// carry the save into another file (here the player's own "victim" beside
// data/), so both count as a file that cannot be opened: the save shows the
// error window (answered here) and the reset is refused.
enum class AtTheName { File, SymlinkToVictim, HardLinkOfVictim };
enum class Outcome { Written, WriteFailed, SaveFailedResetWritten, CannotOpen };

struct InPlaceCase {
    const char* name;
    AtTheName at;
    int32_t old[3];
    int32_t table[3];
    rlim_t sizeLimit;  // 0: none
    Outcome outcome;   // of the save and then the reset
};
void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

std::string Saved(const int32_t t[3]) {
    return "[score]\r\n1st=" + std::to_string(t[0]) + "\r\n2nd=" + std::to_string(t[1]) + "\r\n3rd=" +
           std::to_string(t[2]);
}

class InPlace : public HighScoreFile, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(InPlace, SavedOrOldBytesKept) {
    const InPlaceCase& c = GetParam();
    const std::string old = Saved(c.old);
    folder->Write("victim", old);
    switch (c.at) {
        case AtTheName::File: folder->Write("data/score.psf", old); break;
        case AtTheName::SymlinkToVictim:
            std::filesystem::create_symlink(folder->path + "/victim", folder->path + "/data/score.psf");
            break;
        case AtTheName::HardLinkOfVictim:
            std::filesystem::create_hard_link(folder->path + "/victim", folder->path + "/data/score.psf");
            break;
    }
    ASSERT_TRUE(GiveToUnprivileged(folder->path));
    ASSERT_EQ(chmod((folder->path + "/data").c_str(), 0555), 0);
    const ChildOutcome out = RunInChild(
        [&c, this] {
            std::signal(SIGXFSZ, SIG_IGN);
            if (c.sizeLimit) {
                rlimit small = {c.sizeLimit, c.sizeLimit};
                setrlimit(RLIMIT_FSIZE, &small);
            }
            HighScores.Score[0] = c.table[0];
            HighScores.Score[1] = c.table[1];
            HighScores.Score[2] = c.table[2];
            headless::SetPadBits(PAD_BUTTON1);  // answers the error window
            const int saved = SaveHighScores();
            const std::string afterSave = File();
            const int reset = ResetHighScores();
            return std::to_string(saved) + " " + std::to_string(reset) + " " +
                   std::to_string(HighScores.Score[0]) + "|" + afterSave;
        },
        true);
    ASSERT_TRUE(out.finished) << out.failure;
    switch (c.outcome) {
        case Outcome::Written:  // the save's exact bytes, then the reset over them
            EXPECT_EQ(out.output, "0 0 0|" + Saved(c.table));
            EXPECT_EQ(File(), ResetFile);
            break;
        case Outcome::WriteFailed:  // both refused: the table keeps what the file keeps
            EXPECT_EQ(out.output, "-1 -1 " + std::to_string(c.table[0]) + "|" + old);
            EXPECT_EQ(File(), old);
            break;
        case Outcome::SaveFailedResetWritten:  // the old bytes, size too, until the reset fits
            EXPECT_EQ(out.output, "-1 0 0|" + old);
            EXPECT_EQ(File(), ResetFile);
            break;
        case Outcome::CannotOpen:  // the error window answered, the reset refused
            EXPECT_EQ(out.output, "0 -1 " + std::to_string(c.table[0]) + "|" + old);
            EXPECT_EQ(File(), old);
            break;
    }
    if (c.at != AtTheName::File) {
        EXPECT_EQ(folder->Read("victim"), old);
        EXPECT_EQ(std::filesystem::is_symlink(folder->path + "/data/score.psf"),
                  c.at == AtTheName::SymlinkToVictim);
    }
    EXPECT_TRUE(NoTempFile());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlace,
    ::testing::Values(
        InPlaceCase{"Longer", AtTheName::File, {3, 2, 1}, {10, 5, 1}, 0, Outcome::Written},
        InPlaceCase{"MuchLonger", AtTheName::File, {1000, 300, 200}, {123456, 7, 5}, 0, Outcome::Written},
        InPlaceCase{"Shorter", AtTheName::File, {1000, 300, 200}, {7, 5, 1}, 0, Outcome::Written},
        InPlaceCase{"LongerFailsMidway", AtTheName::File, {3, 2, 1}, {100000, 50000, 1}, 20, Outcome::WriteFailed},
        // The write gets past the old end before it fails: the file is cut
        // back to the old size.
        InPlaceCase{"LongerFailsPastTheOldEnd", AtTheName::File, {3, 2, 1}, {100000, 50000, 1}, 30,
                    Outcome::SaveFailedResetWritten},
        InPlaceCase{"ShorterFailsMidway", AtTheName::File, {100000, 50000, 1000}, {3, 2, 1}, 20, Outcome::WriteFailed},
        InPlaceCase{"FailsAtTheFirstBytes", AtTheName::File, {100000, 50000, 1000}, {3, 2, 1}, 1, Outcome::WriteFailed},
        InPlaceCase{"SymlinkToAnotherFile", AtTheName::SymlinkToVictim, {3, 2, 1}, {10, 5, 1}, 0, Outcome::CannotOpen},
        InPlaceCase{"HardLinkOfAnotherFile", AtTheName::HardLinkOfVictim, {3, 2, 1}, {10, 5, 1}, 0, Outcome::CannotOpen}),
    [](const auto& param) { return std::string(param.param.name); });

// A file that can be written but not read, in a folder that takes no new
// file: without the old bytes a failed write could not be undone, so the
// writers count it as a file that cannot be opened.
TEST_F(HighScoreFile, InPlaceNeedsTheOldBytes) {
    const std::string old = "[score]\r\n1st=3\r\n2nd=2\r\n3rd=1";
    folder->Write("data/score.psf", old);
    ASSERT_TRUE(GiveToUnprivileged(folder->path));
    ASSERT_EQ(chmod((folder->path + "/data/score.psf").c_str(), 0200), 0);
    ASSERT_EQ(chmod((folder->path + "/data").c_str(), 0555), 0);
    const ChildOutcome out = RunInChild([] { return std::to_string(ResetHighScores()); }, true);
    ASSERT_TRUE(out.finished) << out.failure;
    EXPECT_EQ(out.output, "-1");
    EXPECT_EQ(File(), old);
}

// The temporary file has a name nobody can plant in advance: a symlink at
// the old fixed name, or at a name of the temporary files' own pattern,
// never has its target written; a regular file of that pattern that a
// killed save left is cleared away by the next save.
TEST_F(HighScoreFile, TemporaryNameCannotBePlanted) {
    const std::string victim = "victim's bytes";
    folder->Write("victim", victim);
    std::filesystem::create_symlink(folder->path + "/victim", folder->path + "/data/score.psf.tmp");
    std::filesystem::create_symlink(folder->path + "/victim", folder->path + "/data/score.psf.AbC123.tmp");
    folder->Write("data/score.psf.Zz09yX.tmp", "left by a killed save");
    folder->Write("data/score.psf.other.tmp", "not ours");
    SetTable(10, 5, 1);
    EXPECT_EQ(SaveHighScores(), 0);
    EXPECT_EQ(File(), "[score]\r\n1st=10\r\n2nd=5\r\n3rd=1");
    EXPECT_EQ(folder->Read("victim"), victim);
    EXPECT_TRUE(std::filesystem::is_symlink(folder->path + "/data/score.psf.tmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder->path + "/data/score.psf.AbC123.tmp"));
    EXPECT_FALSE(folder->Exists("data/score.psf.Zz09yX.tmp"));
    EXPECT_EQ(folder->Read("data/score.psf.other.tmp"), "not ours");
}

// Whatever stands at data/score.psf, the read returns at once, only a missing
// file is created, and anything else stays as it was to the byte; the table
// then reads 0, 0, 0, as at start-up, also in the read-back after a round
// (the table holding the round's unsaved entry). Each case runs in a child as
// an unprivileged user who owns the folder, so that a missing read permission
// holds and a rewrite would be possible.
class HighScoreBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(HighScoreBadFile, ReturnsPromptlyAndChangesNothing) {
    const BadFileCase& c = GetParam();
    for (const bool readBack : {false, true}) {
        SCOPED_TRACE(readBack ? "read-back after a round" : "start-up");
        ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
        ASSERT_TRUE(PlaceBadFile(c.kind, "data/score.psf", "[score]\r\n1st=30\r\n2nd=20\r\n3rd=10"));
        ASSERT_TRUE(GiveToUnprivileged(folder.path));
        const auto before = TreeSnapshot(folder.path);

        const ChildOutcome out = RunInChild(
            [readBack] {
                HighScores = {};
                if (readBack) {
                    HighScores.Score[0] = 500;
                    HighScores.RankInPlace = 1;
                }
                LoadHighScores();
                return std::to_string(HighScores.Score[0]) + " " + std::to_string(HighScores.Score[1]) + " " +
                       std::to_string(HighScores.Score[2]);
            },
            true);

        ASSERT_TRUE(out.finished) << out.failure;
        EXPECT_EQ(out.output, c.read ? "30 20 10" : "0 0 0");
        ExpectOnlyMissingCreated(folder.path, before, c.kind, "score.psf", CreatedFile);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HighScoreBadFile, ::testing::ValuesIn(BadFileCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct ErrorWindowCase {
    const char* name;
    int key;      // held from the start (0: none)
    int padBits;  // pad bits from the start
    bool close;   // window closed at the third poll
    int keyAtPoll;  // -1, or the poll from which `key` is held
    int result;
    int rankInPlace;
    int lastPoll;   // the poll that answers or quits
};
void PrintTo(const ErrorWindowCase& c, std::ostream* os) { *os << c.name; }

class ErrorWindow : public HighScoreFile, public ::testing::WithParamInterface<ErrorWindowCase> {};

TEST_P(ErrorWindow, AnsweredOrQuit) {
    const ErrorWindowCase& c = GetParam();
    std::filesystem::remove_all(folder->path + "/data");
    SetTable(100, 50, 20);
    HighScores.RankInPlace = 2;
    SetBrightness(0, 0, 0);  // the screen before was faded out
    headless::SetPadBits(c.padBits);
    if (c.keyAtPoll < 0 && c.key) headless::SetKey(c.key, true);
    headless::SetPollHook([&](int poll, int64_t) {
        if (c.close && poll == 2) headless::CloseWindow();
        if (c.keyAtPoll >= 0 && poll == c.keyAtPoll) headless::SetKey(c.key, true);
    });
    int shown = 0;
    headless::SetPresentHook([&](int) { ++shown; });
    headless::LogCalls(true);
    const int64_t start = headless::Now();
    EXPECT_EQ(SaveHighScores(), c.result);
    // The window drawn at full brightness, colour-keyed, then presented.
    const std::vector<std::string>& log = headless::CallLog();
    const std::vector<std::string> shownWindow = {
        "ClearDrawTarget()", "SetBrightness(255,255,255)",
        "DrawImageAt(160,140,h" + std::to_string(AssetCatalogue.ErrorWindowImage) + ",1)",
        "PresentFrame()"};
    EXPECT_NE(std::search(log.begin(), log.end(), shownWindow.begin(), shownWindow.end()), log.end());
    EXPECT_EQ(HighScores.RankInPlace, c.rankInPlace);
    ExpectTable(100, 50, 20);
    // 200 ms before the window, 16 ms after each poll that finds no answer,
    // and 100 ms after the black screen once answered.
    const int64_t polling = 16 * c.lastPoll;
    if (c.result == 0) {
        EXPECT_EQ(shown, 2);  // the window, then black
        EXPECT_EQ(headless::LastPresented()[320 * 240] & 0xFFFFFF, 0u);
        EXPECT_EQ(headless::Now() - start, 300 + polling);
    } else {
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(headless::Now() - start, 200 + polling);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorWindow,
    ::testing::Values(ErrorWindowCase{"ZHeldFromPlay", KEY_Z, 0, false, -1, 0, 0, 0},
                      ErrorWindowCase{"ZLater", KEY_Z, 0, false, 5, 0, 0, 5},
                      ErrorWindowCase{"PadButton1", 0, PAD_BUTTON1, false, -1, 0, 0, 0},
                      ErrorWindowCase{"Esc", KEY_ESCAPE, 0, false, 3, -1, 2, 3},
                      ErrorWindowCase{"WindowClosed", 0, 0, true, -1, -1, 2, 2},
                      ErrorWindowCase{"XDoesNotAnswer", KEY_X, 0, true, -1, -1, 2, 2}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
