// Internal to platform/: the pixel work of a present on the window-surface
// path (window.cpp), over plain 640x480 XRGB8888 frames whose rows are
// ScreenW pixels long. No SDL here, so tests can check it pixel for pixel.
#pragma once
#include <cstdint>

namespace plat {

// Rows y .. y + h - 1 of a frame, all of their width.
struct RowBand {
    int y, h;
};

// Brings `shown` up to `now` and returns the rows that differed, as bands in
// top-down order. A band swallows a gap of up to 8 unchanged rows before the
// next changed one (one more rectangle costs more than a few rows sent
// again), and once maxBands bands are made the last one stretches to the
// last changed row. Each changed row is copied while it is at hand: into
// `shown`, and into `also` when given (a 640x480 XRGB8888 surface whose rows
// are alsoPitch bytes apart, holding `shown` as it was); the frames are
// larger than the caches, so a second pass over them would cost a second
// read from memory. Returns the number of bands; 0 when nothing changed.
int TakeChangedRows(uint32_t* shown, const uint32_t* now, RowBand* bands, int maxBands, void* also = nullptr,
                    int alsoPitch = 0);

struct Box {
    int x, y, w, h;
};

// Where the 640x480 picture goes in a w x h surface: the largest centred
// rectangle of its aspect, as SDL_RenderSetLogicalSize places it.
Box Letterbox(int w, int h);

// Writes `frame` into a w x h XRGB8888 surface whose rows are `pitch` bytes
// apart: nearest-neighbour scaled into Letterbox(w, h), black around it.
// Bytes past a row's w pixels are left alone.
void ScaleLetterboxed(const uint32_t* frame, void* pixels, int w, int h, int pitch);

}  // namespace plat
