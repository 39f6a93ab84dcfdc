// Pictures as LoadImageFile and LoadImageTiles read them: every BMP layout
// we decode gives the pixels SDL_LoadBMP plus a conversion to RGB888 gives
// (built here byte by byte, and every generated picture of the game), a
// header whose picture the file cannot hold, or an RLE picture, is refused
// before anything is allocated, by us or by SDL, and a file cut short while
// it is read is refused too (tests/shims/cut_after_fstat.cpp, linked in,
// cuts it).
#include <gtest/gtest.h>

#include <SDL.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/run_folder.h"

// Bytes asked for through operator new and SDL's allocator while armed; a
// request above 64 MiB while armed is refused, so a regression fails the
// test instead of paging the machine out. GCC cannot see that the replaced
// new and delete pair malloc with free, hence the pragma.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<bool> gArmed{false};
static std::atomic<size_t> gBytes{0};
static constexpr size_t kRefuseAbove = size_t(64) << 20;

static bool Count(size_t size) {
    if (!gArmed) return true;
    gBytes += size;
    return size <= kRefuseAbove;
}

void* operator new(std::size_t size) {
    if (Count(size))
        if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

SDL_malloc_func gMalloc;
SDL_calloc_func gCalloc;
SDL_realloc_func gRealloc;
SDL_free_func gFree;

void* CountingMalloc(size_t n) { return Count(n) ? gMalloc(n) : nullptr; }
void* CountingCalloc(size_t n, size_t size) {
    if (size && n > SIZE_MAX / size) return nullptr;
    return Count(n * size) ? gCalloc(n, size) : nullptr;
}
void* CountingRealloc(void* p, size_t n) { return Count(n) ? gRealloc(p, n) : nullptr; }

// ---- BMP files built byte by byte ----------------------------------------------

constexpr uint32_t BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3;

struct Layout {
    const char* name;
    int header = 40;   // info header size: 12, 40, 52, 56, 108 or 124
    int bpp = 24;
    uint32_t compression = BiRgb;
    uint32_t masks[4] = {};   // R, G, B, A; written for BI_BITFIELDS
    uint32_t coloursUsed = 0;
    int w = 9, h = 5;         // h < 0: rows stored top-down
    int indexBelow = 0;       // paletted: pixel indices below this (0: any)
    bool lastRowUnpadded = false;   // the file ends with the last stored row's pixels
};

void Put(std::string& b, size_t at, uint32_t v, int bytes) {
    if (b.size() < at + size_t(bytes)) b.resize(at + size_t(bytes));
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}

// The file for a layout; pixel bytes, palette, padding and unused mask
// fields are random, from a seed of the layout's name.
std::string Build(const Layout& l) {
    std::mt19937 rng(static_cast<uint32_t>(std::hash<std::string>{}(l.name)));
    auto byte = [&rng] { return static_cast<uint32_t>(rng() & 0xFF); };
    const int w = l.w, h = std::abs(l.h);
    std::string b;
    Put(b, 0, 'B' | 'M' << 8, 2);
    Put(b, 14, uint32_t(l.header), 4);
    if (l.header == 12) {
        Put(b, 18, uint32_t(w), 2);
        Put(b, 20, uint32_t(h), 2);
        Put(b, 22, 1, 2);
        Put(b, 24, uint32_t(l.bpp), 2);
    } else {
        Put(b, 18, uint32_t(w), 4);
        Put(b, 22, uint32_t(l.h), 4);
        Put(b, 26, 1, 2);
        Put(b, 28, uint32_t(l.bpp), 2);
        Put(b, 30, l.compression, 4);
        Put(b, 38, 2835, 4);
        Put(b, 42, 2835, 4);
        Put(b, 46, l.coloursUsed, 4);
        b.resize(14 + size_t(l.header));
        // Mask fields of the longer headers: random unless they count.
        for (size_t at = 54; at + 4 <= b.size() && at < 70; at += 4) Put(b, at, uint32_t(rng()), 4);
        if (l.compression == BiBitfields) {
            for (int c = 0; c < 3; ++c) Put(b, 54 + 4 * size_t(c), l.masks[c], 4);
            if (l.header >= 56) Put(b, 66, l.masks[3], 4);
        }
    }
    size_t at = b.size();
    if (l.bpp <= 8) {
        const int entries = l.coloursUsed ? int(l.coloursUsed) : 1 << l.bpp;
        for (int i = 0; i < entries; ++i) {
            Put(b, at, byte() | byte() << 8 | byte() << 16 | byte() << 24, l.header == 12 ? 3 : 4);
            at += l.header == 12 ? 3 : 4;
        }
    }
    Put(b, 10, uint32_t(at), 4);
    const int limit = l.indexBelow ? l.indexBelow : (l.bpp <= 8 ? 1 << l.bpp : 256);
    auto index = [&] { return static_cast<uint32_t>(rng() % uint32_t(limit)); };
    if (l.compression == BiRle8 || l.compression == BiRle4) {
        // Runs of 1..5 pixels per row, an end-of-line after each row and an
        // end of picture; RLE4 runs alternate two indices.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w;) {
                const int n = std::min<int>(w - x, 1 + int(rng() % 5));
                const uint32_t v = l.compression == BiRle8 ? index() : index() << 4 | index();
                b += char(n);
                b += char(v);
                x += n;
            }
            b += '\0', b += '\0';
        }
        b += '\0', b += '\1';
        return b;
    }
    const int storedBits = l.bpp == 15 ? 16 : l.bpp;
    const size_t stride = (size_t(w) * size_t(storedBits) + 31) / 32 * 4;
    for (int y = 0; y < h; ++y) {
        std::string row(stride, '\0');
        for (char& c : row) c = char(byte());   // padding stays random
        if (l.bpp <= 8)
            for (int x = 0; x < w; ++x) {
                const int bit = x * l.bpp, shift = 8 - l.bpp - (bit & 7);
                uint8_t& cell = reinterpret_cast<uint8_t&>(row[size_t(bit >> 3)]);
                cell = uint8_t((cell & ~(((1 << l.bpp) - 1) << shift)) | index() << shift);
            }
        b += row;
    }
    if (l.lastRowUnpadded) b.resize(b.size() - stride + (size_t(w) * size_t(storedBits) + 7) / 8);
    return b;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

