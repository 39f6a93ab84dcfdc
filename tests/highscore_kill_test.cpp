// A save of the high-score table killed at any moment: a child process saves
// a new table over an old one and is sent SIGKILL after a delay that sweeps
// across the whole save. Afterwards the file holds exactly the old bytes or
// the new ones, reads back as that table, and at most the one temporary file
// a kill can leave lies beside it; the next save clears that up.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/highscores.h"
#include "tests/support/run_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

const int32_t OldTable[3] = {300, 200, 100};
const int32_t NewTable[3] = {4321, 300, 200};
const std::string OldBytes = "[score]\r\n1st=300\r\n2nd=200\r\n3rd=100";
const std::string NewBytes = "[score]\r\n1st=4321\r\n2nd=300\r\n3rd=200";

void SetTable(const int32_t table[3]) {
    for (int i = 0; i < 3; ++i) HighScores.Score[i] = table[i];
}

bool TableIs(const int32_t table[3]) {
    return HighScores.Score[0] == table[0] && HighScores.Score[1] == table[1] &&
           HighScores.Score[2] == table[2];
}

std::set<std::string> DataEntries() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("data"))
        names.insert(entry.path().filename().string());
    return names;
}

struct Child {
    pid_t pid;
    Clock::time_point started;  // when the child was about to save
};

// Forks a child that saves NewTable and exits; returns once the child is
// about to call SaveHighScores.
Child StartSaver() {
    int ready[2];
    if (pipe(ready) != 0) std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        SetTable(NewTable);
        const char go = 1;
        if (write(ready[1], &go, 1) != 1) _exit(2);
        _exit(SaveHighScores() == 0 ? 0 : 3);
    }
    close(ready[1]);
    char go = 0;
    const ssize_t got = read(ready[0], &go, 1);
    close(ready[0]);
    EXPECT_EQ(got, 1);
    return Child{pid, Clock::now()};
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

TEST(HighScoreKill, FileIsTheOldOrTheNewTableWheneverTheSaverDies) {
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);

    // How long an unhindered save takes, seen from here.
    Clock::duration longest{};
    for (int i = 0; i < 5; ++i) {
        folder.Write("data/score.psf", OldBytes);
        const Child child = StartSaver();
        const int status = Wait(child.pid);
        longest = std::max(longest, Clock::now() - child.started);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(folder.Read("data/score.psf"), NewBytes);
    }

    const int tries = 200;
    int killedOld = 0, killedNew = 0, finished = 0;
    const std::set<std::string> clean = {"score.psf"};
    // A kill can leave one temporary file: the file's name, a dot, six
    // letters or digits, ".tmp".
    const std::regex tempName(R"(score\.psf\.[A-Za-z0-9]{6}\.tmp)");
    auto afterKill = [&](const std::set<std::string>& entries) {
        if (entries.size() != 2 || !entries.count("score.psf")) return false;
        for (const std::string& name : entries)
            if (name != "score.psf" && !std::regex_match(name, tempName)) return false;
        return true;
    };
    for (int i = 0; i < tries; ++i) {
        folder.Write("data/score.psf", OldBytes);
        // Delays from 0 to 1.2 times the longest save.
        const Clock::duration delay = longest * 12 * i / (10 * tries);
        const Child child = StartSaver();
        while (Clock::now() - child.started < delay) {
        }
        kill(child.pid, SIGKILL);
        const int status = Wait(child.pid);

        const std::string bytes = folder.Read("data/score.psf");
        ASSERT_TRUE(bytes == OldBytes || bytes == NewBytes) << "try " << i << ": " << bytes;
        const int32_t neither[3] = {-1, -1, -1};
        SetTable(neither);
        LoadHighScores();
        ASSERT_TRUE(TableIs(bytes == OldBytes ? OldTable : NewTable)) << "try " << i;
        const std::set<std::string> entries = DataEntries();
        ASSERT_TRUE(entries == clean || afterKill(entries)) << "try " << i;

        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            ASSERT_EQ(bytes, NewBytes);
            ++finished;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            ++(bytes == OldBytes ? killedOld : killedNew);
        }
    }
    std::printf("%d kills: %d left the old table, %d the new one; %d saves finished first\n",
                tries, killedOld, killedNew, finished);
    // The sweep must have caught saves both before and after their rename.
    EXPECT_GT(killedOld, 0);
    EXPECT_GT(killedNew + finished, 0);

    // Whatever a kill left behind, the next save overwrites it and cleans up.
    SetTable(OldTable);
    EXPECT_EQ(SaveHighScores(), 0);
    EXPECT_EQ(folder.Read("data/score.psf"), OldBytes);
    EXPECT_EQ(DataEntries(), clean);
}

}  // namespace
