#include "tests/support/autopilot.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/headless.h"
#include "platform/input.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "shell/game.h"
#include "tests/support/run_folder.h"

namespace {

// Where the game is, told by its music: the menu loop plays the menu tune,
// a round the game tune (from the ready blink on), the results their tune.
enum class Phase { Other, Menu, Play, GameOver, Results };

struct Pilot {
    GamePlan plan;
    GameOutcome* out = nullptr;
    size_t soundSeen = 0;
    Phase phase = Phase::Other;
    int menuVisits = 0;
    int phasePolls = 0;   // polls since the phase began
    bool roundEndHashed = false;

    // The first picture presented with no life left is the round's last
    // play frame (the game over draws only after it).
    void OnPresent() {
        if (phase != Phase::Play || roundEndHashed || Round.Life >= 1) return;
        out->RoundEndHashes.push_back(headless::HashPixels(headless::LastPresented().data()));
        roundEndHashed = true;
    }

    void FollowSounds() {
        const auto& log = headless::SoundLog();
        for (; soundSeen < log.size(); ++soundSeen) {
            const headless::SoundEvent& e = log[soundSeen];
            if (e.kind == headless::SoundEvent::Effect) {
                if (e.handle == AssetCatalogue.SoundEffects[SE_BOMB] && phase == Phase::Play)
                    out->FiredBomb = true;
                continue;
            }
            Phase next = Phase::Other;
            if (e.kind == headless::SoundEvent::Music) {
                if (e.path == "sound/bgm_menu.mp3") next = Phase::Menu;
                if (e.path == "sound/bgm_game.mp3") next = Phase::Play;
                if (e.path == "sound/bgm_gameover.mp3") next = Phase::GameOver;
                if (e.path == "sound/bgm_result.mp3") next = Phase::Results;
            }
            if (next == Phase::Menu) ++menuVisits;
            if (next == Phase::Play) roundEndHashed = false;
            phase = next;
            phasePolls = 0;
        }
    }

    void OnPoll() {
        FollowSounds();
        headless::ReleaseAllKeys();
        headless::SetPadBits(0);
        switch (phase) {
            case Phase::Menu:
                // Start a round while rounds are left, else go down to the
                // exit item (one move per 16 passes) and choose it.
                if (menuVisits > plan.Rounds && phasePolls < 60)
                    headless::SetKey(KEY_DOWN, true);
                else
                    headless::SetKey(KEY_Z, true);
                break;
            case Phase::Results:
                headless::SetKey(KEY_Z, true);
                break;
            case Phase::Play:
                Observe();
                if (!plan.Steer) break;
                if (plan.FoldWhenSeen && out->SawTreatFever && out->FiredBomb && out->SawWave)
                    Fold();
                else
                    SteerRound();
                break;
            default:
                break;
        }
        ++phasePolls;
    }

    void Observe() {
        if (Cookie.EnableTreatFever == 1) out->SawTreatFever = true;
        if (Enemy2.WaveOn == 1) out->SawWave = true;
    }

    // Straight at the nearest kind-1 enemy.
    void Fold() {
        const int px = Player.X + 25, py = Player.Y + 30;
        int tx = px, ty = py;
        long best = -1;
        for (int k = 0; k < kEnemy1Slots; ++k) {
            if (Enemy1.Active[k] != 1) continue;
            const int x = Enemy1.X[k] + 25, y = Enemy1.Y[k] + 25;
            const long d = long(x - px) * (x - px) + long(y - py) * (y - py);
            if (best < 0 || d < best) best = d, tx = x, ty = y;
        }
        if (tx > px + 2) headless::SetKey(KEY_RIGHT, true);
        if (tx < px - 2) headless::SetKey(KEY_LEFT, true);
        if (ty > py + 2) headless::SetKey(KEY_DOWN, true);
        if (ty < py - 2) headless::SetKey(KEY_UP, true);
    }

