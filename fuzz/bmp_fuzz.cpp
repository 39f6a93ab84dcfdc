// libFuzzer target: the picture loader over any bytes, as LoadImageFile and
// LoadImageTiles get them from img/. ASan/UBSan catch a read past the file
// or undefined arithmetic; the checks below catch a loader that accepts a
// picture it cannot hold or fills pixels outside XRGB8888.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/headless.h"
#include "platform/state.h"
#include "platform/video.h"

namespace {

// The input as a regular file the loader opens by name, reused across runs.
const char* InputPath(const uint8_t* data, size_t size) {
    static int fd = -1;
    static char path[64];
    if (fd < 0) {
        fd = memfd_create("bmp_fuzz", MFD_CLOEXEC);
        if (fd < 0) std::abort();
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    }
    if (ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        std::abort();
    return path;
}

void CheckImage(int handle) {
    int w = 0, h = 0;
    if (!headless::ImageInfo(handle, &w, &h)) std::abort();
    if (w < 1 || h < 1 || w > 8192 || h > 8192) std::abort();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (headless::ImagePixel(handle, x, y) > 0x00FFFFFFu) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = InputPath(data, size);
    const int image = LoadImageFile(path, 0);
    if (image >= 0) {
        CheckImage(image);
        int w = 0, h = 0;
        headless::ImageInfo(image, &w, &h);
        // Cut it as a 2x2 sheet: every tile loads, or none does.
        if (w >= 2 && h >= 2) {
            int tiles[4];
            if (LoadImageTiles(path, 4, 2, 2, w / 2, h / 2, tiles, 0) != 0) std::abort();
            for (int t : tiles) CheckImage(t);
        }
    } else {
        int tiles[4] = {0, 0, 0, 0};
        if (LoadImageTiles(path, 4, 2, 2, 1, 1, tiles, 0) != -1) std::abort();
        for (int t : tiles)
            if (t != -1) std::abort();
    }
    plat::ReleaseImages();
    return 0;
}
