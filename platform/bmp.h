// Internal to platform/: BMP files read for the image table (images.cpp).
// The headers are read and checked before anything is allocated: a header
// whose picture the file cannot hold, or an RLE picture, is no picture.
// Rows are then read a band at a time and decoded straight into the
// caller's buffers as XRGB8888, the same pixels SDL_LoadBMP and a conversion
// to SDL_PIXELFORMAT_RGB888 give. The file is read, never mapped: one cut
// short meanwhile fails the read of its rows, where a mapping would end the
// process with SIGBUS.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/files.h"
#include "platform/state.h"

struct SDL_Surface;

namespace plat {

class BmpFile {
public:
    BmpFile() = default;
    ~BmpFile();
    BmpFile(const BmpFile&) = delete;
    BmpFile& operator=(const BmpFile&) = delete;

    // Opens the regular file at path and checks it: false, with nothing
    // kept, when it is missing, not a regular file, RLE-compressed, or no
    // BMP whose picture (at most MaxImageSide a side) lies whole in the
    // file; with `only`, also when the file opened is another one than that
    // (by the open descriptor's device and inode). The file stays open for
    // ReadSpan until the BmpFile goes.
    bool Open(const char* path, const FileId* only = nullptr);
    int Width() const { return w_; }
    int Height() const { return h_; }
    // Pixels x0 .. x0+n-1 of picture row y (0 = top) into out; the span
    // must lie inside the picture. False when the file no longer holds the
    // row (it was cut short since Open): the picture is then no picture.
    bool ReadSpan(int y, int x0, int n, uint32_t* out);

    // What SDL may be given whole for the pictures it decodes: any picture
    // within MaxImageSide at 32 bits, with room for its headers and palette.
    static constexpr size_t MaxPictureFileBytes = size_t(MaxImageSide) * MaxImageSide * 4 + 64 * 1024;

private:
    bool Check(size_t fileSize);
    bool Parse();
    const uint8_t* Row(int stored);
    bool PaletteIndicesValid();
    bool DecodeWithSdl(size_t size);
    void Close();

    int fd_ = -1;
    const uint8_t* data_ = nullptr;      // the headers, while Parse reads them
    size_t size_ = 0;                    // the file's size as Open found it
    std::unique_ptr<uint8_t[]> band_;    // stored rows bandFirst_ ..
    int bandFirst_ = 0, bandRows_ = 0;
    std::unique_ptr<uint8_t[]> bytes_;   // the file, for SDL to decode
    size_t end_ = 0;                     // where the last stored row ends
    size_t lastRow_ = 0;                 // the bytes of it that are read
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
