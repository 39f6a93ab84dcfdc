// DrawFormattedText: printf formatting drawn in DejaVu Sans with SDL2_ttf,
// blended onto the back buffer under the brightness and blend mode. Fonts
// are opened once per size and face and kept until EndLibrary; rendered lines
// are kept too, since the debug overlay draws the same lines every frame.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/state.h"
#include "platform/video.h"

namespace plat {

struct FontSlot {
    int size = 0;
    bool bold = false;
    TTF_Font* font = nullptr;
};
static FontSlot Fonts[8];
static int FontSize = 16;
static int FontThickness = 1;
static bool TtfUp = false;

// The coverage of recently drawn lines, by font and text, in fixed storage
// (drawing allocates nothing once running); the least recently used entry
// makes room for a new line. Longer or larger lines are drawn uncached.
constexpr int kLineText = 160, kLineW = 640, kLineH = 40, kLines = 32;
struct RenderedLine {
    TTF_Font* font;
    char text[kLineText];
    int w, h;
    uint64_t lastUse;
    uint8_t coverage[kLineW * kLineH];   // row by row, kLineW apart
};
static RenderedLine Lines[kLines];
static uint64_t LineUses = 0;

static void ForgetLines() {
    for (RenderedLine& l : Lines) {
        l.font = nullptr;
        l.lastUse = 0;
    }
    LineUses = 0;
}

void ReleaseFonts() {
    ForgetLines();
    for (FontSlot& f : Fonts) {
        if (f.font) TTF_CloseFont(f.font);
        f = FontSlot{};
    }
    if (TtfUp) TTF_Quit();
    TtfUp = false;
    FontSize = 16;
    FontThickness = 1;
}

static TTF_Font* CurrentFont() {
    const bool bold = FontThickness > 1;
    for (FontSlot& f : Fonts)
        if (f.font && f.size == FontSize && f.bold == bold) return f.font;
    if (!TtfUp) {
        if (TTF_Init() != 0) return nullptr;
        TtfUp = true;
    }
    TTF_Font* font = TTF_OpenFont(bold ? TF_FONT_BOLD : TF_FONT_REGULAR, FontSize);
    if (!font) return nullptr;
    // Keep it in a free slot, or in place of the oldest one.
    FontSlot* slot = &Fonts[0];
    for (FontSlot& f : Fonts)
        if (!f.font) { slot = &f; break; }
    if (slot->font) {
        // A new font may get the old one's address: drop its lines first.
        for (RenderedLine& l : Lines)
            if (l.font == slot->font) l.font = nullptr, l.lastUse = 0;
        TTF_CloseFont(slot->font);
        std::memmove(&Fonts[0], &Fonts[1], sizeof(FontSlot) * 7);
        slot = &Fonts[7];
    }
    *slot = FontSlot{FontSize, bold, font};
    return font;
}

// Coverage (0..255) of the colour over the back buffer, (x, y) the top-left.
template <typename Coverage>
static void BlendCoverage(int x, int y, int w, int h, uint32_t colour, Coverage coverage) {
    const int64_t r0 = std::max<int64_t>(0, -int64_t{y}), r1 = std::min<int64_t>(h, ScreenH - int64_t{y});
    const int64_t c0 = std::max<int64_t>(0, -int64_t{x}), c1 = std::min<int64_t>(w, ScreenW - int64_t{x});
    // Solid pixels at full brightness without blending are the colour itself.
    const bool plain = !Draw.blend && Draw.r == 255 && Draw.g == 255 && Draw.b == 255;
    for (int64_t row = r0; row < r1; ++row) {
        uint32_t* d = &Back[(y + row) * ScreenW];
        for (int64_t col = c0; col < c1; ++col) {
            const int c = coverage(static_cast<int>(row), static_cast<int>(col));
            if (c == 0) continue;
            if (plain && c == 255)
                d[x + col] = colour;
            else
                PutPixel(&d[x + col], colour, c);
        }
    }
}

static RenderedLine* CachedLine(TTF_Font* font, const char* text) {
    for (RenderedLine& l : Lines)
        if (l.font == font && std::strcmp(l.text, text) == 0) {
            l.lastUse = ++LineUses;
            return &l;
        }
    return nullptr;
}

// One line of text with its top-left at (x, y).
static void DrawLine(TTF_Font* font, int x, int y, uint32_t colour, const char* text) {
    if (!*text) return;
    if (const RenderedLine* l = CachedLine(font, text)) {
        const int64_t r0 = std::max<int64_t>(0, -int64_t{y}), r1 = std::min<int64_t>(l->h, ScreenH - int64_t{y});
        const int64_t c0 = std::max<int64_t>(0, -int64_t{x}), c1 = std::min<int64_t>(l->w, ScreenW - int64_t{x});
        for (int64_t row = r0; row < r1 && c0 < c1; ++row)
            PutCoverageRow(&Back[(y + row) * ScreenW + x + c0], colour, &l->coverage[row * kLineW + c0],
                           static_cast<int>(c1 - c0));
        return;
    }
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
    if (!s) return;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return;
    SDL_LockSurface(argb);
    const auto* pixels = static_cast<const uint8_t*>(argb->pixels);
    const int pitch = argb->pitch;
    auto alpha = [pixels, pitch](int row, int col) {
        return static_cast<int>(reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(row) * pitch)[col] >> 24);
    };
    BlendCoverage(x, y, argb->w, argb->h, colour, alpha);
    if (argb->w <= kLineW && argb->h <= kLineH && std::strlen(text) < sizeof Lines[0].text) {
        RenderedLine* slot = &Lines[0];
        for (RenderedLine& l : Lines)
            if (l.lastUse < slot->lastUse) slot = &l;
        slot->font = font;
        std::strcpy(slot->text, text);
        slot->w = argb->w;
        slot->h = argb->h;
        slot->lastUse = ++LineUses;
        for (int row = 0; row < argb->h; ++row)
            for (int col = 0; col < argb->w; ++col)
                slot->coverage[row * kLineW + col] = static_cast<uint8_t>(alpha(row, col));
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
}

}  // namespace plat

using namespace plat;

int SetDefaultFontSize(int size) {
    if (Logging()) Log("SetDefaultFontSize(%d)", size);
    if (size <= 0 || size > 512) return -1;
    FontSize = size;
    return 0;
}

int SetDefaultFontThickness(int thickness) {
    if (Logging()) Log("SetDefaultFontThickness(%d)", thickness);
    FontThickness = thickness;
    return 0;
}

int DrawFormattedText(int x, int y, int colour, const char* format, ...) {
    if (!format) return -1;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (Logging()) Log("DrawFormattedText(%d,%d,%d,%s)", x, y, colour, text);
    TTF_Font* font = CurrentFont();
    if (!font) return -1;
    const uint32_t c = static_cast<uint32_t>(colour) & 0x00FFFFFFu;
    // Lines split at '\n', one line skip apart.
    char* line = text;
    for (int n = 0;; ++n) {
        char* end = std::strchr(line, '\n');
        if (end) *end = '\0';
        DrawLine(font, x, y + n * TTF_FontLineSkip(font), c, line);
        if (!end) break;
        line = end + 1;
    }
    return 0;
}
