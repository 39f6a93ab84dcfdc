/*
 * Draws shapes, text and pixel-art maps into Image buffers and writes them out as 24-bit BMP
 * files. Every drawing routine ends in Plot, which blends a colour over the pixel below it,
 * weighted by how much of the pixel is covered. The shape fillers pass an inside-test to
 * FillShape, which samples it sixteen times per pixel to get that coverage. Text goes through
 * SDL_ttf: StartText must succeed before any text is drawn, fonts are opened once per
 * bold/size/outline key and kept in gFonts, and StopText closes them all.
 */
#include "image.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

// Source-over blend of straight (not premultiplied) colours, with cover scaling the source alpha.
// Example: opaque red at cover 0.5 over a see-through pixel gives sa 0.5, oa 0.5, red 255 and
// alpha 128; over opaque white it gives oa 1, red 255 and green and blue 128.
void Plot(Image& img, int x, int y, Rgba c, float cover) {
    if (!img.inside(x, y) || cover <= 0.0f) return;
    float sa = (c.a / 255.0f) * std::min(cover, 1.0f);
    // Returning here keeps oa above zero, so mix never divides by zero.
    if (sa <= 0.0f) return;
    Rgba& d = img.at(x, y);
    float da = d.a / 255.0f;
    float oa = sa + da * (1.0f - sa);
    auto mix = [&](uint8_t s, uint8_t dd) {
        float v = (s * sa + dd * da * (1.0f - sa)) / oa;
        return uint8_t(std::clamp(int(std::lround(v)), 0, 255));
    };
    d = Rgba{mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), uint8_t(std::lround(oa * 255.0f))};
}

// Needs no clipping of its own, because Plot skips pixels outside the image.
void FillRect(Image& img, int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Plot(img, i, j, c);
}

// Coverage of a pixel by a shape, sampled 4x4.
template <class Inside>
static void FillShape(Image& img, int x0, int y0, int x1, int y1, Rgba c, Inside inside) {
    // Bounds are inclusive and clamped to the image, so a shape may reach past the edges.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, img.w - 1), y1 = std::min(y1, img.h - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int n = 0;
            // The sample points sit at 1/8, 3/8, 5/8 and 7/8 of the pixel on each axis; 8 of 16
            // inside gives half cover.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f)) ++n;
            if (n) Plot(img, x, y, c, n / 16.0f);
        }
}

// A point is inside when it lies within r of the rectangle shrunk by r on every side. Inside that
// inner rectangle the clamp returns the point itself, so the distance is zero; only the corners
// come out round.
void FillRoundRect(Image& img, int x, int y, int w, int h, int radius, Rgba c) {
    float r = float(radius);
    FillShape(img, x, y, x + w, y + h, c, [&](float px, float py) {
        if (px < x || py < y || px > x + w || py > y + h) return false;
        float cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
        float dx = px - cx, dy = py - cy;
        return dx * dx + dy * dy <= r * r;
    });
}

// The border is filled as a whole rounded rectangle, then the fill is laid over it, inset by thick
// on every side. Example: w 100 and thick 3 give an inner width of 94. The inner radius shrinks by
// the same amount, so the border keeps an even width around the corners; it stops at 0.
void Panel(Image& img, int x, int y, int w, int h, int radius, Rgba fill, Rgba border, int thick) {
    FillRoundRect(img, x, y, w, h, radius, border);
    FillRoundRect(img, x + thick, y + thick, w - 2 * thick, h - 2 * thick, std::max(radius - thick, 0),
                  fill);
}

void FillEllipse(Image& img, float cx, float cy, float rx, float ry, Rgba c) {
    // The box is widened by a pixel on each side to make up for int() truncating the edges.
    FillShape(img, int(cx - rx) - 1, int(cy - ry) - 1, int(cx + rx) + 1, int(cy + ry) + 1, c,
              [&](float px, float py) {
                  float dx = (px - cx) / rx, dy = (py - cy) / ry;
                  return dx * dx + dy * dy <= 1.0f;
              });
}

void FillCircle(Image& img, float cx, float cy, float r, Rgba c) { FillEllipse(img, cx, cy, r, r, c); }

// A sample counts when its distance from the centre lies between r - thick and r.
void Ring(Image& img, float cx, float cy, float r, float thick, Rgba c) {
    FillShape(img, int(cx - r) - 1, int(cy - r) - 1, int(cx + r) + 1, int(cy + r) + 1, c,
              [&](float px, float py) {
                  float d = std::hypot(px - cx, py - cy);
                  return d <= r && d >= r - thick;
              });
}

