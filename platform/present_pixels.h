// Internal to platform/: the pixel work of a present on the window-surface
// path (window.cpp), from plain 640x480 XRGB8888 frames whose rows are
// ScreenW pixels long into a window surface of any size and packed RGB
// format. No SDL here, so tests can check it pixel for pixel.
#pragma once
#include <cstdint>
#include <vector>

namespace plat {

// Columns x .. x + w - 1 of rows y .. y + h - 1, of a frame or a surface.
struct Box {
    int x, y, w, h;
};

// Where the 640x480 picture goes in a w x h surface: the largest centred
// rectangle of its aspect, as SDL_RenderSetLogicalSize places it.
Box Letterbox(int w, int h);

// How a window surface packs a pixel: 1 to 4 bytes, little-endian, each of
// red, green and blue a run of bits under its mask; the alpha bits, if any,
// are set.
struct PixelLayout {
    int bytes;
    uint32_t red, green, blue, alpha;
    bool operator==(const PixelLayout&) const = default;
};

// The window surface's memory: w x h pixels in `layout`, rows `pitch` bytes
// apart.
struct SurfacePixels {
    void* pixels;
    int w, h, pitch;
    PixelLayout layout;
};

// Writes frames into a window surface: nearest-neighbour scaled into
// Letterbox(w, h), each pixel converted to the surface's layout, black
// around. The tables for a size are made by TakeSurface, so a frame allocates
// nothing. A surface row whose source row is the one above's is a copy of
// it.
class SurfaceScaler {
public:
    // Takes the surface the next writes go to. False when its layout is not
    // one this can write (a palette, no red/green/blue bits, more than 4
    // bytes); nothing may be written then.
    bool TakeSurface(const SurfacePixels& surface);
    // Whether the surface last taken had this size and layout: where it
    // had not, what it holds is no frame sent through this scaler.
    bool LastSurfaceMatches(int w, int h, const PixelLayout& layout) const {
        return surface_.w == w && surface_.h == h && surface_.layout == layout;
    }

    // The whole frame: the picture and the black around it. Bytes past a
    // row's w pixels are left alone.
    void WriteWhole(const uint32_t* frame) const;
    // Columns x0 .. x1 - 1 of source row y (row: all ScreenW pixels of it)
    // into the surface pixels they cover; nothing else is touched.
    void WriteSpan(const uint32_t* row, int y, int x0, int x1) const;
    // The surface pixels that a rectangle of the frame covers; w or h is 0
    // where a smaller surface shows none of its columns or rows.
    Box Target(const Box& source) const;

private:
    void ScaleSpan(const uint32_t* row, int first, int last, uint8_t* to) const;
    void FillBlack(uint8_t* to, int pixels) const;

    SurfacePixels surface_{};
    Box box_{};
    bool copy_ = false;          // 32-bit xRGB or ARGB: the frame's pixels, alpha set
    uint32_t black_ = 0;
    int shift_[3] = {}, bits_[3] = {};
    // The source column of each box column; the first box column of each
    // source column and the first box row of each source row (and w and h
    // at ScreenW and ScreenH).
    std::vector<uint16_t> column_;
    std::vector<int> firstColumn_, firstRow_;
};

// Brings `shown` up to `now` and returns where they differed, as bands in
// top-down order: in each changed row, the span from its first to its last
// changed pixel; a band, the rows from one changed row to another and the
// columns of all their spans. A band swallows a gap of up to 8 unchanged
// rows before the next changed one (one more rectangle costs more than a
// few rows sent again), and once maxBands bands are made the last one
// stretches to the last changed row. Each span is copied while it is at
// hand: into `shown`, and into the window surface through `windowSurface`
// when given (the surface then as it was for `shown`); the frames are
// larger than the caches, so a second pass over them would cost a second
// read from memory. Returns the number of bands; 0 when nothing changed.
int CopyChangedSpans(uint32_t* shown, const uint32_t* now, Box* bands, int maxBands,
                    const SurfaceScaler* windowSurface = nullptr);

}  // namespace plat