// The picture as the SDL path reads it: XRGB8888 rows, or none.
struct Picture {
    bool ok = false;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};

Picture ReadWithSdl(const std::string& path) {
    Picture p;
    SDL_Surface* raw = SDL_LoadBMP(path.c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(raw);
    if (!s) return p;
    p.ok = true;
    p.w = s->w;
    p.h = s->h;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            p.px.push_back(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                             y * s->pitch)[x] & 0x00FFFFFFu);
    SDL_FreeSurface(s);
    return p;
}

// Compares image `handle` with rows x0.., y0.. of the SDL picture; reports
// the first difference and how many there are.
void ExpectSame(const Picture& sdl, int handle, int x0, int y0, int w, int h, const std::string& what) {
    int iw = 0, ih = 0;
    ASSERT_TRUE(headless::ImageInfo(handle, &iw, &ih)) << what;
    ASSERT_EQ(iw, w) << what;
    ASSERT_EQ(ih, h) << what;
    int differ = 0;
    std::string first;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t want = sdl.px[size_t(y0 + y) * size_t(sdl.w) + size_t(x0 + x)];
            const uint32_t got = headless::ImagePixel(handle, x, y);
            if (got != want && differ++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, " at (%d,%d): %06x, SDL %06x", x, y, got, want);
                first = text;
            }
        }
    EXPECT_EQ(differ, 0) << what << first;
}

// LoadImageFile against the SDL path: the same answer, the same pixels.
// True when SDL reads the picture.
bool ExpectLoadsAsSdl(const std::string& path, const std::string& what) {
    const Picture sdl = ReadWithSdl(path);
    const int handle = LoadImageFile(path.c_str(), 0);
    EXPECT_EQ(handle >= 0, sdl.ok) << what << (sdl.ok ? "" : " (SDL refuses it)");
    if (sdl.ok && handle >= 0) ExpectSame(sdl, handle, 0, 0, sdl.w, sdl.h, what);
    return sdl.ok;
}

class BmpTest : public HeadlessPlatformTest {};

