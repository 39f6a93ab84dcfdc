// GameMain headless: the start-up's order of platform calls, the window mode
// from the settings, the quit check before the high-score file, a failed
// platform start, the composed pictures and missing assets.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/video.h"
#include "shell/catalogue.h"
#include "shell/game.h"
#include "tests/support/child_run.h"
#include "tests/support/run_folder.h"
#include "tests/support/wav.h"

namespace fs = std::filesystem;

namespace {

const std::string CreatedSettings = "[settings]\r\nfullscreen=0\r\ndebugparams=0\r\n";
const std::string CreatedScores = "[score]\r\n1st=0\r\n2nd=0\r\n3rd=0\r\n";

const char* const ImagePaths[] = {
    "img/item_heart.bmp", "img/item_bomb.bmp", "img/title.bmp", "img/window_error.bmp",
    "img/window_score_init.bmp", "img/hud_score.bmp", "img/hud_time.bmp", "img/hud_back.bmp",
    "img/hud_lucky_cookie_f.bmp", "img/howtoplay1.bmp", "img/howtoplay2.bmp", "img/pwlogo.bmp",
    "img/menu_back.bmp", "img/menu_char.bmp", "img/menu_char_bg.bmp", "img/txt_copyright.bmp",
    "img/txt_version.bmp"};
const char* const SoundPaths[] = {
    "sound/se_bomb.wav", "sound/se_change_lucky_cookie.wav", "sound/se_damage.wav",
    "sound/se_get_bomb.wav", "sound/se_get_cookie1.wav", "sound/se_get_cookie2.wav",
    "sound/se_get_cookie3.wav", "sound/se_get_heart.wav", "sound/se_get_koge.wav",
    "sound/se_pico1.wav", "sound/se_pico2.wav", "sound/se_pico3.wav", "sound/se_rankin.wav",
    "sound/se_warning_e2.wav"};
const char* const TileSheets[] = {
    "img/player.bmp,4,4,1,50,60", "img/enemy1.bmp,2,2,1,50,50", "img/enemy2.bmp,2,2,1,200,150",
    "img/item_cookie.bmp,4,4,1,30,30", "img/numbers1.bmp,10,10,1,23,30",
    "img/numbers2.bmp,20,10,2,30,38", "img/numbers3.bmp,3,3,1,60,38",
    "img/keyimgs.bmp,6,6,1,30,30", "img/hud_life.bmp,2,2,1,32,32", "img/hud_bomb.bmp,2,2,1,32,36",
    "img/mapchip.bmp,10,10,1,40,40", "img/explosion.bmp,6,6,1,50,50",
    "img/txt_game.bmp,3,1,3,200,30", "img/txt_menubutton.bmp,8,2,4,210,30",
    "img/txt_menubutton_white.bmp,4,1,4,210,30", "img/txt_menuhelp.bmp,5,1,5,150,30",
    "img/txt_result.bmp,3,1,3,140,30", "img/txt_unit.bmp,2,2,1,50,38",
    "img/txt_pagetitle1.bmp,2,1,2,260,80", "img/txt_pagetitle2.bmp,2,1,2,370,60"};

// Calls from the start-up's first up to the first present, each as the
// prefix its log line starts with.
std::vector<std::string> StartupCalls(int windowed) {
    std::vector<std::string> calls = {
        "SetWindowIconResource(101)", "SetMainWindowTitle(TREAT FEVER)",
        "SetScreenMode(640,480,16,60)", "ChangeWindowMode(" + std::to_string(windowed) + ")",
        "StartLibrary()", "ShowMouseCursor(" + std::to_string(windowed) + ")",
        "SelectDrawTarget(-2)", "MakeColorValue(255,255,255)", "MakeColorValue(0,0,0)"};
    for (const char* path : ImagePaths) calls.push_back("LoadImageFile(" + std::string(path) + ")");
    for (const char* path : SoundPaths) calls.push_back("LoadSoundFile(" + std::string(path));
    for (const char* sheet : TileSheets) calls.push_back("LoadImageTiles(" + std::string(sheet));
    calls.push_back("ClearDrawTarget()");
    calls.push_back("SetBrightness(255,255,255)");
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 16; ++i)
            calls.push_back("DrawImageAt(" + std::to_string(40 * i) + "," + std::to_string(40 * j) + ",h");
    calls.push_back("SaveScreenToFile(0,0,640,480,tmp_bg.ptg,0");
    calls.push_back("LoadImageFileOf(tmp_bg.ptg)");
    calls.push_back("ClearDrawTarget()");
    calls.push_back("DrawRectangle(0,0,640,480,16777215,1)");
    calls.push_back("SaveScreenToFile(0,0,640,480,tmp_ws.ptg,0");
    calls.push_back("LoadImageFileOf(tmp_ws.ptg)");
    calls.push_back("ClearDrawTarget()");
    calls.push_back("PumpMessages()");
    calls.push_back("IsKeyDown(1)");
    calls.push_back("ClearDrawTarget()");
    calls.push_back("PresentFrame()");
    return calls;
}

