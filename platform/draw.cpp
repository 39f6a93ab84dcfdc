// Our software blitter on the 640x480 XRGB8888 back buffer: images under
// brightness, colour key and alpha blending, rectangles, clearing.
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/state.h"
#include "platform/video.h"

namespace plat {

// The drawing state every call here shares: SetBrightness and SetBlendMode write it, and PutPixel,
// PutCoverageRow and DrawImageAt read it.
DrawState Draw;
// channel * brightness / 255 for each channel, rebuilt by SetBrightness.
static uint8_t LutR[256], LutG[256], LutB[256];
// True when any brightness channel is below 255 (they are clamped to 0..255); while false, the
// tables are the identity and rows can be copied unchanged.
static bool Modulated = false;

// Must run after every change to Draw.r, g or b. Integer division truncates: with Draw.r = 128,
// red 255 becomes 128 and red 100 becomes 12800 / 255 = 50.
static void BuildLuts() {
    for (int c = 0; c < 256; ++c) {
        LutR[c] = static_cast<uint8_t>(c * Draw.r / 255);
        LutG[c] = static_cast<uint8_t>(c * Draw.g / 255);
        LutB[c] = static_cast<uint8_t>(c * Draw.b / 255);
    }
    Modulated = Draw.r != 255 || Draw.g != 255 || Draw.b != 255;
}

// Builds the tables during static initialisation, after Draw (defined above), so Modulate works
// before ResetDrawState or SetBrightness is first called.
[[maybe_unused]] static const bool LutsReady = (BuildLuts(), true);

void ResetDrawState() {
    Draw = DrawState{};
    BuildLuts();
}

static inline uint32_t Modulate(uint32_t s) {
    return static_cast<uint32_t>(LutR[(s >> 16) & 0xFF]) << 16 |
           static_cast<uint32_t>(LutG[(s >> 8) & 0xFF]) << 8 | LutB[s & 0xFF];
}

// Rounds to nearest: a = 255 gives the source exactly, and source 200 over 0 at a = 128 gives
// (25600 + 127) / 255 = 100.
static inline uint32_t Mix(uint32_t s, uint32_t d, int a) {
    const int na = 255 - a;
    uint32_t r = (((s >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * na + 127) / 255;
    uint32_t g = (((s >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * na + 127) / 255;
    uint32_t b = ((s & 0xFF) * a + (d & 0xFF) * na + 127) / 255;
    return r << 16 | g << 8 | b;
}

// One row of a colour-keyed draw at full brightness, the bulk of every play
// frame: four pixels at a time, each black source pixel keeping what is below.
// (Eight at a time with AVX2 measured no faster: the frame is bound by memory.)
static void KeyedRow(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // A lane is all ones where the whole source word is zero, selecting the destination there
        // and the source elsewhere.
        const __m128i hole = _mm_cmpeq_epi32(src, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(hole, dst), _mm_andnot_si128(hole, src)));
    }
#endif
    // The last n % 4 pixels, or every pixel when SSE2 is absent.
    for (; i < n; ++i)
        if (s[i]) d[i] = s[i];
}

void PutPixel(uint32_t* d, uint32_t s, int coverage) {
    // With blending, coverage is scaled by alpha: alpha 128 and coverage 255 give 128, while
    // coverage 1 gives 0 and draws nothing.
    int a = Draw.blend ? Draw.alpha * coverage / 255 : coverage;
    if (a <= 0) return;
    s = Modulate(s);
    *d = a >= 255 ? s : Mix(s, *d, a);
}

void PutCoverageRow(uint32_t* d, uint32_t s, const uint8_t* coverage, int n) {
    // With no blending and full brightness, the colour is mixed by coverage alone, skipping
    // PutPixel's alpha scaling and table lookup.
    if (Draw.blend || Modulated) {
        for (int i = 0; i < n; ++i)
            if (coverage[i]) PutPixel(&d[i], s, coverage[i]);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int c = coverage[i];
        if (c == 0) continue;
        d[i] = c >= 255 ? s : Mix(s, d[i], c);
    }
}

}  // namespace plat

using namespace plat;

int SelectDrawTarget(int target) {
    if (Logging()) Log("SelectDrawTarget(%d)", target);
    return target == -2 ? 0 : -1;
}

int MakeColorValue(int red, int green, int blue) {
    if (Logging()) Log("MakeColorValue(%d,%d,%d)", red, green, blue);
    auto c = [](int v) { return std::clamp(v, 0, 255); };
    // Each channel is clamped on its own: (300, -5, 16) gives 0xFF0010.
    return c(red) << 16 | c(green) << 8 | c(blue);
}

int ClearDrawTarget() {
    if (Logging()) Log("ClearDrawTarget()");
    std::memset(Back, 0, sizeof Back);
    return 0;
}

int SetBrightness(int red, int green, int blue) {
    if (Logging()) Log("SetBrightness(%d,%d,%d)", red, green, blue);
    Draw.r = std::clamp(red, 0, 255);
    Draw.g = std::clamp(green, 0, 255);
    Draw.b = std::clamp(blue, 0, 255);
    BuildLuts();
    return 0;
}

// Any mode other than 1 turns blending off, but only mode 0 reports success.
int SetBlendMode(int mode, int param) {
    if (Logging()) Log("SetBlendMode(%d,%d)", mode, param);
    if (mode == 1) {
        Draw.blend = 1;
        Draw.alpha = std::clamp(param, 0, 255);
        return 0;
    }
    Draw.blend = 0;
    Draw.alpha = 255;
    return mode == 0 ? 0 : -1;
}

int DrawImageAt(int x, int y, int image, int colourKey) {
    if (Logging()) Log("DrawImageAt(%d,%d,h%d,%d)", x, y, image, colourKey);
    const Image* im = FindImage(image);
    if (!im) return -1;
    // Clip in 64 bits: positions far off the screen must not overflow.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + im->w, ScreenW);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + im->h, ScreenH);
    if (x0 >= x1 || y0 >= y1) return 0;
    const int n = static_cast<int>(x1 - x0);
    const bool key = colourKey != 0;
    // Alpha 255 blends like a plain draw, so those draws take the copy paths.
    const bool blend = Draw.blend && Draw.alpha < 255;
    if (Draw.blend && Draw.alpha == 0) return 0;
    for (int64_t row = y0; row < y1; ++row) {
        // The source starts at the clipped corner: x = -10 begins at column 10 of the image.
        const uint32_t* s = &im->px[static_cast<size_t>(row - y) * static_cast<size_t>(im->w) +
                                    static_cast<size_t>(x0 - x)];
        uint32_t* d = &Back[row * ScreenW + x0];
        if (!Modulated && !blend) {
            if (!key) {
                std::memcpy(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
            } else {
                KeyedRow(d, s, n);
            }
        } else if (!blend) {
            // The key tests the source before modulation, so a pixel darkened to 0 still
            // overwrites.
            for (int i = 0; i < n; ++i)
                if (!key || s[i]) d[i] = Modulate(s[i]);
        } else {
            for (int i = 0; i < n; ++i)
                if (!key || s[i]) d[i] = Mix(Modulate(s[i]), d[i], Draw.alpha);
        }
    }
    return 0;
}

int DrawRectangle(int x1, int y1, int x2, int y2, int colour, int fill) {
    if (Logging()) Log("DrawRectangle(%d,%d,%d,%d,%d,%d)", x1, y1, x2, y2, colour, fill);
    // Covers the half-open box [x1, x2) by [y1, y2); an empty or inverted box draws nothing.
    if (x2 <= x1 || y2 <= y1) return 0;
    const uint32_t c = static_cast<uint32_t>(colour) & 0x00FFFFFFu;
    auto span = [&](int row, int from, int to) {   // [from, to) on one row, clipped
        if (row < 0 || row >= ScreenH) return;
        from = std::max(from, 0);
        to = std::min(to, ScreenW);
        // Through PutPixel, so rectangles take brightness and blending too.
        for (int i = from; i < to; ++i) PutPixel(&Back[row * ScreenW + i], c, 255);
    };
    if (fill) {
        for (int row = std::max(y1, 0); row < std::min(y2, ScreenH); ++row) span(row, x1, x2);
    } else {
        span(y1, x1, x2);
        // Without this check a one-row box would draw its row twice, blending it twice.
        if (y2 - 1 > y1) span(y2 - 1, x1, x2);
        for (int row = std::max(y1 + 1, 0); row < std::min(y2 - 1, ScreenH); ++row) {
            span(row, x1, x1 + 1);
            // Likewise keeps a one-column box from drawing its column twice.
            if (x2 - 1 > x1) span(row, x2 - 1, x2);
        }
    }
    return 0;
}
