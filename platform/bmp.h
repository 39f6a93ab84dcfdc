// Internal to platform/: BMP files read for the image table (images.cpp).
// The file is mapped once and its headers checked before anything is
// allocated: a header whose picture the file cannot hold, or an RLE
// picture, is no picture.
// Rows are then decoded straight into the caller's buffers as XRGB8888,
// the same pixels SDL_LoadBMP and a conversion to SDL_PIXELFORMAT_RGB888
// give.
#pragma once
#include <cstddef>
#include <cstdint>

struct SDL_Surface;

namespace plat {

class BmpFile {
public:
    BmpFile() = default;
    ~BmpFile();
    BmpFile(const BmpFile&) = delete;
    BmpFile& operator=(const BmpFile&) = delete;

    // Maps the regular file at path and checks it: false, with nothing kept,
    // when it is missing, not a regular file, RLE-compressed, or no BMP
    // whose picture (at most MaxImageSide a side) lies whole in the file.
    bool Open(const char* path);
    int Width() const { return w_; }
    int Height() const { return h_; }
    // Pixels x0 .. x0+n-1 of picture row y (0 = top) into out; the span
    // must lie inside the picture.
    void ReadSpan(int y, int x0, int n, uint32_t* out) const;

private:
    bool Parse();
    bool PaletteIndicesValid() const;
    bool DecodeWithSdl();
    void Close();

    const uint8_t* data_ = nullptr;   // the mapped file
    size_t size_ = 0;
    int w_ = 0, h_ = 0;
    bool topDown_ = false;
    int bpp_ = 0;
    size_t pixels_ = 0;   // offset of the first stored row
    size_t stride_ = 0;   // bytes per stored row
    int colours_ = 0;     // palette entries a pixel may index (1..256)
    uint32_t palette_[256] = {};
    // 15/16/32-bit fields: shift, width in bits and mask of each channel.
    struct Channel {
        int shift = 0, bits = 0;
        uint32_t mask = 0;
    } channel_[3];
    bool rgb565_ = false;                 // SDL's own RGB565 rounding
    SDL_Surface* decoded_ = nullptr;      // 10-bit channels, left to SDL
};

}  // namespace plat