void ExpectCallsStartWith(const std::vector<std::string>& log, size_t from,
                          const std::vector<std::string>& prefixes) {
    ASSERT_GE(log.size(), from + prefixes.size());
    for (size_t i = 0; i < prefixes.size(); ++i)
        ASSERT_EQ(log[from + i].rfind(prefixes[i], 0), 0u)
            << "call " << from + i << " is " << log[from + i] << ", expected " << prefixes[i];
}

int RunGame() { return GameMain(nullptr, nullptr, "", 0); }

struct ModeCase {
    const char* settings;  // nullptr: no settings file
    int windowed;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << (c.settings ? "settings file" : "no settings file") << ", windowed " << c.windowed;
}

class StartupOrder : public ::testing::TestWithParam<ModeCase> {};

// Runs until the window closes a few polls into the first scene.
TEST_P(StartupOrder, PlatformCallsInOrderThenExitPath) {
    const ModeCase& c = GetParam();
    ScratchRunFolder folder;
    if (c.settings) folder.Write("data/init.ini", c.settings);
    headless::Enable();
    headless::LogCalls(true);
    bool tempsWhileRunning = false, scoresAfterCheck = false, scoresBeforeCheck = true;
    headless::SetPollHook([&](int poll, int64_t) {
        if (poll == 0) scoresBeforeCheck = folder.Exists("data/score.psf");
        if (poll == 1) {
            scoresAfterCheck = folder.Exists("data/score.psf");
            tempsWhileRunning = folder.Exists("tmp_bg.ptg") && folder.Exists("tmp_ws.ptg");
        }
        if (poll == 3) headless::CloseWindow();
    });
    EXPECT_EQ(RunGame(), 0);

    const std::vector<std::string>& log = headless::CallLog();
    const std::vector<std::string> startup = StartupCalls(c.windowed);
    ExpectCallsStartWith(log, 0, startup);
    ExpectCallsStartWith(log, log.size() - 2, {"StopMusicPlayback()", "EndLibrary()"});
    EXPECT_FALSE(scoresBeforeCheck);
    EXPECT_TRUE(scoresAfterCheck);
    EXPECT_TRUE(tempsWhileRunning);
    EXPECT_FALSE(folder.Exists("tmp_bg.ptg"));
    EXPECT_FALSE(folder.Exists("tmp_ws.ptg"));
    EXPECT_EQ(folder.Read("data/score.psf"), CreatedScores);
    EXPECT_EQ(folder.Read("data/init.ini"), c.settings ? std::string(c.settings) : CreatedSettings);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StartupOrder,
    ::testing::Values(ModeCase{nullptr, 1},
                      ModeCase{"[settings]\r\nfullscreen=1\r\ndebugparams=0\r\n", 0},
                      ModeCase{"[settings]\r\nfullscreen=0\r\ndebugparams=1\r\n", 1},
                      ModeCase{"[settings]\r\nfullscreen=2\r\ndebugparams=0\r\n", 1},
                      ModeCase{"[settings]\r\nfullscreen=-1\r\ndebugparams=0\r\n", 1}),
    [](const auto& param) {
        return std::string(param.index == 0 ? "NoFile" : "FullScreen") + std::to_string(param.index);
    });

