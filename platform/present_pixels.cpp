#include "platform/present_pixels.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/state.h"

namespace plat {

Box Letterbox(int w, int h) {
    Box r{0, 0, w, h};
    if (w * ScreenH > h * ScreenW) {
        r.w = h * ScreenW / ScreenH;
        r.x = (w - r.w) / 2;
    } else if (w * ScreenH < h * ScreenW) {
        r.h = w * ScreenH / ScreenW;
        r.y = (h - r.h) / 2;
    }
    return r;
}

namespace {

// The lowest set bit of a mask and the length of its run; false when the
// mask is empty, not one run, or wider than 16 bits.
bool MaskRun(uint32_t mask, int* shift, int* bits) {
    if (!mask) return false;
    *shift = __builtin_ctz(mask);
    const uint32_t run = mask >> *shift;
    if (run & (run + 1)) return false;
    *bits = __builtin_popcount(run);
    return *bits <= 16;
}

// An 8-bit channel in `bits` bits: the top bits where fewer, the bits
// repeated where more, so that 0 and 255 stay black and full.
inline uint32_t ChannelFrom8Bits(uint32_t c, int bits) {
    if (bits <= 8) return c >> (8 - bits);
    return (c << (bits - 8)) | (c >> (16 - bits));
}

// For each of `of` source lines, the first of `n` target lines whose centre
// falls on it or past it (n at `of`): target line t shows source line
// (2t + 1) * of / 2n, so source line s shows in lines first[s] .. first[s + 1] - 1.
void FirstOf(int n, int of, std::vector<int>* first) {
    first->assign(static_cast<size_t>(of) + 1, n);
    for (int t = n - 1; t >= 0; --t) (*first)[static_cast<size_t>((2 * t + 1) * of / (2 * n))] = t;
    for (int s = of - 1; s >= 0; --s)
        (*first)[static_cast<size_t>(s)] = std::min((*first)[static_cast<size_t>(s)], (*first)[static_cast<size_t>(s + 1)]);
}

// The first column at which rows a and b differ, and one past the last; a
// play frame's changes lie mostly inside its rows, so four pixels a turn.
// The rows differ somewhere.
inline int FirstDifference(const uint32_t* a, const uint32_t* b) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= ScreenW; x += 4) {
        const __m128i same = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)));
        const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(same)) & 0xffff;
        if (differ) return x + __builtin_ctz(differ) / 4;
    }
#endif
    while (a[x] == b[x]) ++x;
    return x;
}
inline int EndOfDifference(const uint32_t* a, const uint32_t* b) {
    int x = ScreenW;
#if defined(__SSE2__)
    for (; x >= 4; x -= 4) {
        const __m128i same = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x - 4)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x - 4)));
        const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(same)) & 0xffff;
        if (differ) return x - 4 + (31 - __builtin_clz(differ)) / 4 + 1;
    }
#endif
    while (a[x - 1] == b[x - 1]) --x;
    return x;
}

template <int Bytes>
inline void Store(uint8_t* to, uint32_t v) {
    std::memcpy(to, &v, Bytes);   // little-endian, as SDL lays packed pixels out here
}

}  // namespace

bool SurfaceScaler::TakeSurface(const SurfacePixels& surface) {
    const PixelLayout& f = surface.layout;
    if (f.bytes < 1 || f.bytes > 4 || surface.w <= 0 || surface.h <= 0) return false;
    const uint64_t room = f.bytes == 4 ? 0xffffffffull : (1ull << (8 * f.bytes)) - 1;
    const uint32_t masks[3] = {f.red, f.green, f.blue};
    uint32_t all = f.alpha;
    for (int c = 0; c < 3; ++c) {
        if (!MaskRun(masks[c], &shift_[c], &bits_[c]) || (all & masks[c])) return false;
        all |= masks[c];
    }
    if (all > room) return false;
    copy_ = f.bytes == 4 && f.red == 0xff0000 && f.green == 0xff00 && f.blue == 0xff;
    black_ = f.alpha;
    surface_ = surface;
    const Box box = Letterbox(surface.w, surface.h);
    // The tables, kept while the size stays (a window keeps its size for
    // many frames).
    if (box.w != box_.w || column_.empty()) {
        column_.resize(static_cast<size_t>(box.w));
        for (int x = 0; x < box.w; ++x)
            column_[static_cast<size_t>(x)] = static_cast<uint16_t>((2 * x + 1) * ScreenW / (2 * box.w));
        FirstOf(box.w, ScreenW, &firstColumn_);
    }
    if (box.h != box_.h || firstRow_.empty()) FirstOf(box.h, ScreenH, &firstRow_);
    box_ = box;
    return true;
}

Box SurfaceScaler::Target(const Box& source) const {
    const int x0 = firstColumn_[static_cast<size_t>(source.x)];
    const int x1 = firstColumn_[static_cast<size_t>(source.x + source.w)];
    const int y0 = firstRow_[static_cast<size_t>(source.y)], y1 = firstRow_[static_cast<size_t>(source.y + source.h)];
    return {box_.x + x0, box_.y + y0, x1 - x0, y1 - y0};
}

