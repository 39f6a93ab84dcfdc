// The bomb sequence: the play frame's bomb trigger hands control here for 42
// frames of explosions over every kind-1 slot and two white flashes, then
// the kind-1 pool is parked and AfterBomb suspends it. Nothing else moves.
#include "platform/input.h"
#include "platform/system.h"
#include "platform/video.h"
#include "playfield/field_layers.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"

namespace {

constexpr int kFrames = 42;
constexpr int kFramesPerStage = 6;

// Stages in which the white screen is laid over the field.
constexpr bool kFlash[7] = {false, true, true, false, false, true, true};

void DrawBombFrame(int stage) {
    ClearDrawTarget();
    DrawImageAt(0, 0, AssetCatalogue.BackgroundImage, 0);
    DrawEnemy2Layer();
    if (stage == 0) DrawEnemy1Layer();
    if (stage <= 5) {
        for (int i = 0; i < kEnemy1Slots; ++i)
            DrawImageAt(Enemy1.X[i], Enemy1.Y[i], AssetCatalogue.ExplosionTiles[stage], 1);
    }
    DrawCookieItemPlayerLayers();
    if (kFlash[stage]) {
        SetBlendMode(1, 150);
        DrawImageAt(0, 0, AssetCatalogue.WhiteScreenImage, 0);
        SetBlendMode(0, 0);
    }
    DrawHud();
}

}  // namespace

int RunBombSequence() {
    Bomb.Stock = 0;
    Enemy1.BombAnimCount = 0;
    Enemy1.BombAnimStage = 0;
    for (;;) {
        if (PumpMessages() != 0 || IsKeyDown(KEY_ESCAPE) == 1) return -1;
        const int count = Enemy1.BombAnimCount;
        if (count > 0 && count < kFrames && count % kFramesPerStage == 0)
            Enemy1.BombAnimStage = count / kFramesPerStage;
        if (Enemy1.BombAnimCount == kFrames) break;
        DrawBombFrame(Enemy1.BombAnimStage);
        PresentFrame();
        Enemy1.BombAnimCount += 1;
        Sleep(17);
    }
    for (int i = 0; i < kEnemy1Slots; ++i) {
        Enemy1.Active[i] = 0;
        Enemy1.X[i] = -50;
        Enemy1.Y[i] = 0;
        Enemy1.VX[i] = 0;
        Enemy1.VY[i] = 0;
    }
    Bomb.AfterBomb = 1;
    Enemy1.BombAnimStage = 0;
    Enemy1.BombAnimCount = 0;
    return 0;
}