TEST_F(BmpTest, EveryLayoutGivesThePixelsOfTheSdlPath) {
    const Layout layouts[] = {
        {"24-bit", 40, 24},
        {"24-bit top-down", 40, 24, BiRgb, {}, 0, 9, -5},
        {"24-bit wide", 40, 24, BiRgb, {}, 0, 67, 33},
        {"24-bit one pixel", 40, 24, BiRgb, {}, 0, 1, 1},
        {"24-bit core header", 12, 24},
        {"24-bit V4 header", 108, 24},
        {"24-bit V5 header top-down", 124, 24, BiRgb, {}, 0, 10, -3},
        {"32-bit", 40, 32},
        {"32-bit top-down", 40, 32, BiRgb, {}, 0, 6, -4},
        {"32-bit core header", 12, 32},
        {"32-bit fields XRGB", 40, 32, BiBitfields, {0xFF0000, 0xFF00, 0xFF, 0}},
        {"32-bit fields XBGR", 40, 32, BiBitfields, {0xFF, 0xFF00, 0xFF0000, 0}},
        {"32-bit fields RGBX", 52, 32, BiBitfields, {0xFF000000, 0xFF0000, 0xFF00, 0}},
        {"32-bit fields BGRX", 40, 32, BiBitfields, {0xFF00, 0xFF0000, 0xFF000000, 0}},
        {"32-bit fields ARGB", 124, 32, BiBitfields, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
        {"32-bit fields RGBA", 108, 32, BiBitfields, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}},
        {"32-bit fields no masks", 40, 32, BiBitfields, {0, 0, 0, 0}},
        {"32-bit fields 10-bit", 56, 32, BiBitfields, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}},
        {"32-bit fields unknown", 40, 32, BiBitfields, {0xFF0000, 0xFF, 0xFF00, 0}},
        {"16-bit", 40, 16, BiRgb, {}, 0, 7, 5},
        {"16-bit top-down V5", 124, 16, BiRgb, {}, 0, 7, -5},
        {"15-bit", 40, 15, BiRgb, {}, 0, 7, 5},
        {"16-bit fields 565", 40, 16, BiBitfields, {0xF800, 0x07E0, 0x001F, 0}, 0, 64, 8},
        {"16-bit fields BGR565", 52, 16, BiBitfields, {0x001F, 0x07E0, 0xF800, 0}, 0, 64, 8},
        {"16-bit fields 555", 40, 16, BiBitfields, {0x7C00, 0x03E0, 0x001F, 0}, 0, 64, 8},
        {"16-bit fields 1555", 56, 16, BiBitfields, {0x7C00, 0x03E0, 0x001F, 0x8000}, 0, 64, 8},
        {"16-bit fields 4444", 124, 16, BiBitfields, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0, 64, 8},
        {"16-bit fields 5551", 108, 16, BiBitfields, {0xF800, 0x07C0, 0x003E, 0x0001}, 0, 64, 8},
        {"16-bit fields no masks", 40, 16, BiBitfields, {0, 0, 0, 0}, 0, 64, 8},
        {"16-bit fields 444", 40, 16, BiBitfields, {0x0F00, 0x00F0, 0x000F, 0}},
        {"8-bit", 40, 8, BiRgb, {}, 0, 31, 7},
        {"8-bit top-down", 40, 8, BiRgb, {}, 0, 31, -7},
        {"8-bit short palette", 40, 8, BiRgb, {}, 100, 31, 7, 100},
        {"8-bit index past the palette", 40, 8, BiRgb, {}, 100, 31, 7},
        {"8-bit core header", 12, 8, BiRgb, {}, 0, 13, 4},
        {"8-bit V5 header", 124, 8, BiRgb, {}, 0, 13, 4},
        {"4-bit", 40, 4, BiRgb, {}, 0, 9, 5},
        {"4-bit top-down", 40, 4, BiRgb, {}, 0, 9, -5},
        {"4-bit short palette", 40, 4, BiRgb, {}, 10, 9, 5, 10},
        {"4-bit index past the palette", 40, 4, BiRgb, {}, 10, 9, 5},
        {"4-bit core header", 12, 4, BiRgb, {}, 0, 9, 5},
        {"2-bit", 40, 2, BiRgb, {}, 0, 11, 5},
        {"1-bit", 40, 1, BiRgb, {}, 0, 13, 5},
        {"1-bit top-down", 40, 1, BiRgb, {}, 0, 13, -5},
        {"1-bit wide", 40, 1, BiRgb, {}, 0, 70, 3},
        {"1-bit core header", 12, 1, BiRgb, {}, 0, 13, 5},
        // Packed rows SDL reads bytewise: the last row's padding may be
        // missing from the file, in a band of its own or with the rest.
        {"1-bit, the last row unpadded", 40, 1, BiRgb, {}, 0, 13, 5, 0, true},
        {"2-bit top-down, the last row unpadded", 40, 2, BiRgb, {}, 0, 11, -5, 0, true},
        {"4-bit, the last row unpadded", 40, 4, BiRgb, {}, 0, 9, 5, 0, true},
        {"4-bit in bands, the last row unpadded", 40, 4, BiRgb, {}, 0, 1001, 300, 0, true},
        {"1-bit top-down in bands, the last row unpadded", 40, 1, BiRgb, {}, 0, 4001, -300, 0, true},
    };
    int loaded = 0;
    for (const Layout& l : layouts) {
        WriteFile("p.bmp", Build(l));
        loaded += ExpectLoadsAsSdl("p.bmp", l.name);
    }
    // All but the four SDL refuses (two unknown mask sets, two pictures
    // with indices past their palette) are pictures, not agreed refusals.
    EXPECT_EQ(loaded, static_cast<int>(std::size(layouts)) - 4);
}

