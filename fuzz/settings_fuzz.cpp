// libFuzzer target: the settings reader over any bytes. ASan/UBSan catch a
// read past the bytes or undefined arithmetic; the checks below catch a
// reader that invents values or loses a written file's values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/settings.h"

namespace {

// A file in the layout the game creates reads back to the values written.
void CheckRoundTrip(const uint8_t* data, size_t size) {
    if (size < 8) return;
    SettingsRecord written;
    std::memcpy(&written.FullScreen, data, 4);
    std::memcpy(&written.DebugParams, data + 4, 4);
    char text[64];
    const int length = std::snprintf(text, sizeof text, "[settings]\r\nfullscreen=%d\r\ndebugparams=%d\r\n",
                                     written.FullScreen, written.DebugParams);
    SettingsRecord read = {7, 7};
    ReadSettingsText(text, static_cast<size_t>(length), &read);
    if (read.FullScreen != written.FullScreen || read.DebugParams != written.DebugParams) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsRecord settings = {0, 0};
    ReadSettingsText(reinterpret_cast<const char*>(data), size, &settings);
    // Without a digit in the file nothing can be read: both settings stay as they were.
    bool anyDigit = false;
    for (size_t i = 0; i < size && !anyDigit; ++i) anyDigit = data[i] >= '0' && data[i] <= '9';
    if (!anyDigit && (settings.FullScreen != 0 || settings.DebugParams != 0)) std::abort();
    CheckRoundTrip(data, size);
    return 0;
}
