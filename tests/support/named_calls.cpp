/*
 * Maps image handles to catalogue field names through one table of pointers into AssetCatalogue,
 * built by the SINGLE and SHEET macros. NamedCalls rewrites each logged call by replacing handle
 * arguments with those names. FillMissingImages draws solid pictures for handles still at -1. Img
 * builds expected steps in the same text form. The table points at the fields themselves, so every
 * lookup sees the handles the catalogue holds at that moment.
 */
#include "tests/support/named_calls.h"

#include <cctype>
#include <cstdint>

#include "platform/headless.h"
#include "platform/video.h"
#include "shell/catalogue.h"

namespace {

struct Entry {
    const char* name;
    // Points into AssetCatalogue itself, so handles filled in later are seen by lookups.
    const int32_t* handles;
    int count;  // 0: a single image, named without an index
};

// #f turns the field name into the lookup string; SHEET's count is the array's element count, e.g.
// a 40-byte array of int32_t gives 10 tiles.
#define SINGLE(f) {#f, &AssetCatalogue.f, 0}
#define SHEET(f) {#f, AssetCatalogue.f, int(sizeof AssetCatalogue.f / sizeof(int32_t))}

const Entry kEntries[] = {
    SINGLE(BackgroundImage), SINGLE(WhiteScreenImage), SINGLE(CaptureImage),
    SINGLE(HeartImage), SINGLE(BombItemImage), SINGLE(TitleImage),
    SINGLE(ErrorWindowImage), SINGLE(ResetWindowImage), SINGLE(HudScoreImage),
    SINGLE(HudTimeImage), SINGLE(HudBackImage), SINGLE(LuckyFrameImage),
    SINGLE(HowToPlay1Image), SINGLE(HowToPlay2Image), SINGLE(LogoImage),
    SINGLE(MenuBackImage), SINGLE(MenuCharImage), SINGLE(MenuCharBgImage),
    SINGLE(CopyrightImage), SINGLE(VersionImage),
    SHEET(PlayerTiles), SHEET(Enemy1Tiles), SHEET(Enemy2Tiles), SHEET(CookieTiles),
    SHEET(HudDigitTiles), SHEET(BigDigitTiles), SHEET(RankLabelTiles),
    SHEET(KeyGlyphTiles), SHEET(LifeSlotTiles), SHEET(BombIconTiles), SHEET(MapTiles),
    SHEET(ExplosionTiles), SHEET(GameTextTiles), SHEET(MenuButtonTiles),
    SHEET(MenuButtonBackings), SHEET(MenuHelpTiles), SHEET(ResultLabelTiles),
    SHEET(UnitTiles), SHEET(PageTitle1Tiles), SHEET(PageTitle2Tiles),
};

}  // namespace

void FillMissingImages() {
    struct Size { const char* name; int w, h; };
    const Size sizes[] = {{"PlayerTiles", 50, 60}, {"Enemy1Tiles", 50, 50},
                          {"Enemy2Tiles", 200, 150}, {"CookieTiles", 30, 30},
                          {"ExplosionTiles", 50, 50}, {"HeartImage", 30, 30},
                          {"BombItemImage", 32, 32}};
    // Each picture gets the next colour by adding a fixed step masked to 24 bits; e.g. the first
    // one is 0x203040 + 0x0b1713 = 0x2b4753.
    int colour = 0x203040;
    for (const Entry& e : kEntries) {
        int w = 16, h = 16;
        // Only the pictures listed in sizes get their own size; all others are 16x16.
        for (const Size& s : sizes)
            if (std::string(s.name) == e.name) w = s.w, h = s.h;
        // The table holds const pointers, but they point into the writable catalogue.
        int32_t* handles = const_cast<int32_t*>(e.handles);
        // A single entry has count 0 but still one handle.
        for (int i = 0; i < (e.count ? e.count : 1); ++i) {
            if (handles[i] != -1) continue;
            colour += 0x0b1713;
            colour &= 0xffffff;
            ClearDrawTarget();
            DrawRectangle(0, 0, w, h, colour | 0x010101, 1);
            // The rectangle drawn on the target is copied into a new blank image of the same size.
            handles[i] = CreateBlankImage(w, h, 0);
            GetDrawScreenGraph(0, 0, w, h, handles[i], 0);
        }
    }
    ClearDrawTarget();
}

std::string Tile(const std::string& sheet, int index) {
    return sheet + "[" + std::to_string(index) + "]";
}

std::string CatalogueName(int handle) {
    for (const Entry& e : kEntries) {
        // Within each entry the single case is checked before tiles, and the first match in table
        // order wins, so -1 maps to the first field still unloaded.
        if (e.count == 0 && *e.handles == handle) return e.name;
        for (int i = 0; i < e.count; ++i)
            if (e.handles[i] == handle) return Tile(e.name, i);
    }
    // Unknown handles keep the log's own form, e.g. 42 gives "h42", so unmatched steps still
    // compare.
    return "h" + std::to_string(handle);
}

std::vector<std::string> NamedCalls() {
    std::vector<std::string> out;
    for (const std::string& call : headless::CallLog()) {
        std::string named;
        for (size_t i = 0; i < call.size();) {
            // A handle is "h<digits>" or "h-<digits>" right after '(' or ','.
            bool atArg = i > 0 && (call[i - 1] == '(' || call[i - 1] == ',');
            size_t j = i + 1;
            if (atArg && call[i] == 'h') {
                // One optional minus sign is allowed; e.g. "h-1" parses as -1.
                if (j < call.size() && call[j] == '-') ++j;
                size_t digits = j;
                while (j < call.size() && std::isdigit(static_cast<unsigned char>(call[j]))) ++j;
                // An 'h' with no digits after it falls through and is copied as it is.
                if (j > digits) {
                    // The substring starts after the 'h' and includes the sign, e.g. "h-1" gives
                    // stoi("-1").
                    named += CatalogueName(std::stoi(call.substr(i + 1, j - i - 1)));
                    i = j;
                    continue;
                }
            }
            named += call[i++];
        }
        out.push_back(named);
    }
    return out;
}

std::string Img(int x, int y, const std::string& name, int colourKey) {
    return "DrawImageAt(" + std::to_string(x) + "," + std::to_string(y) + "," + name + "," +
           std::to_string(colourKey) + ")";
}
