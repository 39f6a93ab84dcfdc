// Image table: BMP loading (read by bmp.cpp straight into the images),
// tile sheets, blank images, screen capture and saving the screen as a BMP
// file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/state.h"
#include "platform/video.h"

namespace plat {

std::vector<Image> Images;
uint32_t Back[ScreenW * ScreenH];

Image* FindImage(int handle) {
    if (handle < 0 || handle >= static_cast<int>(Images.size())) return nullptr;
    Image& im = Images[static_cast<size_t>(handle)];
    return im.used ? &im : nullptr;
}

// A new image of w x h: black, or with its pixels unset for a loader that
// writes every one of them right after.
static int NewImage(int w, int h, bool black) {
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    Image im;
    im.used = true;
    im.w = w;
    im.h = h;
    im.px = black ? std::make_unique<uint32_t[]>(n) : std::make_unique_for_overwrite<uint32_t[]>(n);
    Images.push_back(std::move(im));
    return static_cast<int>(Images.size()) - 1;
}

int AddImage(int w, int h) { return NewImage(w, h, true); }

void ReleaseImages() {
    Images.clear();
    Images.shrink_to_fit();
}

}  // namespace plat

using namespace plat;

// The picture at path (only of the file `only`, when given) into a new image.
static int LoadImage(const char* path, const FileId* only) {
    BmpFile bmp;
    if (!bmp.Open(path, only)) return -1;
    const int w = bmp.Width(), h = bmp.Height();
    const int handle = NewImage(w, h, false);
    uint32_t* px = Images[static_cast<size_t>(handle)].px.get();
    for (int y = 0; y < h; ++y)
        if (!bmp.ReadSpan(y, 0, w, px + static_cast<size_t>(y) * static_cast<size_t>(w))) {
            Images.pop_back();   // cut short while read: no picture
            return -1;
        }
    return handle;
}

int LoadImageFile(const char* path, int flags) {
    if (Logging()) Log("LoadImageFile(%s)", path ? path : "");
    return LoadImage(path, nullptr);
}

int LoadImageFileOf(const char* path, const FileId& file) {
    if (Logging()) Log("LoadImageFileOf(%s)", path ? path : "");
    return LoadImage(path, &file);
}

int LoadImageTiles(const char* path, int tiles, int columns, int rows, int tileWidth,
                   int tileHeight, int* handles, int flags) {
    if (Logging())
        Log("LoadImageTiles(%s,%d,%d,%d,%d,%d)", path ? path : "", tiles, columns, rows, tileWidth,
            tileHeight);
    if (!handles || tiles <= 0) return -1;
    for (int k = 0; k < tiles; ++k) handles[k] = -1;
    if (columns <= 0 || rows <= 0 || tileWidth <= 0 || tileHeight <= 0) return -1;
    if (columns > MaxImageSide || rows > MaxImageSide || tileWidth > MaxImageSide || tileHeight > MaxImageSide)
        return -1;
    if (static_cast<int64_t>(tiles) > static_cast<int64_t>(columns) * rows) return -1;
    BmpFile bmp;
    if (!bmp.Open(path)) return -1;
    if (static_cast<int64_t>(columns) * tileWidth > bmp.Width() ||
        static_cast<int64_t>(rows) * tileHeight > bmp.Height())
        return -1;
    const int first = static_cast<int>(Images.size());
    for (int k = 0; k < tiles; ++k) NewImage(tileWidth, tileHeight, false);
    // The sheet row by row, each row's segments straight into their tiles:
    // tile k at column k % columns, row k / columns.
    const int sheetRows = (tiles + columns - 1) / columns * tileHeight;
    for (int y = 0; y < sheetRows; ++y) {
        const size_t tileRow = static_cast<size_t>(y % tileHeight) * static_cast<size_t>(tileWidth);
        for (int c = 0, k = y / tileHeight * columns; c < columns && k < tiles; ++c, ++k)
            if (!bmp.ReadSpan(y, c * tileWidth, tileWidth,
                              Images[static_cast<size_t>(first + k)].px.get() + tileRow)) {
                Images.resize(static_cast<size_t>(first));   // cut short while read: no tiles
                return -1;
            }
    }
    for (int k = 0; k < tiles; ++k) handles[k] = first + k;
    return 0;
}