// Sub-byte and odd-width spans: tiles start in the middle of a byte or a
// pixel word, and the sheet has a spare column and row.
TEST_F(BmpTest, TilesGiveThePixelsOfTheSdlPath) {
    const Layout sheets[] = {
        {"1-bit sheet", 40, 1, BiRgb, {}, 0, 3 * 5 + 2, 2 * 3 + 1},
        {"2-bit sheet", 40, 2, BiRgb, {}, 0, 3 * 5 + 2, 2 * 3 + 1},
        {"4-bit sheet top-down", 40, 4, BiRgb, {}, 0, 3 * 5 + 2, -(2 * 3 + 1)},
        {"8-bit sheet", 40, 8, BiRgb, {}, 0, 3 * 5 + 2, 2 * 3 + 1},
        {"16-bit 565 sheet", 40, 16, BiBitfields, {0xF800, 0x07E0, 0x001F, 0}, 0, 3 * 5 + 2, 2 * 3 + 1},
        {"24-bit sheet", 40, 24, BiRgb, {}, 0, 3 * 5 + 2, 2 * 3 + 1},
        {"32-bit sheet top-down", 40, 32, BiRgb, {}, 0, 3 * 5 + 2, -(2 * 3 + 1)},
    };
    for (const Layout& l : sheets) {
        WriteFile("sheet.bmp", Build(l));
        const Picture sdl = ReadWithSdl("sheet.bmp");
        ASSERT_TRUE(sdl.ok) << l.name;
        int handles[6];
        // Five 5x3 tiles of a 3x2 grid.
        ASSERT_EQ(LoadImageTiles("sheet.bmp", 5, 3, 2, 5, 3, handles, 0), 0) << l.name;
        for (int k = 0; k < 5; ++k)
            ExpectSame(sdl, handles[k], (k % 3) * 5, (k / 3) * 3, 5, 3, std::string(l.name) + " tile " + std::to_string(k));
    }
}

// Every picture the game ships, whole, and as the tile sheets the game cuts.
TEST_F(BmpTest, GeneratedPicturesGiveThePixelsOfTheSdlPath) {
    const std::string img = std::string(RunDir()) + "/img/";
    std::vector<std::string> names;
    if (DIR* d = opendir(img.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0) names.push_back(name);
        }
        closedir(d);
    }
    ASSERT_GE(names.size(), 30u) << "the generated pictures are missing from " << img;
    for (const std::string& name : names) ExpectLoadsAsSdl(img + name, name);

    struct Sheet { const char* name; int tiles, columns, rows, w, h; } sheets[] = {
        {"numbers2.bmp", 20, 10, 2, 30, 38},
        {"txt_menubutton.bmp", 8, 2, 4, 210, 30},
        {"player.bmp", 4, 4, 1, 50, 60},
    };
    for (const Sheet& s : sheets) {
        const Picture sdl = ReadWithSdl(img + s.name);
        ASSERT_TRUE(sdl.ok) << s.name;
        int handles[20];
        ASSERT_EQ(LoadImageTiles((img + s.name).c_str(), s.tiles, s.columns, s.rows, s.w, s.h, handles, 0), 0);
        for (int k = 0; k < s.tiles; ++k)
            ExpectSame(sdl, handles[k], (k % s.columns) * s.w, (k / s.columns) * s.h, s.w, s.h,
                       std::string(s.name) + " tile " + std::to_string(k));
    }
}

