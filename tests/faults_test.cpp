// The whole game under faults: no sound device, each asset file missing in
// turn, a data folder that takes no writes or is not there, a high-score
// file that is a FIFO or cannot be read, and settings or
// high-score files of random bytes. Every run goes through two rounds to
// their results and back to the menu, then quits; it must end through the
// exit path with nothing lost and, where the table cannot be saved, with the
// error window answered.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"
#include "platform/input.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "shell/game.h"
#include "shell/highscores.h"
#include "shell/settings.h"
#include "tests/support/child_run.h"
#include "tests/support/run_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string CreatedSettings = "[settings]\r\nfullscreen=0\r\ndebugparams=0\r\n";
const std::string Table504030 = "[score]\r\n1st=50\r\n2nd=40\r\n3rd=30";
// Two rounds that score 45 each over an empty table.
const std::string Table45450 = "[score]\r\n1st=45\r\n2nd=45\r\n3rd=0";
const std::string Table4500 = "[score]\r\n1st=45\r\n2nd=0\r\n3rd=0";

const char* const AssetFiles[] = {
    // pictures: single images, then tile sheets
    "img/item_heart.bmp", "img/item_bomb.bmp", "img/title.bmp", "img/window_error.bmp",
    "img/window_score_init.bmp", "img/hud_score.bmp", "img/hud_time.bmp", "img/hud_back.bmp",
    "img/hud_lucky_cookie_f.bmp", "img/howtoplay1.bmp", "img/howtoplay2.bmp", "img/pwlogo.bmp",
    "img/menu_back.bmp", "img/menu_char.bmp", "img/menu_char_bg.bmp", "img/txt_copyright.bmp",
    "img/txt_version.bmp", "img/player.bmp", "img/enemy1.bmp", "img/enemy2.bmp",
    "img/item_cookie.bmp", "img/numbers1.bmp", "img/numbers2.bmp", "img/numbers3.bmp",
    "img/keyimgs.bmp", "img/hud_life.bmp", "img/hud_bomb.bmp", "img/mapchip.bmp",
    "img/explosion.bmp", "img/txt_game.bmp", "img/txt_menubutton.bmp",
    "img/txt_menubutton_white.bmp", "img/txt_menuhelp.bmp", "img/txt_result.bmp",
    "img/txt_unit.bmp", "img/txt_pagetitle1.bmp", "img/txt_pagetitle2.bmp",
    // sound effects
    "sound/se_bomb.wav", "sound/se_change_lucky_cookie.wav", "sound/se_damage.wav",
    "sound/se_get_bomb.wav", "sound/se_get_cookie1.wav", "sound/se_get_cookie2.wav",
    "sound/se_get_cookie3.wav", "sound/se_get_heart.wav", "sound/se_get_koge.wav",
    "sound/se_pico1.wav", "sound/se_pico2.wav", "sound/se_pico3.wav", "sound/se_rankin.wav",
    "sound/se_warning_e2.wav",
    // music
    "sound/bgm_menu.mp3", "sound/bgm_game.mp3", "sound/bgm_gameover.mp3", "sound/bgm_result.mp3"};

// The run folder's assets, each file linked on its own so that a case can
// take one away.
void LinkAssets() {
    for (const char* sub : {"img", "sound"}) {
        fs::create_directory(sub);
        for (const auto& entry : fs::directory_iterator(fs::path(RunDir()) / sub))
            fs::create_symlink(entry.path(), fs::path(sub) / entry.path().filename());
    }
}