// A quit seen at the end of the start-up: both pictures were made, the
// high-score file is never touched, and the exit path runs.
TEST(StartupQuit, QuitCheckSkipsTheHighScoreFile) {
    for (bool close : {true, false}) {
        ScratchRunFolder folder;
        headless::Enable();
        headless::LogCalls(true);
        if (close)
            headless::CloseWindow();
        else
            headless::SetKey(KEY_ESCAPE, true);
        EXPECT_EQ(RunGame(), 0);
        const std::vector<std::string>& log = headless::CallLog();
        std::vector<std::string> expected = StartupCalls(1);
        expected.resize(expected.size() - (close ? 3 : 2));  // no present
        expected.push_back("StopMusicPlayback()");
        expected.push_back("EndLibrary()");
        ExpectCallsStartWith(log, 0, expected);
        EXPECT_EQ(log.size(), expected.size());
        EXPECT_FALSE(folder.Exists("data/score.psf"));
        EXPECT_FALSE(folder.Exists("tmp_bg.ptg"));
        EXPECT_FALSE(folder.Exists("tmp_ws.ptg"));
        EXPECT_EQ(headless::PresentCount(), 0);
    }
}

TEST(StartupFailure, FailedStartEndsWithMinusOneAndWritesNothing) {
    ScratchRunFolder folder;
    const std::string settings = "[settings]\r\nfullscreen=0\r\ndebugparams=0\r\n";
    folder.Write("data/init.ini", settings);
    headless::Enable();
    headless::FailStart(true);
    headless::LogCalls(true);
    EXPECT_EQ(RunGame(), -1);
    const std::vector<std::string>& log = headless::CallLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "StartLibrary()");
    EXPECT_EQ(folder.Read("data/init.ini"), settings);
    EXPECT_FALSE(folder.Exists("data/score.psf"));
    EXPECT_FALSE(folder.Exists("tmp_bg.ptg"));
    EXPECT_FALSE(folder.Exists("tmp_ws.ptg"));
    headless::FailStart(false);
}

// What stands at descriptor fd: "closed", "null" (/dev/null) or its device
// and inode.
std::string Descriptor(int fd) {
    struct stat st{}, null{};
    if (fstat(fd, &st) != 0) return "closed";
    if (S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 && st.st_rdev == null.st_rdev) return "null";
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The /dev/null descriptors above 2.
std::string NullsAbove2() {
    std::string list;
    for (int fd = 3; fd < 256; ++fd)
        if (Descriptor(fd) == "null") list += std::to_string(fd) + " ";
    return list;
}

// Started with standard descriptors closed, as some launchers leave them:
// GameMain opens /dev/null on each before anything of its own, so that none
// of its files or connections takes their place (a library's complaint on
// "stderr" would go into it), leaves the open ones as they were and keeps no
// other /dev/null open. Each row in a child of its own, which closes them.
TEST(StartupDescriptors, ClosedOnesAreOpenedOnDevNullFirst) {
    const std::vector<int> rows[] = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}, {}};
    for (const std::vector<int>& closed : rows) {
        std::string name = "closed:";
        for (int fd : closed) name += " " + std::to_string(fd);
        SCOPED_TRACE(name);
        ScratchRunFolder folder;
        const ChildOutcome out = RunInChild(
            [&closed] {
                std::string want[3];
                for (int fd = 0; fd < 3; ++fd) want[fd] = Descriptor(fd);
                const std::string nulls = NullsAbove2();
                for (int fd : closed) {
                    close(fd);
                    want[fd] = "null";
                }
                std::string seen;
                auto look = [&](const char* when) {
                    for (int fd = 0; fd < 3; ++fd)
                        if (Descriptor(fd) != want[fd])
                            seen += std::string(when) + ": " + std::to_string(fd) + " is " + Descriptor(fd) + "; ";
                    if (NullsAbove2() != nulls) seen += std::string(when) + ": /dev/null also at " + NullsAbove2();
                };
                headless::Enable();
                headless::SetPollHook([&look](int poll, int64_t) {
                    if (poll != 1) return;   // past the high-score file
                    look("running");
                    headless::CloseWindow();
                });
                if (RunGame() != 0) seen += "GameMain did not return 0; ";
                look("after");
                return seen;
            },
            false, 20);
        ASSERT_TRUE(out.finished) << out.failure;
        EXPECT_EQ(out.output, "");
        EXPECT_EQ(folder.Read("data/score.psf"), CreatedScores);
    }
}

