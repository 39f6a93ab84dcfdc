// Field and HUD drawing, used by the play frame, the bomb sequence (HUD only)
// and the dimmed game-over picture. These routines only draw: they never
// clear, present, or touch brightness or blend mode, so each caller's
// settings apply to every image.
#include "platform/video.h"
#include "playfield/field_layers.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "shell/settings.h"

namespace {

constexpr int kHudY = 7;
constexpr int kScoreX = 50;
constexpr int kTimeX = 210;
constexpr int kDigitStep = 23;
constexpr int kLifeX = 365;
constexpr int kLifeStep = 42;
constexpr int kLifeSlots = 5;

// Draws `count` HUD digits of value, most significant first, leading zeros
// shown; a longer value shows its last `count` digits.
void DrawHudDigits(int value, int x, int count) {
    int digits[4] = {0, 0, 0, 0};
    for (int i = count - 1; i >= 0; --i) {
        int d = value % 10;
        digits[i] = d < 0 ? -d : d;  // keeps a stray negative value on the sheet
        value /= 10;
    }
    for (int i = 0; i < count; ++i) {
        DrawImageAt(x, kHudY, AssetCatalogue.HudDigitTiles[digits[i]], 1);
        x += kDigitStep;
    }
}

// Eleven lines of round values for tuning, shown when DebugParams is 1.
void DrawDebugOverlay() {
    const int c = AssetCatalogue.Black;
    DrawFormattedText(5, 260, c, "TREAT FEVER Ver 1.0");
    DrawFormattedText(5, 280, c, "[Global] FullScr:%d, DebugParams:%d",
                      Settings.FullScreen, Settings.DebugParams);
    DrawFormattedText(5, 300, c,
                      "[Player] X:%d, Y:%d, Speed:%d, AnimPtn:%d, NoDamage:%d, Disp:%d",
                      Player.X, Player.Y, Player.Speed, Player.AnimPtn,
                      Player.NoDamage, Player.Disp);
    DrawFormattedText(5, 320, c, "[Score] %d", Round.Score);
    DrawFormattedText(5, 340, c, "[Time] %dsec", Round.Seconds);
    DrawFormattedText(5, 360, c, "[Life] %d", Round.Life);
    DrawFormattedText(5, 380, c, "[Enemy1] Speed:%d, Amount:%d",
                      Enemy1.Enemy1Speed, Enemy1.Enemy1Amount);
    DrawFormattedText(5, 400, c, "[Enemy2] Speed:%d", Enemy2.Enemy2Speed);
    DrawFormattedText(5, 420, c,
                      "[Cookie] Speed:%d, Amount:%d, LuckyCookie:%d, EnableTreatFever:%d",
                      Cookie.CookieSpeed, Cookie.CookieAmount, Cookie.LuckyCookie,
                      Cookie.EnableTreatFever);
    DrawFormattedText(5, 440, c, "[Bomb] Speed:%d, Existence:%d, Stock:%d",
                      Bomb.Speed, Bomb.Existence, Bomb.Stock);
    DrawFormattedText(5, 460, c, "[Heart] Speed:%d, Existence:%d", Heart.Speed,
                      Heart.Existence);
}

// Tile index from a record field; anything outside the sheet draws nothing
// instead of reading past the handle table.
int Tile(const int32_t* tiles, int count, int32_t index) {
    return index >= 0 && index < count ? tiles[index] : -1;
}

}  // namespace

void DrawEnemy2Layer() {
    for (int i = 0; i < Enemy2.Enemy2Count && i < kEnemy2Slots; ++i)
        DrawImageAt(Enemy2.X[i], Enemy2.Y[i],
                    Tile(AssetCatalogue.Enemy2Tiles, 2, Enemy2.Frame[i]), 1);
}

void DrawEnemy1Layer() {
    for (int i = 0; i < kEnemy1Slots; ++i)
        DrawImageAt(Enemy1.X[i], Enemy1.Y[i],
                    Tile(AssetCatalogue.Enemy1Tiles, 2, Enemy1.Frame[i]), 1);
}

void DrawCookieItemPlayerLayers() {
    const AssetCatalogueRecord& a = AssetCatalogue;
    for (int i = 0; i < kCookieSlots; ++i)
        DrawImageAt(Cookie.X[i], Cookie.Y[i], Tile(a.CookieTiles, 4, Cookie.Kind[i]), 1);
    DrawImageAt(Heart.X, Heart.Y, a.HeartImage, 1);
    DrawImageAt(Bomb.X, Bomb.Y, a.BombItemImage, 1);
    if (Player.Disp == 1)
        DrawImageAt(Player.X, Player.Y, Tile(a.PlayerTiles, 4, Player.AnimPtn), 1);
}

// Later layers cover earlier ones. Slots and items not in play rest off
// screen, so every one is drawn where it stands.
void DrawField() {
    DrawImageAt(0, 0, AssetCatalogue.BackgroundImage, 0);
    DrawEnemy2Layer();
    DrawEnemy1Layer();
    DrawCookieItemPlayerLayers();
}

void DrawScoreDigits(int value) { DrawHudDigits(value, kScoreX, 4); }

void DrawTimeDigits(int value) { DrawHudDigits(value, kTimeX, 3); }

void DrawLifeSlots(int lives) {
    int full[kLifeSlots];
    for (int i = 0; i < kLifeSlots; ++i) full[i] = lives >= 1 && lives <= 5 && i < lives;
    int x = kLifeX;
    for (int i = 0; i < kLifeSlots; ++i) {
        DrawImageAt(x, kHudY, AssetCatalogue.LifeSlotTiles[full[i] ? 1 : 0], 1);
        x += kLifeStep;
    }
}

void DrawHud() {
    const AssetCatalogueRecord& a = AssetCatalogue;
    if (Cookie.FeverBannerOn == 1) DrawImageAt(220, 220, a.GameTextTiles[1], 1);
    DrawImageAt(0, 0, a.HudBackImage, 1);
    DrawImageAt(10, 7, a.HudScoreImage, 1);
    DrawImageAt(170, 7, a.HudTimeImage, 1);
    DrawScoreDigits(Round.Score);
    DrawTimeDigits(Round.Seconds);
    DrawLifeSlots(Round.Life);
    DrawImageAt(590, 5, a.BombIconTiles[Bomb.Stock == 1 ? 1 : 0], 1);
    DrawImageAt(295, 3, a.LuckyFrameImage, 1);
    if (Cookie.EnableTreatFever == 0)
        DrawImageAt(305, 17, Tile(a.CookieTiles, 3, Cookie.LuckyCookie), 1);
    if (Settings.DebugParams == 1 && Round.DebugShown == 1) DrawDebugOverlay();
}