int CreateBlankImage(int width, int height, int flags) {
    if (Logging()) Log("CreateBlankImage(%d,%d)", width, height);
    if (width <= 0 || height <= 0 || width > MaxImageSide || height > MaxImageSide) return -1;
    return AddImage(width, height);
}

int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int image, int useAlpha) {
    if (Logging()) Log("GetDrawScreenGraph(%d,%d,%d,%d,h%d)", x1, y1, x2, y2, image);
    Image* im = FindImage(image);
    if (!im) return -1;
    // The rectangle, clipped to the screen; copied to the image's top-left.
    int cx1 = std::max(x1, 0), cy1 = std::max(y1, 0);
    int cx2 = std::min({x2, ScreenW, cx1 + im->w}), cy2 = std::min({y2, ScreenH, cy1 + im->h});
    for (int y = cy1; y < cy2; ++y)
        std::memcpy(&im->px[static_cast<size_t>(y - cy1) * static_cast<size_t>(im->w)],
                    &Back[y * ScreenW + cx1], static_cast<size_t>(cx2 - cx1) * sizeof(uint32_t));
    return 0;
}

static FileId SavedScreenFile;

FileId LastSavedScreenFile() { return SavedScreenFile; }

int SaveScreenToFile(int x1, int y1, int x2, int y2, const char* path, int type, int jpegQuality,
                     int jpegSampling, int pngLevel) {
    if (Logging()) Log("SaveScreenToFile(%d,%d,%d,%d,%s,%d)", x1, y1, x2, y2, path ? path : "", type);
    SavedScreenFile = {};
    if (!path || type != 0) return -1;
    int cx1 = std::max(x1, 0), cy1 = std::max(y1, 0);
    int cx2 = std::min(x2, ScreenW), cy2 = std::min(y2, ScreenH);
    if (cx2 <= cx1 || cy2 <= cy1) return -1;
    const uint32_t w = static_cast<uint32_t>(cx2 - cx1), h = static_cast<uint32_t>(cy2 - cy1);
    const uint32_t rowBytes = (w * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * h;

    // 14-byte file header and 40-byte info header, little-endian.
    uint8_t head[54] = {};
    auto put16 = [&](int at, uint32_t v) { head[at] = uint8_t(v); head[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](int at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
    head[0] = 'B';
    head[1] = 'M';
    put32(2, 54 + dataBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);   // positive: rows bottom-up
    put16(26, 1);
    put16(28, 24);
    put32(34, dataBytes);
    put32(38, 2835);   // 72 dpi
    put32(42, 2835);

    // The whole picture in memory, then a new file renamed over the name:
    // whatever stood there (a symlink, a hard link) is replaced, never
    // written through.
    std::vector<uint8_t> file(sizeof head + static_cast<size_t>(dataBytes), 0);
    std::memcpy(file.data(), head, sizeof head);
    uint8_t* row = file.data() + sizeof head;
    for (int y = cy2 - 1; y >= cy1; --y, row += rowBytes) {
        const uint32_t* src = &Back[y * ScreenW + cx1];
        for (uint32_t x = 0; x < w; ++x) {
            row[x * 3 + 0] = uint8_t(src[x]);
            row[x * 3 + 1] = uint8_t(src[x] >> 8);
            row[x * 3 + 2] = uint8_t(src[x] >> 16);
        }
    }
    return ReplaceScratchFile(path, file.data(), file.size(), &SavedScreenFile);
}

bool headless::ImageInfo(int handle, int* width, int* height) {
    Image* im = FindImage(handle);
    if (!im) return false;
    if (width) *width = im->w;
    if (height) *height = im->h;
    return true;
}

uint32_t headless::ImagePixel(int handle, int x, int y) {
    Image* im = FindImage(handle);
    if (!im || x < 0 || y < 0 || x >= im->w || y >= im->h) return 0;
    return im->px[static_cast<size_t>(y) * static_cast<size_t>(im->w) + static_cast<size_t>(x)];
}