// Pictures are read into buffers that are not cleared first; a blank image
// must still come out black, also where freed pictures left their pixels.
TEST_F(BmpTest, BlankImagesStayBlackAfterPicturesWereFreed) {
    Layout l{"white 24-bit", 40, 24, BiRgb, {}, 0, 50, 60};
    std::string bytes = Build(l);
    std::fill(bytes.begin() + 54, bytes.end(), '\xFF');
    WriteFile("white.bmp", bytes);
    for (int i = 0; i < 8; ++i) ASSERT_GE(LoadImageFile("white.bmp", 0), 0);
    EXPECT_EQ(headless::ImagePixel(0, 10, 10), 0xFFFFFFu);
    EndLibrary();
    ASSERT_EQ(StartLibrary(), 0);
    for (int i = 0; i < 8; ++i) {
        const int image = CreateBlankImage(50, 60, 0);
        ASSERT_GE(image, 0);
        int lit = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 50; ++x) lit += headless::ImagePixel(image, x, y) != 0;
        EXPECT_EQ(lit, 0) << "blank image " << i;
    }
}

// ---- headers the file cannot back --------------------------------------------

class ImpossibleHeaderTest : public BmpTest {
protected:
    void SetUp() override {
        BmpTest::SetUp();
        SDL_GetMemoryFunctions(&gMalloc, &gCalloc, &gRealloc, &gFree);
        // SDL's own functions stay underneath, so blocks allocated before or
        // after are freed by the same allocator.
        ASSERT_EQ(SDL_SetMemoryFunctions(CountingMalloc, CountingCalloc, CountingRealloc, gFree), 0);
    }
    void TearDown() override {
        gArmed = false;
        SDL_SetMemoryFunctions(gMalloc, gCalloc, gRealloc, gFree);
        BmpTest::TearDown();
    }
    // Bytes allocated by a load of path, whole and as one tile.
    size_t BytesToRefuse(const std::string& path, const std::string& what) {
        gBytes = 0;
        gArmed = true;
        const int image = LoadImageFile(path.c_str(), 0);
        int tile = 7;
        const int tiles = LoadImageTiles(path.c_str(), 1, 1, 1, 1, 1, &tile, 0);
        gArmed = false;
        EXPECT_EQ(image, -1) << what;
        EXPECT_EQ(tiles, -1) << what;
        EXPECT_EQ(tile, -1) << what;
        return gBytes;
    }
};

std::string With(std::string bytes, size_t at, uint32_t v, int width = 4) {
    Put(bytes, at, v, width);
    return bytes;
}

// A 60-byte RLE picture of one palette entry whose header claims 8192 x
// 8192 and whose data is one end-of-picture code.
std::string HugeRleOfOneCode(int bpp, uint32_t compression) {
    std::string b = Build({"one code", 40, bpp, compression, {}, 1, 1, 1});
    b.resize(54 + 4);
    b += '\0', b += '\1';
    return With(With(b, 18, 8192), 22, 8192);
}

