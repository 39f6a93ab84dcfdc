// BMP reader for LoadImageFile and LoadImageTiles. We read BMP ourselves so
// that each picture is decoded once, straight into its image or its tiles,
// and so that a header whose picture the file cannot hold is refused before
// anything is allocated: SDL 2.26's SDL_LoadBMP allocates the whole picture
// from the header first. Here it took a 132-byte file claiming 30000 x 30000
// at 24 bits (rows times pitch past INT_MAX) as a black picture after 1.3 s
// and 2.5 GiB, and refused a 26000 x 26000 one only after 1 s and 1.9 GiB.
//
// Uncompressed 1/2/4/8-bit paletted, 15/16-bit, 24-bit and 32-bit (BI_RGB and
// BI_BITFIELDS), rows bottom-up or top-down, with the 12-byte core header or
// the 40/52/56/108/124-byte info headers, are decoded here, matching
// SDL_LoadBMP's reading of each field. RLE pictures are refused: their data
// does not bound the picture's size. 10-bit channels are handed to SDL after
// the same checks, their rows lying whole in the file.
#include "platform/bmp.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/retry.h"
#include "platform/state.h"

namespace plat {

namespace {

constexpr uint32_t BiRgb = 0, BiBitfields = 3;

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

// Channel value v of `bits` bits as 8 bits, as SDL's conversion widens it.
uint32_t ChannelTo8Bits(uint32_t v, int bits) {
    if (bits == 0) return 0;
    if (bits >= 8) return v >> (bits - 8);
    return v * 255u / ((1u << bits) - 1u);
}

}  // namespace

BmpFile::~BmpFile() { Close(); }

void BmpFile::Close() {
    if (decoded_) SDL_FreeSurface(decoded_);
    decoded_ = nullptr;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    bytes_.reset();
    band_.reset();
    bandFirst_ = bandRows_ = 0;
    data_ = nullptr;
    size_ = end_ = 0;
    checkIndices_ = leaveToSdl_ = false;
}

namespace {

// n bytes from offset at, or fewer where the file ends first.
size_t ReadAt(int fd, uint8_t* to, size_t n, size_t at) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r =
            RetryInterrupted([&] { return pread(fd, to + got, n - got, static_cast<off_t>(at + got)); });
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

// The longest headers with a whole palette: all that Parse reads before
// the pixels.
constexpr size_t HeadBytes = 14 + 124 + 256 * 4;

// The most bytes of stored rows read at once: at least two rows of the
// widest picture, few enough to stay in the cache.
constexpr size_t BandBytes = 64 * 1024;

}  // namespace

bool BmpFile::Open(const char* path, const FileId* only) {
    Close();
    if (!path) return false;
    // Non-blocking: a FIFO named like a picture must not hang the open.
    fd_ = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return false;
    struct stat st{};
    const bool ok = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 26 &&
                    (!only || FileIdOf(st) == *only) &&
                    Check(static_cast<size_t>(st.st_size));
    if (!ok) Close();
    return ok;
}

// The headers read and checked against the size fstat gave; the pixels are
// read later, a band of rows at a time (Row). A file that shrank in between
// reads short there.
bool BmpFile::Check(size_t fileSize) {
    uint8_t head[HeadBytes];
    const size_t headSize = std::min(fileSize, HeadBytes);
    if (ReadAt(fd_, head, headSize, 0) != headSize) return false;
    data_ = head;
    size_ = fileSize;
    const bool parsed = Parse();
    data_ = nullptr;
    if (!parsed) return false;
    if (checkIndices_ && !PaletteIndicesValid()) return false;
    if (!leaveToSdl_) return true;
    // SDL decodes from the whole file up to the end of the pixels, which
    // must still start with the headers checked.
    const size_t want = std::max(end_, headSize);
    if (want > MaxPictureFileBytes) return false;
    bytes_ = std::make_unique_for_overwrite<uint8_t[]>(want);
    if (ReadAt(fd_, bytes_.get(), want, 0) != want || std::memcmp(bytes_.get(), head, headSize) != 0)
        return false;
    return DecodeWithSdl(want);
}

// Stored row `stored`, from the band of rows last read, or after reading the
// band around it. The rows are asked for in one direction through the file
// (from its end backward for a bottom-up picture, read top row first), so a
// new band reaches on in that direction and each is read once. nullptr when
// the file no longer holds the band.
const uint8_t* BmpFile::Row(int stored) {
    if (stored < bandFirst_ || stored >= bandFirst_ + bandRows_) {
        const size_t fit = std::max<size_t>(BandBytes / stride_, 1);
        const int perBand = static_cast<int>(std::min(fit, size_t(h_)));
        if (!band_) band_ = std::make_unique_for_overwrite<uint8_t[]>(size_t(perBand) * stride_);
        const bool backward = bandRows_ ? stored < bandFirst_ : !topDown_;
        const int first = backward ? std::max(0, stored - perBand + 1) : std::min(stored, h_ - perBand);
        const size_t bytes = size_t(perBand - 1) * stride_ + (first + perBand == h_ ? lastRow_ : stride_);
        bandRows_ = 0;
        if (ReadAt(fd_, band_.get(), bytes, pixels_ + size_t(first) * stride_) != bytes) return nullptr;
        bandFirst_ = first;
        bandRows_ = perBand;
    }
    return band_.get() + size_t(stored - bandFirst_) * stride_;
}

bool BmpFile::Parse() {
    const uint8_t* d = data_;
    if (d[0] != 'B' || d[1] != 'M') return false;
    const uint32_t offBits = Le32(d + 10);
    const uint32_t infoSize = Le32(d + 14);
    const bool core = infoSize == 12;
    if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return false;
    const size_t headersEnd = 14 + size_t(infoSize);
    if (headersEnd > size_) return false;

    int64_t w, h;
    uint32_t compression = BiRgb, coloursUsed = 0;
    if (core) {
        w = Le16(d + 18);
        h = Le16(d + 20);
        bpp_ = static_cast<int>(Le16(d + 24));
    } else {
        w = static_cast<int32_t>(Le32(d + 18));
        h = static_cast<int32_t>(Le32(d + 22));
        bpp_ = static_cast<int>(Le16(d + 28));
        compression = Le32(d + 30);
        coloursUsed = Le32(d + 46);
    }
    topDown_ = h < 0;
    if (topDown_) h = -h;
    if (w <= 0 || h <= 0 || w > MaxImageSide || h > MaxImageSide) return false;
    w_ = static_cast<int>(w);
    h_ = static_cast<int>(h);

    // Not RLE (BI_RLE8, BI_RLE4): SDL would allocate what its header claims.
    if (compression != BiRgb && !(compression == BiBitfields && (bpp_ == 16 || bpp_ == 32))) return false;
    if (bpp_ != 1 && bpp_ != 2 && bpp_ != 4 && bpp_ != 8 && bpp_ != 15 && bpp_ != 16 && bpp_ != 24 &&
        bpp_ != 32)
        return false;

    // The pixel data must start after the headers and lie whole in the file:
    // every stored row, its padding too except where SDL reads a packed row
    // bytewise (1, 2 and 4 bits).
    if (offBits < headersEnd || offBits >= size_) return false;
    pixels_ = offBits;
    const int storedBits = bpp_ == 15 ? 16 : bpp_;
    stride_ = ((size_t(w_) * size_t(storedBits) + 31) / 32) * 4;
    lastRow_ = bpp_ < 8 ? (size_t(w_) * size_t(bpp_) + 7) / 8 : stride_;
    end_ = pixels_ + (size_t(h_) - 1) * stride_ + lastRow_;
    if (end_ > size_) return false;

    if (bpp_ <= 8) {
        // SDL reads up to 256 entries (more is taken as 256, none as all);
        // only the first 2^bpp can be indexed.
        colours_ = coloursUsed == 0 || coloursUsed > 256 ? 256 : static_cast<int>(coloursUsed);
        const int stored = colours_ < (1 << bpp_) ? colours_ : (1 << bpp_);
        const size_t entry = core ? 3 : 4;
        if (headersEnd + size_t(stored) * entry > size_) return false;
        for (int i = 0; i < stored; ++i) {
            const uint8_t* e = d + headersEnd + size_t(i) * entry;
            palette_[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        }
        // A pixel beyond a short palette makes SDL refuse the picture: Check
        // looks through the pixels.
        checkIndices_ = colours_ < (1 << bpp_);
        return true;
    }
    if (bpp_ == 24) return true;

    uint32_t r = 0, g = 0, b = 0, a = 0;
    if (compression == BiBitfields) {
        if (14 + 40 + 12 > size_) return false;   // the three masks follow a 40-byte header
        r = Le32(d + 54);
        g = Le32(d + 58);
        b = Le32(d + 62);
        if (infoSize >= 56) a = Le32(d + 66);
    } else if (bpp_ == 32) {
        r = 0x00FF0000, g = 0x0000FF00, b = 0x000000FF, a = 0xFF000000;
    } else {
        r = 0x7C00, g = 0x03E0, b = 0x001F;
    }
    // SDL takes only the layouts it names (and a default for no masks).
    const uint32_t format = SDL_MasksToPixelFormatEnum(storedBits, r, g, b, a);
    if (format == SDL_PIXELFORMAT_UNKNOWN) return false;
    leaveToSdl_ = format == SDL_PIXELFORMAT_ARGB2101010;
    if (leaveToSdl_) return true;
    int depth = 0;
    if (!SDL_PixelFormatEnumToMasks(format, &depth, &r, &g, &b, &a)) return false;
    const uint32_t masks[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        Channel& ch = channel_[c];
        ch.mask = masks[c];
        ch.shift = ch.mask ? __builtin_ctz(ch.mask) : 0;
        ch.bits = __builtin_popcount(ch.mask);
    }
    rgb565_ = format == SDL_PIXELFORMAT_RGB565;
    return true;
}

bool BmpFile::PaletteIndicesValid() {
    for (int row = 0; row < h_; ++row) {
        const uint8_t* p = Row(row);
        if (!p) return false;
        for (int x = 0; x < w_; ++x) {
            const int bit = x * bpp_;
            const int index = (p[bit >> 3] >> (8 - bpp_ - (bit & 7))) & ((1 << bpp_) - 1);
            if (index >= colours_) return false;
        }
    }
    return true;
}

// The formats we leave to SDL, decoded from the file's bytes once the checks
// passed.
bool BmpFile::DecodeWithSdl(size_t size) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_.get(), static_cast<int>(std::min<size_t>(size, INT_MAX)));
    if (!rw) return false;
    SDL_Surface* raw = SDL_LoadBMP_RW(rw, 1);
    if (!raw) return false;
    decoded_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(raw);
    return decoded_ && decoded_->w == w_ && decoded_->h == h_;
}