// A first start under a file size limit too small for the settings file: the
// write that creates it fails like any other, before the platform starts,
// instead of SIGXFSZ ending the game; it plays on with the defaults.
TEST(StartupFileSizeLimit, FirstStartBelowTheLimitPlaysOn) {
    ScratchRunFolder folder;
    const ChildOutcome out = RunInChild(
        [] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit small = {8, 8};
            setrlimit(RLIMIT_FSIZE, &small);
            headless::Enable();
            headless::SetPollHook([](int poll, int64_t) {
                if (poll == 1) headless::CloseWindow();
            });
            return std::to_string(RunGame());
        },
        false, 20);
    ASSERT_TRUE(out.finished) << out.failure;
    EXPECT_EQ(out.output, "0");
    EXPECT_FALSE(folder.Exists("data/init.ini"));
}

// Small files of our own, so that these checks do not hang on the generated
// assets: a 24-bit BMP of solid tiles and a short WAV.
void WriteBmp(const std::string& path, int width, int height, uint32_t (*colour)(int x, int y)) {
    const int row = (width * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + static_cast<uint32_t>(row * height);
    std::string b(size, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            const size_t at = 54 + static_cast<size_t>((height - 1 - y) * row + x * 3);
            b[at] = static_cast<char>(c & 0xFF);
            b[at + 1] = static_cast<char>((c >> 8) & 0xFF);
            b[at + 2] = static_cast<char>((c >> 16) & 0xFF);
        }
    std::ofstream(path, std::ios::binary) << b;
}

// MapTiles tile k is a solid colour of its own.
uint32_t MapTileColour(int x, int) { return 0x102030u + 0x150B07u * static_cast<uint32_t>(x / 40); }
uint32_t Grey(int, int) { return 0x808080; }

// Pictures and sounds missing: the start-up and the files are as usual,
// only those handles are invalid.
TEST(StartupAssets, MissingFilesOnlyLoseTheirHandles) {
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    fs::create_directory("img");
    fs::create_directory("sound");
    WriteBmp("img/item_heart.bmp", 30, 30, Grey);
    WriteBmp("img/enemy1.bmp", 100, 50, Grey);
    std::ofstream("sound/se_bomb.wav", std::ios::binary) << SquareWav(8);
    // Missing: every other file, among them img/title.bmp, img/enemy2.bmp
    // and sound/se_damage.wav.
    headless::Enable();
    headless::SetPollHook([](int poll, int64_t) {
        if (poll == 2) headless::CloseWindow();
    });
    EXPECT_EQ(RunGame(), 0);
    EXPECT_EQ(AssetCatalogue.TitleImage, -1);
    EXPECT_EQ(AssetCatalogue.Enemy2Tiles[0], -1);
    EXPECT_EQ(AssetCatalogue.Enemy2Tiles[1], -1);
    EXPECT_EQ(AssetCatalogue.SoundEffects[SE_DAMAGE], -1);
    EXPECT_NE(AssetCatalogue.HeartImage, -1);
    EXPECT_NE(AssetCatalogue.Enemy1Tiles[1], -1);
    EXPECT_NE(AssetCatalogue.SoundEffects[SE_BOMB], -1);
    EXPECT_NE(AssetCatalogue.BackgroundImage, -1);
    EXPECT_EQ(folder.Read("data/score.psf"), CreatedScores);
    EXPECT_EQ(folder.Read("data/init.ini"), CreatedSettings);
    EXPECT_FALSE(folder.Exists("tmp_bg.ptg"));
}

// Where the start-up cannot write a temporary picture (a run folder that
// takes no new file, a folder at the name), whatever stands at the name is
// not loaded in its place: that picture counts as missing. The exit path
// removes only what the start-up wrote. Run as an unprivileged user who owns
// the folder, so that its permissions hold.
TEST(StartupScratch, PicturesThatCannotBeWrittenCountAsMissing) {
    struct Case {
        const char* name;
        bool readOnlyFolder;
        bool backgroundMade, whiteMade;  // tmp_ws.ptg is an empty folder in both rows
    } cases[] = {{"ReadOnlyRunFolder", true, false, false}, {"FolderAtOneName", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
        fs::create_directory("img");
        WriteBmp("img/mapchip.bmp", 400, 40, MapTileColour);
        WriteBmp("tmp_bg.ptg", 640, 480, Grey);  // a stale or foreign picture
        const std::string foreign = folder.Read("tmp_bg.ptg");
        fs::create_directory("tmp_ws.ptg");
        ASSERT_TRUE(GiveToUnprivileged(folder.path));
        if (c.readOnlyFolder) fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
        const ChildOutcome out = RunInChild(
            [] {
                headless::Enable();
                headless::SetKey(KEY_ESCAPE, true);
                RunGame();
                return std::to_string(AssetCatalogue.BackgroundImage != -1) + " " +
                       std::to_string(AssetCatalogue.WhiteScreenImage != -1);
            },
            true);
        fs::permissions(folder.path, fs::perms::owner_all);
        ASSERT_TRUE(out.finished) << out.failure;
        EXPECT_EQ(out.output, std::to_string(c.backgroundMade) + " " + std::to_string(c.whiteMade));
        EXPECT_EQ(folder.Exists("tmp_bg.ptg"), !c.backgroundMade);
        if (!c.backgroundMade) {
            EXPECT_EQ(folder.Read("tmp_bg.ptg"), foreign);
        }
        EXPECT_TRUE(fs::is_directory("tmp_ws.ptg"));
    }
}

// A name taken by another file between the save and the load (a symlink to
// someone else's picture renamed over it, or such a picture itself) counts
// as missing: only the file the save wrote is ever loaded back. The other
// picture loads as usual, and the end removes only what the start-up wrote.
TEST(StartupScratch, APictureSwappedBeforeItsLoadCountsAsMissing) {
    struct Case {
        const char* name;
        const char* swapped;  // nullptr: nothing swapped
        bool symlink;         // a symlink to the foreign picture, else a copy of it
    } cases[] = {{"NothingSwapped", nullptr, false},
                 {"SymlinkOverTheBackground", "tmp_bg.ptg", true},
                 {"FileOverTheBackground", "tmp_bg.ptg", false},
                 {"SymlinkOverTheWhiteScreen", "tmp_ws.ptg", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
        fs::create_directory("img");
        WriteBmp("img/mapchip.bmp", 400, 40, MapTileColour);
        fs::create_directory("outside");
        WriteBmp("outside/foreign.bmp", 640, 480, Grey);
        const std::string foreign = folder.Read("outside/foreign.bmp");
        headless::Enable();
        headless::LogCalls(true);
        headless::SetCallHook([&c, &folder](const std::string& call) {
            if (!c.swapped || call != "LoadImageFileOf(" + std::string(c.swapped) + ")") return;
            if (c.symlink)
                fs::create_symlink(folder.path + "/outside/foreign.bmp", "swap");
            else
                fs::copy_file("outside/foreign.bmp", "swap");
            fs::rename("swap", c.swapped);
        });
        ASSERT_EQ(StartLibrary(), 0);
        SelectDrawTarget(-2);
        LoadAssetCatalogue();
        ComposeBackgroundPictures();
        headless::SetCallHook(nullptr);

        const bool backgroundSwapped = c.swapped && std::string(c.swapped) == "tmp_bg.ptg";
        const bool whiteSwapped = c.swapped && std::string(c.swapped) == "tmp_ws.ptg";
        EXPECT_EQ(AssetCatalogue.BackgroundImage == -1, backgroundSwapped);
        EXPECT_EQ(AssetCatalogue.WhiteScreenImage == -1, whiteSwapped);
        if (!backgroundSwapped) {
            EXPECT_EQ(headless::ImagePixel(AssetCatalogue.BackgroundImage, 0, 0) & 0xFFFFFF, MapTileColour(80, 0));
        }
        if (!whiteSwapped) {
            EXPECT_EQ(headless::ImagePixel(AssetCatalogue.WhiteScreenImage, 320, 240) & 0xFFFFFF, 0xFFFFFFu);
        }
        RemoveTemporaryPictures();
        EndLibrary();
        for (const char* name : {"tmp_bg.ptg", "tmp_ws.ptg"}) {
            const bool swapped = c.swapped && std::string(c.swapped) == name;
            EXPECT_EQ(fs::exists(fs::symlink_status(name)), swapped) << name;
            if (swapped) {
                EXPECT_EQ(fs::is_symlink(name), c.symlink) << name;
                EXPECT_EQ(folder.Read(name), foreign) << name;
            }
        }
        EXPECT_EQ(folder.Read("outside/foreign.bmp"), foreign);
    }
}

// The start-up's composition over a map sheet of ten solid tiles.
class ComposedPictures : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory("img");
        WriteBmp("img/mapchip.bmp", 400, 40, MapTileColour);
        headless::Enable();
        ASSERT_EQ(StartLibrary(), 0);
        SelectDrawTarget(-2);
        LoadAssetCatalogue();
        ComposeBackgroundPictures();
    }
    // The records go with the folder: none is left for the next test, nor
    // for the removal at the process's exit.
    void TearDown() override {
        RemoveTemporaryPictures();
        EndLibrary();
    }
    ScratchRunFolder folder{ScratchRunFolder::WithoutAssets};
};

// Whether every pixel of the 40x40 square at (x, y) has tile t's colour.
bool SquareShowsTile(int x, int y, int tile) {
    for (int dy = 0; dy < 40; ++dy)
        for (int dx = 0; dx < 40; ++dx)
            if ((headless::ImagePixel(AssetCatalogue.BackgroundImage, x + dx, y + dy) & 0xFFFFFF) !=
                MapTileColour(40 * tile, 0))
                return false;
    return true;
}

TEST_F(ComposedPictures, BackgroundHasTheMapTiles) {
    int w = 0, h = 0;
    ASSERT_TRUE(headless::ImageInfo(AssetCatalogue.BackgroundImage, &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    struct Case {
        int x, y, tile;
    } named[] = {{0, 0, 2}, {600, 440, 5}, {40, 40, 1}, {80, 40, 0}, {40, 80, 0}, {600, 0, 3},
                 {0, 440, 4}, {320, 0, 6}, {320, 440, 7}, {600, 200, 9}};
    for (const Case& c : named) EXPECT_TRUE(SquareShowsTile(c.x, c.y, c.tile)) << c.x << "," << c.y;
    for (int j = 1; j <= 10; ++j) EXPECT_TRUE(SquareShowsTile(0, 40 * j, 8)) << "row " << j;
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(SquareShowsTile(40 * i, 40 * j, BackgroundMap[j][i])) << i << "," << j;
}

TEST_F(ComposedPictures, WhiteScreenIsWhiteEverywhere) {
    int w = 0, h = 0;
    ASSERT_TRUE(headless::ImageInfo(AssetCatalogue.WhiteScreenImage, &w, &h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    int white = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            white += (headless::ImagePixel(AssetCatalogue.WhiteScreenImage, x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_EQ(white, 640 * 480);
    // The back buffer is black again afterwards.
    EXPECT_EQ(headless::BackBuffer()[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(headless::BackBuffer()[640 * 480 - 1] & 0xFFFFFF, 0u);
}

}  // namespace