TEST_F(ImpossibleHeaderTest, AreRefusedBeforeAnyAllocation) {
    const std::string good = Build({"4x3 24-bit", 40, 24, BiRgb, {}, 0, 4, 3});
    const std::string good8 = Build({"4x3 8-bit", 40, 8, BiRgb, {}, 0, 4, 3});
    ASSERT_TRUE(ReadWithSdl((WriteFile("good.bmp", good), "good.bmp")).ok);
    // 8193 pixels of one row, all present in the file, one more than allowed.
    const std::string tooWide = Build({"8193x1", 40, 24, BiRgb, {}, 0, 8193, 1});
    struct Case {
        const char* name;
        std::string bytes;
        bool sdlReadsIt = false;   // a picture SDL_LoadBMP reads
    } cases[] = {
        {"wrong magic", With(good, 0, 'B' | 'N' << 8, 2)},
        {"magic reversed", With(good, 0, 'M' | 'B' << 8, 2)},
        {"empty file", ""},
        {"file header only", good.substr(0, 14)},
        {"info header cut short", good.substr(0, 14 + 30)},
        {"info size beyond the file", With(good, 14, 0xFFFFFFF0u)},
        {"info size unknown", With(good, 14, 20)},
        {"width 0", With(good, 18, 0)},
        {"height 0", With(good, 22, 0)},
        {"width negative", With(good, 18, uint32_t(-4))},
        {"height INT_MIN", With(good, 22, 0x80000000u)},
        {"width huge", With(good, 18, 1000000)},
        {"height huge", With(good, 22, 1000000)},
        {"top-down height huge", With(good, 22, uint32_t(-1000000))},
        {"8000 x 8000 in a tiny file", With(With(good, 18, 8000), 22, 8000)},
        {"8192 x 8192 32-bit in a tiny file", With(With(With(good, 18, 8192), 22, 8192), 28, 32, 2)},
        {"one pixel wider than allowed", tooWide},
        {"pixel offset past the end", With(good, 10, uint32_t(good.size()))},
        {"pixel offset far past the end", With(good, 10, 0xFFFFFFF0u)},
        {"pixel offset inside the header", With(good, 10, 20)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"last row missing", good.substr(0, good.size() - 12)},
        {"0 bits", With(good, 28, 0, 2)},
        {"7 bits", With(good, 28, 7, 2)},
        {"3 bits", With(good, 28, 3, 2)},
        {"64 bits", With(good, 28, 64, 2)},
        {"JPEG compression", With(good, 30, 4)},
        {"PNG compression", With(good, 30, 5)},
        {"compression 99", With(good, 30, 99)},
        {"RLE8 at 24 bits", With(good, 30, BiRle8)},
        {"bit fields at 24 bits", With(good, 30, BiBitfields)},
        {"palette cut short", good8.substr(0, 54 + 40)},
        {"pixel data of 8000 rows of 8 bits missing", With(good8, 22, 8000)},
        {"10-bit fields 8192 x 8192 in a tiny file",
         With(With(Build({"10-bit", 56, 32, BiBitfields, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}}), 18, 8192), 22,
              8192)},
        // RLE pictures are refused whole, however small or large.
        {"RLE8 8192 x 8192 of one code", HugeRleOfOneCode(8, BiRle8)},
        {"RLE4 8192 x 8192 of one code", HugeRleOfOneCode(4, BiRle4)},
        {"RLE8 17 x 6", Build({"RLE8", 40, 8, BiRle8, {}, 0, 17, 6}), true},
        {"RLE4 17 x 6", Build({"RLE4", 40, 4, BiRle4, {}, 0, 17, 6}), true},
        {"RLE8 sheet 17 x 7", Build({"RLE8 sheet", 40, 8, BiRle8, {}, 0, 3 * 5 + 2, 2 * 3 + 1}), true},
    };
    for (const Case& c : cases) {
        WriteFile("bad.bmp", c.bytes);
        if (c.sdlReadsIt) {
            EXPECT_TRUE(ReadWithSdl("bad.bmp").ok) << c.name << ": SDL refuses it too";
        }
        EXPECT_EQ(BytesToRefuse("bad.bmp", c.name), 0u) << c.name << ": allocated before refusing";
    }
}

TEST_F(ImpossibleHeaderTest, NonFilesAreRefusedAtOnce) {
    ASSERT_EQ(mkdir("folder.bmp", 0700), 0);
    ASSERT_EQ(mkfifo("fifo.bmp", 0600), 0);
    alarm(20);   // a FIFO without a writer must not block the open
    for (const char* path : {"folder.bmp", "fifo.bmp", "/dev/null", "/dev/zero", "missing.bmp"})
        EXPECT_EQ(BytesToRefuse(path, path), 0u) << path;
    alarm(0);
    int tile = 3;
    EXPECT_EQ(LoadImageFile(nullptr, 0), -1);
    EXPECT_EQ(LoadImageTiles(nullptr, 1, 1, 1, 1, 1, &tile, 0), -1);
    EXPECT_EQ(tile, -1);
}

// ---- a file cut short while it is read ------------------------------------------

