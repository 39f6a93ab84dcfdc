// Pixel buffers and the drawing helpers every picture of the generator uses.
// Pixels carry straight alpha while a picture is built; WriteBmp flattens it:
// a colour-keyed picture keeps pure black for its see-through pixels only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};
constexpr Rgba C(int r, int g, int b, int a = 255) {
    return Rgba{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
}
// Dark outline colour: close to black but never the colour key.
constexpr Rgba kInk = C(16, 12, 28);

struct Image {
    int w = 0, h = 0;
    bool keyed = true;  // drawn colour-keyed by the game
    std::vector<Rgba> px;
    Image() = default;
    Image(int width, int height, bool colourKeyed = true)
        : w(width), h(height), keyed(colourKeyed), px(size_t(width) * size_t(height)) {}
    Rgba& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    const Rgba& at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// Source-over blend of one pixel, with an extra coverage 0..1.
void Plot(Image& img, int x, int y, Rgba c, float cover = 1.0f);
void FillRect(Image& img, int x, int y, int w, int h, Rgba c);
void FillRoundRect(Image& img, int x, int y, int w, int h, int radius, Rgba c);
// Rounded rectangle with a border of the given thickness.
void Panel(Image& img, int x, int y, int w, int h, int radius, Rgba fill, Rgba border, int thick);
void FillEllipse(Image& img, float cx, float cy, float rx, float ry, Rgba c);
void FillCircle(Image& img, float cx, float cy, float r, Rgba c);
void Ring(Image& img, float cx, float cy, float r, float thick, Rgba c);
void FillPolygon(Image& img, const std::vector<float>& xy, Rgba c);
void ThickLine(Image& img, float x0, float y0, float x1, float y1, float width, Rgba c);
void VGradient(Image& img, int x, int y, int w, int h, Rgba top, Rgba bottom);
// Copies src onto dst at (x, y), scaled by an integer factor; see-through
// pixels of src (alpha 0) leave dst as it is.
void Blit(Image& dst, const Image& src, int x, int y, int scale = 1);
// Part of src.
void BlitPart(Image& dst, const Image& src, int sx, int sy, int w, int h, int x, int y, int scale = 1);
// Surrounds every covered pixel with a ring of the given colour (thickness in pixels).
void Outline(Image& img, Rgba c, int thick = 1);
// Fills see-through pixels that the tile's border cannot reach (holes the
// floor would show through) with ink, tile by tile.
void SealHoles(Image& img, int tw, int th);
// Multiplies colours (not alpha) by a factor.
void Tint(Image& img, float r, float g, float b);

// Writes a 24-bit bottom-up BMP. Colour-keyed: alpha below 128 becomes
// (0,0,0), and a covered pixel that would be pure black is nudged to kInk.
// Opaque: colours are laid over black.
bool WriteBmp(const std::string& path, const Image& img);

// ---- text (SDL2_ttf, DejaVu Sans) ----
struct TextStyle {
    int size = 16;
    bool bold = true;
    Rgba top = C(255, 255, 255);     // fill at the top of the glyphs
    Rgba bottom = C(255, 255, 255);  // fill at the bottom (vertical gradient)
    Rgba outline = kInk;
    int outlinePx = 0;               // 0: no outline
    int shadow = 0;                  // drop shadow offset in pixels (down-right)
    Rgba shadowColour = C(16, 12, 28, 200);
};
bool StartText();
void StopText();
// Width and height of the rendered text, outline included.
void MeasureText(const std::string& text, const TextStyle& st, int& w, int& h);
// Draws the text with its box's top-left at (x, y).
void DrawText(Image& img, int x, int y, const std::string& text, const TextStyle& st);
// Largest size (at most st.size) that fits the box, then centred in it.
// align: 0 centre, -1 left, 1 right.
void DrawTextIn(Image& img, int x, int y, int w, int h, const std::string& text, TextStyle st,
                int align = 0);

// ---- pixel-art maps ----
// A map is rows of characters; each character names a palette colour, '.'
// and ' ' are see-through. One palette serves every sprite.
using Map = std::vector<std::string>;
Rgba PaletteColour(char ch);
// Draws a map with its top-left at (x, y), every cell scale x scale pixels.
// With autoOutline, see-through cells next to a covered cell get kInk first.
void DrawMap(Image& img, const Map& map, int x, int y, int scale, bool autoOutline = true);
// The same, with each palette character replaced through a swap table
// ("ab" pairs: draw b wherever a stands).
void DrawMapSwapped(Image& img, const Map& map, int x, int y, int scale, const std::string& swaps,
                    bool autoOutline = true);
int MapWidth(const Map& m);