// Even-odd fill: xy holds x,y pairs, and the box around the vertices limits the sampling.
void FillPolygon(Image& img, const std::vector<float>& xy, Rgba c) {
    float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
    size_t n = xy.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        minx = std::min(minx, xy[2 * i]), maxx = std::max(maxx, xy[2 * i]);
        miny = std::min(miny, xy[2 * i + 1]), maxy = std::max(maxy, xy[2 * i + 1]);
    }
    FillShape(img, int(minx) - 1, int(miny) - 1, int(maxx) + 1, int(maxy) + 1, c, [&](float px, float py) {
        bool in = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // Counts the edges a ray from the sample towards +x crosses. The first test also makes
            // yi and yj differ, so the division never meets a zero.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    });
}

// The inside test is a distance to the segment, with t clamped to 0..1, which gives round ends. A
// segment of zero length becomes a disc of radius width/2.
void ThickLine(Image& img, float x0, float y0, float x1, float y1, float width, Rgba c) {
    float hw = width / 2;
    FillShape(img, int(std::min(x0, x1) - hw) - 1, int(std::min(y0, y1) - hw) - 1,
              int(std::max(x0, x1) + hw) + 1, int(std::max(y0, y1) + hw) + 1, c, [&](float px, float py) {
                  float dx = x1 - x0, dy = y1 - y0;
                  float len2 = dx * dx + dy * dy;
                  float t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f) : 0;
                  float qx = x0 + t * dx - px, qy = y0 + t * dy - py;
                  return qx * qx + qy * qy <= hw * hw;
              });
}

void VGradient(Image& img, int x, int y, int w, int h, Rgba top, Rgba bottom) {
    for (int j = 0; j < h; ++j) {
        // The top colour is on row 0 and the bottom colour on row h-1; a single row takes the top
        // colour. Example: red 0 to 255 over 3 rows gives 0, 127 and 255, since int() truncates
        // 127.5.
        float t = h > 1 ? float(j) / float(h - 1) : 0;
        Rgba c = C(int(top.r + (bottom.r - top.r) * t), int(top.g + (bottom.g - top.g) * t),
                   int(top.b + (bottom.b - top.b) * t), int(top.a + (bottom.a - top.a) * t));
        for (int i = 0; i < w; ++i) Plot(img, x + i, y + j, c);
    }
}

// Nearest-neighbour scaling: each source pixel becomes a scale x scale block. Pixels with alpha 0
// and pixels outside src are skipped; every other pixel is blended through Plot.
void BlitPart(Image& dst, const Image& src, int sx, int sy, int w, int h, int x, int y, int scale) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (!src.inside(sx + i, sy + j)) continue;
            Rgba c = src.at(sx + i, sy + j);
            if (c.a == 0) continue;
            for (int v = 0; v < scale; ++v)
                for (int u = 0; u < scale; ++u) Plot(dst, x + i * scale + u, y + j * scale + v, c);
        }
}

void Blit(Image& dst, const Image& src, int x, int y, int scale) {
    BlitPart(dst, src, 0, 0, src.w, src.h, x, y, scale);
}

// Each pass grows the outline by one pixel. It paints c over pixels under half alpha that have a
// 4-neighbour at half alpha or more. Neighbours are read from a copy made at the start of the
// pass, so pixels painted in this pass do not spread until the next one. c replaces the pixel
// rather than blending with it.
void Outline(Image& img, Rgba c, int thick) {
    for (int pass = 0; pass < thick; ++pass) {
        Image copy = img;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                if (copy.at(x, y).a >= 128) continue;
                bool near = false;
                for (int k = 0; k < 4 && !near; ++k) {
                    // k runs through right, left, down and up.
                    int nx = x + (k == 0) - (k == 1), ny = y + (k == 2) - (k == 3);
                    near = copy.inside(nx, ny) && copy.at(nx, ny).a >= 128;
                }
                if (near) img.at(x, y) = c;
            }
    }
}

// Scales the colour channels and clamps them to 255; alpha is left as it was.
void Tint(Image& img, float r, float g, float b) {
    for (Rgba& p : img.px) {
        p.r = uint8_t(std::clamp(int(p.r * r), 0, 255));
        p.g = uint8_t(std::clamp(int(p.g * g), 0, 255));
        p.b = uint8_t(std::clamp(int(p.b * b), 0, 255));
    }
}