// Everything under data/ (or data itself when it is no folder): name, kind
// and bytes. Compared before and after a run.
std::map<std::string, std::string> DataSnapshot() {
    std::map<std::string, std::string> files;
    auto add = [&files](const fs::path& p) {
        std::string bytes = fs::is_directory(p) ? "<folder>" : "";
        if (fs::is_regular_file(p)) {
            std::ifstream in(p, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        files[p.string()] = bytes;
    };
    if (!fs::exists("data")) return files;
    add("data");
    if (fs::is_directory("data"))
        for (const auto& entry : fs::recursive_directory_iterator("data")) add(entry.path());
    return files;
}

std::string RandomBytes(unsigned seed) {
    std::mt19937 random(seed);
    const std::string likely = "0123456789-+= \t\r\n[]1st2nd3rdfullscreen";
    std::string bytes(1 + random() % 300, '\0');
    for (char& b : bytes)
        b = random() % 2 ? likely[random() % likely.size()] : static_cast<char>(random() % 256);
    return bytes;
}

std::string SavedLayout(const int32_t scores[3]) {
    return "[score]\r\n1st=" + std::to_string(scores[0]) + "\r\n2nd=" + std::to_string(scores[1]) +
           "\r\n3rd=" + std::to_string(scores[2]);
}

enum ScoreCheck {
    Saved45450,      // the file holds Table45450
    SavedWriteOnly,  // the file holds Table4500 and is still write-only
    Untouched,       // data/ is exactly as it was before the run
    SavedOrKept,     // the file is as it was, or the saved layout of the final table
};

struct FaultCase {
    std::string name;
    std::function<void()> prepare;  // runs inside the scratch folder
    bool noSoundDevice;
    int errorWindows;               // saves that could not write
    ScoreCheck scores;
    bool needsPermissions;          // file permissions must hold: run as an unprivileged user
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

struct RunOutcome {
    int exitCode = 0;
    int rounds = 0;
    int errorWindows = 0;
    int polls = 0;
};

// GameMain headless: Z held throughout (logo skipped, start chosen, results
// left, error window answered); each round is given a score of 45 and no
// lives, so it ends at its first play frame; Esc once the third round starts.
RunOutcome RunTwoRounds(bool noSoundDevice) {
    RunOutcome out;
    // As at a program's start, whatever ran before in this process.
    HighScores = {};
    Settings = {};
    Round = {};
    headless::Enable();
    headless::Seed(5);
    headless::NoSoundDevice(noSoundDevice);
    headless::LogCalls(true);
    headless::SetKey(KEY_Z, true);
    headless::SetPollHook([&out](int poll, int64_t) {
        out.polls = poll + 1;
        if (Round.Life > 0) {  // a round was just reset
            ++out.rounds;
            Round.Life = 0;
            Round.Score = 45;
        }
        if (out.rounds >= 3 || poll > 200000) headless::SetKey(KEY_ESCAPE, true);
    });
    headless::SetPresentHook([&out](int) {
        const std::string errorWindow =
            "DrawImageAt(160,140,h" + std::to_string(AssetCatalogue.ErrorWindowImage) + ",1)";
        for (const std::string& call : headless::CallLog()) out.errorWindows += call == errorWindow;
        headless::ClearCallLog();
    });
    out.exitCode = GameMain(nullptr, nullptr, "", 0);
    headless::SetPollHook(nullptr);
    headless::SetPresentHook(nullptr);
    return out;
}

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, GameRunsThroughAndKeepsItsFiles) {
    const FaultCase& c = GetParam();
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    LinkAssets();
    c.prepare();
    if (HasFatalFailure()) return;
    const bool settingsBefore = fs::exists("data/init.ini");
    const auto before = DataSnapshot();

    RunOutcome out;
    if (c.needsPermissions) {
        // Permissions stop root from nothing: the game runs in a child as an
        // unprivileged user who owns the folder.
        ASSERT_TRUE(GiveToUnprivileged(folder.path));
        const ChildOutcome child = RunInChild(
            [&c] {
                const RunOutcome o = RunTwoRounds(c.noSoundDevice);
                return std::to_string(o.exitCode) + " " + std::to_string(o.rounds) + " " +
                       std::to_string(o.errorWindows) + " " + std::to_string(o.polls);
            },
            true, 300);
        ASSERT_TRUE(child.finished) << child.failure;
        std::istringstream(child.output) >> out.exitCode >> out.rounds >> out.errorWindows >> out.polls;
    } else {
        out = RunTwoRounds(c.noSoundDevice);
    }

    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.rounds, 3) << "after " << out.polls << " polls";
    EXPECT_EQ(out.errorWindows, c.errorWindows);
    EXPECT_FALSE(folder.Exists("tmp_bg.ptg"));
    EXPECT_FALSE(folder.Exists("tmp_ws.ptg"));
    if (c.noSoundDevice) {
        EXPECT_TRUE(headless::SoundLog().empty());
    }
    switch (c.scores) {
        case Saved45450:
            EXPECT_EQ(folder.Read("data/score.psf"), Table45450);
            break;
        case SavedWriteOnly:
            EXPECT_EQ(folder.Read("data/score.psf"), Table4500);
            EXPECT_EQ(fs::status("data/score.psf").permissions(), fs::perms::owner_write);
            break;
        case Untouched:
            EXPECT_EQ(DataSnapshot(), before);
            break;
        case SavedOrKept: {
            const std::string file = folder.Read("data/score.psf");
            if (file != before.at("data/score.psf")) {
                EXPECT_EQ(file, SavedLayout(HighScores.Score));
            }
            break;
        }
    }
    if (c.scores != Untouched) {
        EXPECT_EQ(folder.Read("data/init.ini"),
                  settingsBefore ? before.at("data/init.ini") : CreatedSettings);
        // Nothing beside the two files: no temporary file left over.
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator("data")) ++entries;
        EXPECT_EQ(entries, 2);
    }
}

