#include "platform/present_pixels.h"

#include <cstring>
#include <vector>

#include "platform/state.h"

namespace plat {

int TakeChangedRows(uint32_t* shown, const uint32_t* now, RowBand* bands, int maxBands, void* also, int alsoPitch) {
    constexpr int Join = 8;   // rows of gap a band may swallow
    constexpr size_t RowBytes = ScreenW * sizeof(uint32_t);
    int count = 0;
    for (int y = 0; y < ScreenH; ++y) {
        const uint32_t* row = now + y * ScreenW;
        if (std::memcmp(shown + y * ScreenW, row, RowBytes) == 0) continue;
        std::memcpy(shown + y * ScreenW, row, RowBytes);
        if (also)
            std::memcpy(static_cast<uint8_t*>(also) + static_cast<size_t>(y) * static_cast<size_t>(alsoPitch), row,
                        RowBytes);
        RowBand* last = count > 0 ? &bands[count - 1] : nullptr;
        if (last && (y - (last->y + last->h) <= Join || count == maxBands)) {
            last->h = y + 1 - last->y;
        } else {
            bands[count++] = {y, 1};
        }
    }
    return count;
}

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

void ScaleLetterboxed(const uint32_t* frame, void* pixels, int w, int h, int pitch) {
    auto* base = static_cast<uint8_t*>(pixels);
    if (w == ScreenW && h == ScreenH) {   // the window's own size: rows as they are
        for (int y = 0; y < ScreenH; ++y)
            std::memcpy(base + static_cast<size_t>(y) * static_cast<size_t>(pitch), frame + y * ScreenW,
                        ScreenW * sizeof(uint32_t));
        return;
    }
    // The source column of each target column, kept until the width changes:
    // a window keeps its size for many frames.
    static std::vector<uint16_t> column;
    static int columnW = 0;
    const Box r = Letterbox(w, h);
    if (columnW != r.w) {
        column.resize(static_cast<size_t>(r.w));
        for (int x = 0; x < r.w; ++x)
            column[static_cast<size_t>(x)] = static_cast<uint16_t>((2 * x + 1) * ScreenW / (2 * r.w));
        columnW = r.w;
    }
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    int lastSource = -1;
    const uint32_t* lastRow = nullptr;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * static_cast<size_t>(pitch));
        if (y < r.y || y >= r.y + r.h) {
            std::memset(row, 0, rowBytes);
            continue;
        }
        const int source = (2 * (y - r.y) + 1) * ScreenH / (2 * r.h);
        if (source == lastSource) {
            std::memcpy(row, lastRow, rowBytes);
            continue;
        }
        const uint32_t* from = frame + source * ScreenW;
        std::memset(row, 0, static_cast<size_t>(r.x) * 4);
        uint32_t* to = row + r.x;
        const uint16_t* col = column.data();
        // Four pixels a turn: about a tenth quicker than one, which pays for
        // the comparison of the frames that window.cpp does first.
        int x = 0;
        for (; x + 4 <= r.w; x += 4) {
            to[x] = from[col[x]];
            to[x + 1] = from[col[x + 1]];
            to[x + 2] = from[col[x + 2]];
            to[x + 3] = from[col[x + 3]];
        }
        for (; x < r.w; ++x) to[x] = from[col[x]];
        std::memset(row + r.x + r.w, 0, static_cast<size_t>(w - r.x - r.w) * 4);
        lastSource = source;
        lastRow = row;
    }
}

}  // namespace plat