bool WriteBmp(const std::string& path, const Image& img) {
    // A 54-byte header (14 file bytes and 40 info bytes), then rows padded to a multiple of 4
    // bytes. Example: w 50 needs 150 bytes per row, padded to 152.
    int rowBytes = (img.w * 3 + 3) & ~3;
    uint32_t dataSize = uint32_t(rowBytes) * uint32_t(img.h);
    std::vector<uint8_t> out(54 + dataSize, 0);
    auto put16 = [&](size_t at, uint32_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(img.w));
    put32(22, uint32_t(img.h));
    put16(26, 1);
    put16(28, 24);
    put32(34, dataSize);
    // Horizontal and vertical resolution, in pixels per metre.
    put32(38, 2835);
    put32(42, 2835);
    for (int y = 0; y < img.h; ++y) {
        // A positive height means the rows are stored bottom-up, so image row y goes to file row
        // h-1-y.
        uint8_t* row = &out[54 + size_t(img.h - 1 - y) * size_t(rowBytes)];
        for (int x = 0; x < img.w; ++x) {
            Rgba p = img.at(x, y);
            uint8_t r, g, b;
            // Keyed images hold no alpha. Pixels under half alpha become black, and opaque pure
            // black is written as kInk instead, so that black stays for see-through pixels.
            if (img.keyed) {
                if (p.a < 128) {
                    r = g = b = 0;
                } else if (p.r == 0 && p.g == 0 && p.b == 0) {
                    r = kInk.r, g = kInk.g, b = kInk.b;
                } else {
                    r = p.r, g = p.g, b = p.b;
                }
            } else {
                // Other images are premultiplied onto black. Example: (200,100,0) at alpha 128 is
                // written as (100,50,0).
                r = uint8_t(p.r * p.a / 255), g = uint8_t(p.g * p.a / 255), b = uint8_t(p.b * p.a / 255);
            }
            row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r;
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Checks fclose as well, because a write error can show up only when the buffer is flushed.
    return (std::fclose(f) == 0) && ok;
}

// ---- text ----
static std::map<std::tuple<bool, int, int>, TTF_Font*> gFonts;

// Must succeed before Font or any text routine is used.
bool StartText() { return TTF_Init() == 0; }

void StopText() {
    for (auto& [key, font] : gFonts) TTF_CloseFont(font);
    gFonts.clear();
    TTF_Quit();
}

// Outline is part of the key because TTF_SetFontOutline changes the font object itself, so each
// outline width needs a font of its own. If a font cannot be opened, the whole process exits with
// code 1.
static TTF_Font* Font(bool bold, int size, int outline) {
    auto key = std::make_tuple(bold, size, outline);
    auto it = gFonts.find(key);
    if (it != gFonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(bold ? TF_FONT_BOLD : TF_FONT_REGULAR, size);
    if (!f) {
        std::fprintf(stderr, "assetgen: cannot open font: %s\n", TTF_GetError());
        std::exit(1);
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (outline) TTF_SetFontOutline(f, outline);
    gFonts[key] = f;
    return f;
}

// Renders white text and returns its coverage (alpha) as a grey image.
static Image Coverage(const std::string& text, bool bold, int size, int outline) {
    // Renders in blended mode and converts to ARGB8888, so each pixel's coverage is its top byte.
    // A failed render returns a 1x1 image.
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(Font(bold, size, outline), text.c_str(), white);
    if (!s) return Image(1, 1);
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    Image out(conv->w, conv->h);
    for (int y = 0; y < conv->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) +
                                                                size_t(y) * size_t(conv->pitch));
        for (int x = 0; x < conv->w; ++x) out.at(x, y) = C(255, 255, 255, int(row[x] >> 24));
    }
    SDL_FreeSurface(conv);
    return out;
}

// Measures with the plain font, then adds the outline on both sides and the shadow offset once.
// Example: text of 100x30 with outline 2 and shadow 3 gives 107x37.
void MeasureText(const std::string& text, const TextStyle& st, int& w, int& h) {
    int tw = 0, th = 0;
    TTF_SizeUTF8(Font(st.bold, st.size, 0), text.c_str(), &tw, &th);
    w = tw + 2 * st.outlinePx + st.shadow;
    h = th + 2 * st.outlinePx + st.shadow;
}

// Layers from the bottom up: the shadow, the outline ring, then the gradient fill. The shadow is
// cut from the outlined glyphs when there is an outline, and from the plain ones otherwise. The
// outlined render is wider by o on each side, so the fill is drawn offset by o to sit inside the
// ring.
void DrawText(Image& img, int x, int y, const std::string& text, const TextStyle& st) {
    Image fill = Coverage(text, st.bold, st.size, 0);
    int o = st.outlinePx;
    if (o > 0) {
        Image ring = Coverage(text, st.bold, st.size, o);
        if (st.shadow)
            for (int j = 0; j < ring.h; ++j)
                for (int i = 0; i < ring.w; ++i) {
                    Rgba c = st.shadowColour;
                    Plot(img, x + i + st.shadow, y + j + st.shadow, c, ring.at(i, j).a / 255.0f);
                }
        for (int j = 0; j < ring.h; ++j)
            for (int i = 0; i < ring.w; ++i) Plot(img, x + i, y + j, st.outline, ring.at(i, j).a / 255.0f);
    } else if (st.shadow) {
        for (int j = 0; j < fill.h; ++j)
            for (int i = 0; i < fill.w; ++i)
                Plot(img, x + i + st.shadow, y + j + st.shadow, st.shadowColour, fill.at(i, j).a / 255.0f);
    }
    // Glyph rows that carry ink decide the gradient's span.
    int top = fill.h, bottom = 0;
    for (int j = 0; j < fill.h; ++j)
        for (int i = 0; i < fill.w; ++i)
            if (fill.at(i, j).a > 0) top = std::min(top, j), bottom = std::max(bottom, j);
    // The gradient runs from st.top on the first inked row to st.bottom on the last; every row
    // takes st.top's alpha.
    for (int j = 0; j < fill.h; ++j) {
        float t = bottom > top ? std::clamp(float(j - top) / float(bottom - top), 0.0f, 1.0f) : 0.0f;
        Rgba c = C(int(st.top.r + (st.bottom.r - st.top.r) * t), int(st.top.g + (st.bottom.g - st.top.g) * t),
                   int(st.top.b + (st.bottom.b - st.top.b) * t), st.top.a);
        for (int i = 0; i < fill.w; ++i) Plot(img, x + o + i, y + o + j, c, fill.at(i, j).a / 255.0f);
    }
}

// Rows of the rendered box that hold ink: fonts leave room for accents and
// descenders, which would push capitals off centre.
static void InkRows(const std::string& text, const TextStyle& st, int& top, int& bottom) {
    Image cov = Coverage(text, st.bold, st.size, st.outlinePx);
    top = cov.h, bottom = -1;
    for (int j = 0; j < cov.h; ++j)
        for (int i = 0; i < cov.w; ++i)
            if (cov.at(i, j).a > 0) top = std::min(top, j), bottom = std::max(bottom, j);
    // When there is no ink at all, the whole box counts as the ink rows.
    if (bottom < top) top = 0, bottom = cov.h - 1;
}

// Tries smaller sizes, one step at a time from st.size, until the width fits within w and the ink
// height plus the shadow fits within h. align 0 centres, a negative value sets the text flush left
// and a positive one flush right.
void DrawTextIn(Image& img, int x, int y, int w, int h, const std::string& text, TextStyle st, int align) {
    int tw = 0, th = 0, top = 0, bottom = 0;
    for (; st.size > 5; --st.size) {
        MeasureText(text, st, tw, th);
        InkRows(text, st, top, bottom);
        if (tw <= w && bottom - top + 1 + st.shadow <= h) break;
    }
    int inkH = bottom - top + 1 + st.shadow;
    int px = align == 0 ? x + (w - tw) / 2 : align < 0 ? x : x + w - tw;
    // Subtracting top centres the inked rows rather than the font's box. Example: h 30, ink 20
    // rows high and starting at row 6 give py = y + 5 - 6.
    int py = y + (h - inkH) / 2 - top;
    DrawText(img, px, py, text, st);
}

// ---- pixel-art maps ----
Rgba PaletteColour(char ch) {
    // Any character not listed maps to fully transparent.
    switch (ch) {
        case 'k': return kInk;                 // outline
        case 'w': return C(250, 248, 240);     // white
        case 'W': return C(206, 208, 222);     // white shade
        case 'a': return C(150, 150, 164);     // grey
        case 'A': return C(88, 86, 102);       // dark grey
        case 'h': return C(52, 44, 48);        // charcoal
        case 'H': return C(34, 28, 30);        // deep charcoal
        case 'r': return C(226, 52, 60);       // red
        case 'R': return C(150, 24, 44);       // dark red
        case 'p': return C(255, 150, 186);     // pink
        case 'P': return C(222, 92, 146);      // deep pink
        case 'o': return C(250, 142, 40);      // orange
        case 'O': return C(196, 86, 22);       // dark orange
        case 'y': return C(255, 216, 64);      // yellow
        case 'Y': return C(255, 244, 170);     // pale yellow
        case 'b': return C(222, 162, 88);      // cookie dough
        case 'B': return C(170, 108, 50);      // baked edge
        case 'c': return C(98, 54, 30);        // chocolate
        case 'C': return C(66, 36, 22);        // dark chocolate
        case 'e': return C(246, 206, 134);     // butter cookie light
        case 's': return C(255, 214, 180);     // skin
        case 'S': return C(226, 160, 128);     // skin shade
        case 'g': return C(96, 200, 84);       // green
        case 'G': return C(40, 128, 60);       // dark green
        case 'l': return C(150, 226, 120);     // light green
        case 'u': return C(70, 130, 230);      // blue
        case 'U': return C(40, 70, 160);       // dark blue
        case 'i': return C(150, 200, 255);     // light blue
        case 'v': return C(150, 80, 200);      // purple
        case 'V': return C(92, 44, 140);       // dark purple
        case 'm': return C(200, 150, 240);     // lilac
        case 'n': return C(70, 44, 96);        // night (bat body)
        case 'N': return C(44, 28, 64);        // deep night
        case 'f': return C(255, 110, 30);      // ember
        default: return C(0, 0, 0, 0);
    }
}

// Rows may differ in length; the widest row decides the width.
int MapWidth(const Map& m) {
    size_t w = 0;
    for (const auto& row : m) w = std::max(w, row.size());
    return int(w);
}

// '.', ' ' and cells outside the map count as empty.
static bool Covered(const Map& m, int x, int y) {
    if (y < 0 || y >= int(m.size()) || x < 0 || x >= int(m[size_t(y)].size())) return false;
    char ch = m[size_t(y)][size_t(x)];
    return ch != '.' && ch != ' ';
}

void DrawMapSwapped(Image& img, const Map& map, int x, int y, int scale, const std::string& swaps,
                    bool autoOutline) {
    auto cell = [&](int cx, int cy, Rgba c) { FillRect(img, x + cx * scale, y + cy * scale, scale, scale, c); };
    int w = MapWidth(map), h = int(map.size());
    // The outline is drawn first, in kInk, on empty cells with a 4-neighbour that is filled. The
    // scan starts one cell before the map and ends one after it, so the outline can fall one cell
    // outside the map.
    if (autoOutline)
        for (int cy = -1; cy <= h; ++cy)
            for (int cx = -1; cx <= w; ++cx) {
                if (Covered(map, cx, cy)) continue;
                if (Covered(map, cx - 1, cy) || Covered(map, cx + 1, cy) || Covered(map, cx, cy - 1) ||
                    Covered(map, cx, cy + 1))
                    cell(cx, cy, kInk);
            }
    for (int cy = 0; cy < h; ++cy)
        for (int cx = 0; cx < int(map[size_t(cy)].size()); ++cx) {
            char ch = map[size_t(cy)][size_t(cx)];
            if (ch == '.' || ch == ' ') continue;
            // swaps holds pairs of characters, "from" then "to", and the first pair that matches
            // wins. Only the colour changes; the outline pass still tests the map's own
            // characters.
            for (size_t k = 0; k + 1 < swaps.size(); k += 2)
                if (swaps[k] == ch) {
                    ch = swaps[k + 1];
                    break;
                }
            cell(cx, cy, PaletteColour(ch));
        }
}

void DrawMap(Image& img, const Map& map, int x, int y, int scale, bool autoOutline) {
    DrawMapSwapped(img, map, x, y, scale, "", autoOutline);
}

// Works tile by tile, skipping any tile that does not fit wholly in the image. It floods from the
// tile's border through pixels under half alpha. Any see-through pixel the flood cannot reach is
// enclosed, and it is filled with kInk.
void SealHoles(Image& img, int tw, int th) {
    for (int ty = 0; ty + th <= img.h; ty += th)
        for (int tx = 0; tx + tw <= img.w; tx += tw) {
            std::vector<char> open(size_t(tw) * size_t(th), 0);
            std::vector<std::pair<int, int>> stack;
            for (int x = 0; x < tw; ++x) stack.push_back({x, 0}), stack.push_back({x, th - 1});
            for (int y = 0; y < th; ++y) stack.push_back({0, y}), stack.push_back({tw - 1, y});
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                // The flood pushes neighbours without checking them, so coordinates outside the
                // tile are dropped here when popped.
                if (x < 0 || y < 0 || x >= tw || y >= th) continue;
                char& o = open[size_t(y) * size_t(tw) + size_t(x)];
                if (o || img.at(tx + x, ty + y).a >= 128) continue;
                o = 1;
                stack.push_back({x + 1, y}), stack.push_back({x - 1, y});
                stack.push_back({x, y + 1}), stack.push_back({x, y - 1});
            }
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x)
                    if (!open[size_t(y) * size_t(tw) + size_t(x)] && img.at(tx + x, ty + y).a < 128)
                        img.at(tx + x, ty + y) = kInk;
        }
}