bool BmpFile::ReadSpan(int y, int x0, int n, uint32_t* out) {
    if (decoded_) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(decoded_->pixels) +
                                                            size_t(y) * size_t(decoded_->pitch));
        for (int i = 0; i < n; ++i) out[i] = row[x0 + i] & 0x00FFFFFFu;
        return true;
    }
    const uint8_t* row = Row(topDown_ ? y : h_ - 1 - y);
    if (!row) return false;
    switch (bpp_) {
    case 24: {
        const uint8_t* p = row + size_t(x0) * 3;
        int i = 0;
        // Four-byte loads while a whole word lies in the row.
        for (; i + 1 < n; ++i, p += 3) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            out[i] = v & 0x00FFFFFFu;
        }
        for (; i < n; ++i, p += 3) out[i] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        return true;
    }
    case 32:
    case 16:
    case 15: {
        const int bytes = bpp_ == 32 ? 4 : 2;
        const uint8_t* p = row + size_t(x0) * size_t(bytes);
        if (bpp_ == 32 && channel_[0].mask == 0x00FF0000u && channel_[1].mask == 0x0000FF00u &&
            channel_[2].mask == 0x000000FFu) {
            for (int i = 0; i < n; ++i, p += 4) out[i] = Le32(p) & 0x00FFFFFFu;
            return true;
        }
        for (int i = 0; i < n; ++i, p += bytes) {
            const uint32_t v = bytes == 4 ? Le32(p) : Le16(p);
            uint32_t c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = ChannelTo8Bits((v & channel_[k].mask) >> channel_[k].shift, channel_[k].bits);
            // SDL's RGB565 blitter rounds green its own way.
            if (rgb565_) c[1] = (((v >> 5) & 63u) << 2) + ((v >> 5) & 63u) / 24;
            out[i] = c[0] << 16 | c[1] << 8 | c[2];
        }
        return true;
    }
    case 8:
        for (int i = 0; i < n; ++i) out[i] = palette_[row[x0 + i]];
        return true;
    default: {
        const int mask = (1 << bpp_) - 1;
        for (int i = 0; i < n; ++i) {
            const int bit = (x0 + i) * bpp_;
            out[i] = palette_[(row[bit >> 3] >> (8 - bpp_ - (bit & 7))) & mask];
        }
        return true;
    }
    }
}

}  // namespace plat