    // Toward the most wanted thing on the field that no enemy guards, away
    // from every enemy near the player; dash when the way is clear; fire the
    // bomb when crowded.
    void SteerRound() {
        const double px = Player.X + 25, py = Player.Y + 30;
        struct Threat { double x, y, radius; };
        Threat threats[kEnemy1Slots + kEnemy2Slots];
        int threatCount = 0;
        for (int k = 0; k < kEnemy1Slots; ++k)
            if (Enemy1.Active[k] == 1) threats[threatCount++] = {Enemy1.X[k] + 25.0, Enemy1.Y[k] + 25.0, 70};
        for (int k = 0; k < kEnemy2Slots; ++k)
            if (Enemy2.Active[k] == 1) threats[threatCount++] = {Enemy2.X[k] + 100.0, Enemy2.Y[k] + 75.0, 150};
        auto guarded = [&](double x, double y) {
            for (int i = 0; i < threatCount; ++i)
                if (std::hypot(threats[i].x - x, threats[i].y - y) < threats[i].radius * 0.8) return true;
            return false;
        };

        double tx = 320, ty = 240, best = -1;
        auto consider = [&](double x, double y, double weight) {
            if (x < 20 || x > 620 || y < 60 || y > 460 || guarded(x, y)) return;
            const double score = std::hypot(x - px, y - py) / weight;
            if (best < 0 || score < best) best = score, tx = x, ty = y;
        };
        for (int k = 0; k < kCookieSlots; ++k) {
            if (Cookie.Active[k] == 0 || Cookie.Kind[k] == BurntCookie) continue;
            consider(Cookie.X[k] + 15, Cookie.Y[k] + 15, Cookie.Kind[k] == Cookie.LuckyCookie ? 2.5 : 1);
        }
        if (Heart.Existence == 1 && Round.Life < 5) consider(Heart.X + 15, Heart.Y + 15, 4);
        if (Bomb.Existence == 1) consider(Bomb.X + 16, Bomb.Y + 16, 5);

        // The pull of the target has length 1; each threat close by pushes
        // harder the closer it is.
        const double toTarget = std::hypot(tx - px, ty - py);
        double fx = toTarget > 1 ? (tx - px) / toTarget : 0, fy = toTarget > 1 ? (ty - py) / toTarget : 0;
        int near = 0;
        for (int i = 0; i < threatCount; ++i) {
            const double dx = px - threats[i].x, dy = py - threats[i].y, d = std::hypot(dx, dy);
            if (d >= threats[i].radius) continue;
            ++near;
            const double strength = 4 * (threats[i].radius - d) / threats[i].radius;
            fx += d > 0.5 ? dx / d * strength : strength;
            fy += d > 0.5 ? dy / d * strength : 0;
        }
        const double dead = 0.3;
        if (fx > dead) headless::SetKey(KEY_RIGHT, true);
        if (fx < -dead) headless::SetKey(KEY_LEFT, true);
        if (fy > dead) headless::SetKey(KEY_DOWN, true);
        if (fy < -dead) headless::SetKey(KEY_UP, true);
        if (near == 0 && toTarget > 40) headless::SetKey(KEY_Z, true);
        if (Bomb.Stock == 1 && near >= 3) headless::SetKey(KEY_X, true);
    }
};

}  // namespace

GameOutcome RunWholeGame(const GamePlan& plan) {
    GameOutcome out;
    // The round records as a fresh process has them: a round does not reset
    // everything (a wave left on, for one), and runs share this process.
    Player = {};
    Enemy1 = {};
    Enemy2 = {};
    Cookie = {};
    Heart = {};
    Bomb = {};
    Round = {};
    auto folder = std::make_unique<ScratchRunFolder>();
    headless::Enable();
    headless::Seed(plan.Seed);
    Pilot pilot;
    pilot.plan = plan;
    pilot.out = &out;
    headless::SetPollHook([&pilot](int poll, int64_t) {
        pilot.OnPoll();
        // A run that never ends is a fault of the game: stop it.
        if (poll > 3000000) headless::CloseWindow();
    });
    size_t next = 0;
    headless::SetPresentHook([&](int present) {
        pilot.OnPresent();
        if (next < plan.HashPresents.size() && plan.HashPresents[next] == present) {
            out.Hashes.push_back(headless::HashPixels(headless::LastPresented().data()));
            ++next;
        }
    });
    out.ExitCode = GameMain(nullptr, nullptr, "", 1);
    headless::SetPollHook(nullptr);
    headless::SetPresentHook(nullptr);
    out.Score = Round.Score;
    out.Seconds = Round.Seconds;
    out.ScoreFile = folder->Read("data/score.psf");
    out.SoundEvents = headless::SoundLog().size();
    out.Presents = headless::PresentCount();
    return out;
}

std::string Describe(const GameOutcome& o) {
    std::string s = "exit " + std::to_string(o.ExitCode) + ", score " + std::to_string(o.Score) +
                    ", seconds " + std::to_string(o.Seconds) + ", sound events " +
                    std::to_string(o.SoundEvents) + ", presents " + std::to_string(o.Presents) +
                    ", fever " + std::to_string(o.SawTreatFever) + ", bomb " + std::to_string(o.FiredBomb) +
                    ", wave " + std::to_string(o.SawWave);
    auto hashes = [&s](const char* name, const std::vector<uint64_t>& list) {
        s += std::string(", ") + name + " {";
        char hex[32];
        for (uint64_t h : list) {
            std::snprintf(hex, sizeof hex, "0x%016llxull, ", static_cast<unsigned long long>(h));
            s += hex;
        }
        s += "}";
    };
    hashes("hashes", o.Hashes);
    hashes("round ends", o.RoundEndHashes);
    s += ", score file \"";
    for (char c : o.ScoreFile) s += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return s + "\"";
}