std::vector<FaultCase> Cases() {
    auto nothing = [] {};
    std::vector<FaultCase> cases = {
        {"Baseline", nothing, false, 0, Saved45450, false},
        {"NoSoundDevice", nothing, true, 0, Saved45450, false},
        {"ReadOnlyData",
         [] {
             std::ofstream("data/score.psf", std::ios::binary) << Table504030;
             std::ofstream("data/init.ini", std::ios::binary) << CreatedSettings;
             fs::permissions("data/score.psf", fs::perms::owner_read);
             fs::permissions("data", fs::perms::owner_read | fs::perms::owner_exec);
         },
         false, 2, Untouched, true},
        // The table reads as empty, and each save meets a folder in its place.
        {"ScoreFileIsAFolder",
         [] {
             std::ofstream("data/init.ini", std::ios::binary) << CreatedSettings;
             fs::create_directory("data/score.psf");
         },
         false, 2, Untouched, false},
        {"DataIsAFile",
         [] {
             fs::remove("data");
             std::ofstream("data", std::ios::binary) << Table504030;
         },
         false, 2, Untouched, false},
        {"NoDataFolder", [] { fs::remove("data"); }, false, 2, Untouched, false},
        // Read as an empty table and never opened for writing: each save
        // meets a file that cannot be opened.
        {"ScoreFileIsAFifo",
         [] {
             std::ofstream("data/init.ini", std::ios::binary) << CreatedSettings;
             ASSERT_EQ(mkfifo("data/score.psf", 0644), 0);
         },
         false, 2, Untouched, false},
        // Written but not read: the start-up leaves it alone, and each ranked
        // round's save replaces it with a file as write-only as it was, so
        // the read-back after each round reads zeros again.
        {"ScoreFileWriteOnly",
         [] {
             std::ofstream("data/score.psf", std::ios::binary) << Table504030;
             fs::permissions("data/score.psf", fs::perms::owner_write);
         },
         false, 0, SavedWriteOnly, true},
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        const std::string bytes = RandomBytes(seed);
        cases.push_back({"RandomSettings" + std::to_string(seed),
                         [bytes] { std::ofstream("data/init.ini", std::ios::binary) << bytes; },
                         false, 0, Saved45450, false});
        cases.push_back({"RandomScores" + std::to_string(seed),
                         [bytes] { std::ofstream("data/score.psf", std::ios::binary) << bytes; },
                         false, 0, SavedOrKept, false});
    }
    for (const char* file : AssetFiles) {
        std::string name = std::string("Missing_") + file;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        cases.push_back({name,
                         [file] {
                             ASSERT_TRUE(fs::exists(fs::path(RunDir()) / file)) << file;
                             ASSERT_TRUE(fs::remove(file)) << file;
                         },
                         false, 0, Saved45450, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, Faults, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
