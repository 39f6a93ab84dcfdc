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

// The rows in which `now` differs from `before`, as bands in top-down order.
// A band swallows a gap of up to 8 unchanged rows before the next changed
// one (one more rectangle costs more than a few rows sent again), and once
// maxBands bands are made the last one stretches to the last changed row.
// Returns the number of bands; 0 when nothing changed.
int ChangedRowBands(const uint32_t* before, const uint32_t* now, RowBand* bands, int maxBands);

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
