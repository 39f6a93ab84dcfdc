// DrawFormattedText: printf formatting drawn in DejaVu Sans with SDL2_ttf,
// blended onto the back buffer under the brightness and blend mode. Fonts
// are opened once per size and face and kept until EndLibrary.
#include <SDL.h>
#include <SDL_ttf.h>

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

void ReleaseFonts() {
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
        TTF_CloseFont(slot->font);
        std::memmove(&Fonts[0], &Fonts[1], sizeof(FontSlot) * 7);
        slot = &Fonts[7];
    }
    *slot = FontSlot{FontSize, bold, font};
    return font;
}

// One line of text with its top-left at (x, y).
static void DrawLine(TTF_Font* font, int x, int y, uint32_t colour, const char* text) {
    if (!*text) return;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
    if (!s) return;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return;
    SDL_LockSurface(argb);
    for (int row = 0; row < argb->h; ++row) {
        const int dy = y + row;
        if (dy < 0 || dy >= ScreenH) continue;
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                            static_cast<size_t>(row) * static_cast<size_t>(argb->pitch));
        for (int col = 0; col < argb->w; ++col) {
            const int dx = x + col;
            if (dx < 0 || dx >= ScreenW) continue;
            const int coverage = static_cast<int>(src[col] >> 24);
            if (coverage) PutPixel(&Back[dy * ScreenW + dx], colour, coverage);
        }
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
