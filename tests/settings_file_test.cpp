// The settings file: its reading rules over odd contents, and when the game
// creates it.
#include <gtest/gtest.h>

#include <string>

#include "shell/settings.h"
#include "tests/support/bad_files.h"
#include "tests/support/child_run.h"
#include "tests/support/run_folder.h"

namespace {

// 12 + 14 + 15 = 41 bytes, the size SettingsLoad checks for a newly created file.
const std::string CreatedFile = "[settings]\r\nfullscreen=0\r\ndebugparams=0\r\n";

struct ReadCase {
    const char* name;
    std::string text;
    int fullScreen, debugParams;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class SettingsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsRead, ValuesAsReadByPosition) {
    const ReadCase& c = GetParam();
    SettingsRecord s = {};
    // s starts zeroed, so an expected 0 means that value was not read, and
    // PreviousValueKeptWhenUnreadable shows an unread value keeps what was there.
    ReadSettingsText(c.text.data(), c.text.size(), &s);
    EXPECT_EQ(s.FullScreen, c.fullScreen);
    EXPECT_EQ(s.DebugParams, c.debugParams);
}

// The cases show a header word of up to 19 characters whatever its text, blanks skipped before
// each key and number, keys taken by fixed skips rather than by name, an out-of-range number left
// unstored while the next is still read, and a non-number ending the reading.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRead,
    ::testing::Values(
        ReadCase{"Created", CreatedFile, 0, 0},
        ReadCase{"Ones", "[settings]\r\nfullscreen=1\r\ndebugparams=1\r\n", 1, 1},
        ReadCase{"TwoAndMinusOne", "[settings]\r\nfullscreen=2\r\ndebugparams=-1\r\n", 2, -1},
        ReadCase{"BareLineFeeds", "[settings]\nfullscreen=1\ndebugparams=1", 1, 1},
        ReadCase{"BlankLinesAndLeadingBlanks", "\r\n  [settings]\r\n\r\n\t fullscreen=1\r\n\r\ndebugparams=1", 1, 1},
        ReadCase{"BlankBeforeNumber", "[settings]\r\nfullscreen= 1\r\ndebugparams=   1\r\n", 1, 1},
        // The 11-byte skip ends on the "=", where no number starts; the
        // 12-byte skip from there ends inside the next key.
        ReadCase{"BlankInsideKey", "[settings]\r\nfullscreen =1\r\ndebugparams=1\r\n", 0, 0},
        ReadCase{"KeysOutOfOrder", "[settings]\r\ndebugparams=1\r\nfullscreen=1\r\n", 0, 0},
        ReadCase{"TwoWordHeader", "[set tings]\r\nfullscreen=1\r\ndebugparams=1\r\n", 0, 0},
        ReadCase{"OtherOneWordHeader", "[whatever]\r\nfullscreen=1\r\ndebugparams=1\r\n", 1, 1},
        ReadCase{"NineteenCharacterHeader", "[settingsxxxxxxxxx]\r\nfullscreen=1\r\ndebugparams=1\r\n", 1, 1},
        ReadCase{"TwentyCharacterHeader", "[settingsxxxxxxxxxx]\r\nfullscreen=1\r\ndebugparams=1\r\n", 0, 0},
        ReadCase{"FirstValueMissing", "[settings]\r\nfullscreen=x\r\ndebugparams=1\r\n", 0, 0},
        ReadCase{"SecondValueMissing", "[settings]\r\nfullscreen=1\r\ndebugparams=\r\n", 1, 0},
        ReadCase{"BeyondIntRange", "[settings]\r\nfullscreen=99999999999\r\ndebugparams=1\r\n", 0, 1},
        ReadCase{"IntLimits", "[settings]\r\nfullscreen=2147483647\r\ndebugparams=-2147483648\r\n",
                 2147483647, -2147483647 - 1},
        ReadCase{"JustPastIntLimits", "[settings]\r\nfullscreen=2147483648\r\ndebugparams=-2147483649\r\n", 0, 0},
        ReadCase{"Empty", "", 0, 0},
        ReadCase{"CutInsideKey", "[settings]\r\nfullscr", 0, 0},
        ReadCase{"Binary", std::string("\0\xff\x01=\x80\0\0\x7f", 8), 0, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SettingsRead, PreviousValueKeptWhenUnreadable) {
    SettingsRecord s = {7, 8};
    const std::string text = "[settings]\r\nfullscreen=\r\n";
    ReadSettingsText(text.data(), text.size(), &s);
    EXPECT_EQ(s.FullScreen, 7);
    EXPECT_EQ(s.DebugParams, 8);
}

TEST(SettingsRead, LongHeaderWordIsSafe) {
    // A 100000-byte first word is far past the 19-character bound; neither value is read, and the
    // read must not run past the buffer.
    const std::string text = std::string(100000, 'h') + "\r\nfullscreen=1\r\ndebugparams=1";
    SettingsRecord s = {};
    ReadSettingsText(text.data(), text.size(), &s);
    EXPECT_EQ(s.FullScreen, 0);
    EXPECT_EQ(s.DebugParams, 0);
}

class SettingsLoad : public ::testing::Test {
protected:
    // Settings starts at 5 in each test, so any 0 read back afterwards was set by LoadSettings.
    void SetUp() override { Settings = {5, 5}; }
};

TEST_F(SettingsLoad, MissingFileIsCreatedWithZeros) {
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    LoadSettings();
    EXPECT_EQ(folder.Read("data/init.ini"), CreatedFile);
    EXPECT_EQ(folder.Read("data/init.ini").size(), 41u);
    EXPECT_EQ(Settings.FullScreen, 0);
    EXPECT_EQ(Settings.DebugParams, 0);
    // The created file is complete and no data/init.ini.tmp is left beside it.
    EXPECT_FALSE(folder.Exists("data/init.ini.tmp"));
}

TEST_F(SettingsLoad, MissingDataFolderCreatesNothing) {
    // Without the data folder the load neither makes the folder nor fails, and both settings still
    // become 0.
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets, false);
    LoadSettings();
    EXPECT_FALSE(folder.Exists("data"));
    EXPECT_EQ(Settings.FullScreen, 0);
    EXPECT_EQ(Settings.DebugParams, 0);
}

TEST_F(SettingsLoad, EditedFileIsReadAndNeverRewritten) {
    const std::string edited[] = {
        "[settings]\r\nfullscreen=1\r\ndebugparams=1\r\n",
        "garbage",
        "",
    };
    for (const std::string& text : edited) {
        ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
        folder.Write("data/init.ini", text);
        LoadSettings();
        // Whatever the text, even empty or unreadable, an existing file is left to the byte.
        EXPECT_EQ(folder.Read("data/init.ini"), text);
    }
    // The first case's values are read; the others keep zeros from before.
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    folder.Write("data/init.ini", edited[0]);
    // Zeroed first, so the 1s below can only have come from reading the file.
    Settings = {};
    LoadSettings();
    EXPECT_EQ(Settings.FullScreen, 1);
    EXPECT_EQ(Settings.DebugParams, 1);
}

// Whatever stands at data/init.ini, the start-up's read returns at once, and
// only a missing file is created; anything else stays as it was to the byte
// and, unless it is a readable file within the bound, both settings are 0.
// Each case runs in a child as an unprivileged user who owns the folder, so
// that a missing read permission holds and a rewrite would be possible.
class SettingsBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(SettingsBadFile, ReturnsPromptlyAndChangesNothing) {
    const BadFileCase& c = GetParam();
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    ASSERT_TRUE(PlaceBadFile(c.kind, "data/init.ini", "[settings]\r\nfullscreen=1\r\ndebugparams=1\r\n"));
    ASSERT_TRUE(GiveToUnprivileged(folder.path));
    // The tree is snapshotted before the run so the check afterwards can tell a created file from
    // any change to what stood there.
    const auto before = TreeSnapshot(folder.path);

    const ChildOutcome out = RunInChild(
        [] {
            Settings = {5, 5};
            LoadSettings();
            return std::to_string(Settings.FullScreen) + " " + std::to_string(Settings.DebugParams);
        },
        true);

    ASSERT_TRUE(out.finished) << out.failure;
    // Only kinds marked read yield the 1s of the placed text; every other kind ends at 0 from the
    // starting 5s.
    EXPECT_EQ(out.output, c.read ? "1 1" : "0 0");
    ExpectOnlyMissingCreated(folder.path, before, c.kind, "init.ini", CreatedFile);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsBadFile, ::testing::ValuesIn(BadFileCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