void SurfaceScaler::FillBlack(uint8_t* to, int pixels) const {
    const int bytes = surface_.layout.bytes;
    if (black_ == 0) {
        std::memset(to, 0, static_cast<size_t>(pixels) * static_cast<size_t>(bytes));
        return;
    }
    for (int x = 0; x < pixels; ++x) std::memcpy(to + x * bytes, &black_, static_cast<size_t>(bytes));
}

// Box columns first .. last - 1 of a surface row, from source row `from`,
// written from `to` on.
void SurfaceScaler::ScaleSpan(const uint32_t* from, int first, int last, uint8_t* to) const {
    const int w = last - first;
    const uint16_t* col = column_.data() + first;
    if (copy_) {
        auto* out = reinterpret_cast<uint32_t*>(to);
        if (box_.w == ScreenW && black_ == 0) {
            std::memcpy(out, from + first, static_cast<size_t>(w) * sizeof(uint32_t));
            return;
        }
        // Four pixels a turn: about a tenth quicker than one.
        const uint32_t alpha = black_;
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            out[x] = from[col[x]] | alpha;
            out[x + 1] = from[col[x + 1]] | alpha;
            out[x + 2] = from[col[x + 2]] | alpha;
            out[x + 3] = from[col[x + 3]] | alpha;
        }
        for (; x < w; ++x) out[x] = from[col[x]] | alpha;
        return;
    }
    const auto pack = [this](uint32_t p) {
        uint32_t v = black_;
        for (int c = 0; c < 3; ++c) v |= ChannelFrom8Bits((p >> (16 - 8 * c)) & 0xff, bits_[c]) << shift_[c];
        return v;
    };
    switch (surface_.layout.bytes) {
    case 1:
        for (int x = 0; x < w; ++x) Store<1>(to + x, pack(from[col[x]]));
        break;
    case 2:
        for (int x = 0; x < w; ++x) Store<2>(to + 2 * x, pack(from[col[x]]));
        break;
    case 3:
        for (int x = 0; x < w; ++x) Store<3>(to + 3 * x, pack(from[col[x]]));
        break;
    default:
        for (int x = 0; x < w; ++x) Store<4>(to + 4 * x, pack(from[col[x]]));
        break;
    }
}

void SurfaceScaler::WriteSpan(const uint32_t* row, int y, int x0, int x1) const {
    const Box t = Target({x0, y, x1 - x0, 1});
    if (t.w <= 0 || t.h <= 0) return;
    const size_t pitch = static_cast<size_t>(surface_.pitch);
    const size_t bytes = static_cast<size_t>(surface_.layout.bytes);
    uint8_t* first = static_cast<uint8_t*>(surface_.pixels) + static_cast<size_t>(t.y) * pitch +
                     static_cast<size_t>(t.x) * bytes;
    ScaleSpan(row, t.x - box_.x, t.x - box_.x + t.w, first);
    const size_t spanBytes = static_cast<size_t>(t.w) * bytes;
    for (int d = 1; d < t.h; ++d) std::memcpy(first + static_cast<size_t>(d) * pitch, first, spanBytes);
}

void SurfaceScaler::WriteWhole(const uint32_t* frame) const {
    const SurfacePixels& s = surface_;
    auto* base = static_cast<uint8_t*>(s.pixels);
    const size_t bytes = static_cast<size_t>(s.layout.bytes);
    for (int y = 0; y < s.h; ++y) {
        uint8_t* row = base + static_cast<size_t>(y) * static_cast<size_t>(s.pitch);
        if (y < box_.y || y >= box_.y + box_.h || box_.w == 0) {
            FillBlack(row, s.w);
            continue;
        }
        FillBlack(row, box_.x);
        FillBlack(row + static_cast<size_t>(box_.x + box_.w) * bytes, s.w - box_.x - box_.w);
    }
    for (int y = 0; y < ScreenH; ++y) WriteSpan(frame + y * ScreenW, y, 0, ScreenW);
}

int CopyChangedSpans(uint32_t* shown, const uint32_t* now, Box* bands, int maxBands,
                    const SurfaceScaler* windowSurface) {
    constexpr int Join = 8;   // rows of gap a band may swallow
    int count = 0;
    for (int y = 0; y < ScreenH; ++y) {
        const uint32_t* row = now + y * ScreenW;
        uint32_t* kept = shown + y * ScreenW;
        if (std::memcmp(kept, row, ScreenW * sizeof(uint32_t)) == 0) continue;
        const int x0 = FirstDifference(kept, row), x1 = EndOfDifference(kept, row);
        std::memcpy(kept + x0, row + x0, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
        if (windowSurface) windowSurface->WriteSpan(row, y, x0, x1);
        Box* last = count > 0 ? &bands[count - 1] : nullptr;
        if (last && (y - (last->y + last->h) <= Join || count == maxBands)) {
            const int right = std::max(last->x + last->w, x1);
            last->x = std::min(last->x, x0);
            last->w = right - last->x;
            last->h = y + 1 - last->y;
        } else {
            bands[count++] = {x0, y, x1 - x0, 1};
        }
    }
    return count;
}

}  // namespace plat
