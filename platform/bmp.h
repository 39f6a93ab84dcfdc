// Internal to platform/: BMP files read for the image table (images.cpp).
// The headers are read and checked before anything is allocated: a header
// whose picture the file cannot hold, or an RLE picture, is no picture. Only
// then is the file read into memory, up to the end of its pixels: a file cut
// short meanwhile is no picture either, and nothing is mapped that could
// vanish under the decode.
// Rows are then decoded straight into the caller's buffers as XRGB8888,
// the same pixels SDL_LoadBMP and a conversion to SDL_PIXELFORMAT_RGB888
// give.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/state.h"

struct SDL_Surface;

namespace plat {

class BmpFile {
public:
    BmpFile() = default;
    ~BmpFile();
    BmpFile(const BmpFile&) = delete;
    BmpFile& operator=(const BmpFile&) = delete;

    // Reads the regular file at path and checks it: false, with nothing
    // kept, when it is missing, not a regular file, RLE-compressed, no BMP
    // whose picture (at most MaxImageSide a side) lies whole in the file, a
    // file whose pixels end beyond MaxPictureFileBytes, or a file that no
    // longer holds them (or other headers) when it is read.
    bool Open(const char* path);
    int Width() const { return w_; }
    int Height() const { return h_; }
    // Pixels x0 .. x0+n-1 of picture row y (0 = top) into out; the span
    // must lie inside the picture.
    void ReadSpan(int y, int x0, int n, uint32_t* out) const;

    // Any picture within MaxImageSide at 32 bits, with room for its headers
    // and palette: what Open may hold in memory while a picture is read.
    static constexpr size_t MaxPictureFileBytes = size_t(MaxImageSide) * MaxImageSide * 4 + 64 * 1024;

private:
    bool Read(int fd, size_t fileSize);
    bool Parse();
    bool PaletteIndicesValid() const;
    bool DecodeWithSdl();
    void Close();

    std::unique_ptr<uint8_t[]> bytes_;   // the file up to the end of its pixels
    const uint8_t* data_ = nullptr;      // the bytes Parse and ReadSpan read
    size_t size_ = 0;                    // how many of them Parse may count on
    size_t end_ = 0;                     // where the last stored row ends
    bool checkIndices_ = false;          // paletted with a short palette
    bool leaveToSdl_ = false;            // 10-bit channels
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