// cut.bmp loaded while the linked-in fstat cuts it to `keep` bytes right after
// the loader took its size, as when new pictures are copied into img/ while
// the game starts.
class CutWhileReadTest : public BmpTest {
protected:
    void TearDown() override {
        Disarm();
        BmpTest::TearDown();
    }
    static void Disarm() {
        unsetenv("TF_CUT_FILE");
        unsetenv("TF_CUT_TO");
    }
    // What a load gives, and the file's size after it (the cut happened).
    struct Load {
        int handle;
        off_t sizeAfter;
    };
    template <typename Loader>
    Load Cut(const std::string& bytes, size_t keep, Loader load) {
        WriteFile("cut.bmp", bytes);
        setenv("TF_CUT_FILE", "/cut.bmp", 1);
        setenv("TF_CUT_TO", std::to_string(keep).c_str(), 1);
        const int handle = load();
        Disarm();
        struct stat st{};
        EXPECT_EQ(stat("cut.bmp", &st), 0);
        return {handle, st.st_size};
    }
};

TEST_F(CutWhileReadTest, CountsAsMissingUnlessItsPixelsAreWhole) {
    struct Case {
        const char* name;
        Layout layout;
        long keep;          // bytes kept; negative: the file's size less that many
        size_t after = 0;   // bytes after the pixels, in the file as written
        bool loads = false;
    } cases[] = {
        {"nothing left", {"24-bit", 40, 24, BiRgb, {}, 0, 67, 33}, 0},
        {"the info header cut", {"24-bit", 40, 24, BiRgb, {}, 0, 67, 33}, 30},
        {"the headers whole, no pixels", {"24-bit", 40, 24, BiRgb, {}, 0, 67, 33}, 54},
        {"the last byte gone", {"24-bit", 40, 24, BiRgb, {}, 0, 67, 33}, -1},
        {"top-down, half the rows gone", {"24-bit", 40, 24, BiRgb, {}, 0, 67, -33}, -(16 * 204)},
        {"core header, the last row gone", {"24-bit core", 12, 24, BiRgb, {}, 0, 9, 5}, -28},
        {"short palette, the last row gone", {"8-bit short", 40, 8, BiRgb, {}, 100, 31, 7, 100}, -32},
        {"1-bit, a pixel byte of the last row gone", {"1-bit", 40, 1, BiRgb, {}, 0, 70, 3}, -4},
        {"10-bit fields for SDL, the last byte gone",
         {"10-bit", 56, 32, BiBitfields, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}}, -1},
        {"only the bytes after the pixels gone", {"24-bit", 40, 24, BiRgb, {}, 0, 67, 33}, -100, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Build(c.layout) + std::string(c.after, '\x5A');
        const size_t keep = c.keep < 0 ? bytes.size() - size_t(-c.keep) : size_t(c.keep);
        WriteFile("whole.bmp", bytes);
        const Picture sdl = ReadWithSdl("whole.bmp");
        ASSERT_TRUE(sdl.ok) << "not a picture before the cut";

        const Load image = Cut(bytes, keep, [] { return LoadImageFile("cut.bmp", 0); });
        EXPECT_EQ(image.sizeAfter, off_t(keep)) << "the file was not cut";
        int tile = 7;
        const Load tiles = Cut(bytes, keep, [&tile] { return LoadImageTiles("cut.bmp", 1, 1, 1, 1, 1, &tile, 0); });
        EXPECT_EQ(tiles.sizeAfter, off_t(keep)) << "the file was not cut";
        if (!c.loads) {
            EXPECT_EQ(image.handle, -1);
            EXPECT_EQ(tiles.handle, -1);
            EXPECT_EQ(tile, -1);
            // No image half read is kept: the next one takes the handle
            // after the last one made.
            const int before = CreateBlankImage(1, 1, 0);
            Cut(bytes, keep, [] { return LoadImageFile("cut.bmp", 0); });
            Cut(bytes, keep, [] {
                int sheet[4];
                return LoadImageTiles("cut.bmp", 4, 2, 2, 2, 2, sheet, 0);
            });
            EXPECT_EQ(CreateBlankImage(1, 1, 0), before + 1);
            continue;
        }
        ASSERT_GE(image.handle, 0);
        ExpectSame(sdl, image.handle, 0, 0, sdl.w, sdl.h, c.name);
        ASSERT_EQ(tiles.handle, 0);
        ExpectSame(sdl, tile, 0, 0, 1, 1, c.name);
    }
}

}  // namespace
