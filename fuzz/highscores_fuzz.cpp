// libFuzzer target: the high-score reader over any bytes. ASan/UBSan catch a
// read past the bytes or undefined arithmetic; the checks below catch a
// reader that invents values or loses a saved table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "shell/highscores.h"

namespace {

// Both layouts the game writes (with and without the last line end) read
// back to the table that was written.
void CheckRoundTrip(const uint8_t* data, size_t size) {
    if (size < 12) return;
    int32_t written[3];
    std::memcpy(written, data, sizeof written);
    for (const char* end : {"", "\r\n"}) {
        char text[96];
        const int length = std::snprintf(text, sizeof text, "[score]\r\n1st=%d\r\n2nd=%d\r\n3rd=%d%s",
                                         written[0], written[1], written[2], end);
        int32_t read[3] = {7, 7, 7};
        ReadHighScoresText(text, static_cast<size_t>(length), read);
        if (std::memcmp(read, written, sizeof read) != 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t scores[3] = {0, 0, 0};
    ReadHighScoresText(reinterpret_cast<const char*>(data), size, scores);
    // Without a digit in the file nothing can be read: the table stays as it was.
    bool anyDigit = false;
    for (size_t i = 0; i < size && !anyDigit; ++i) anyDigit = data[i] >= '0' && data[i] <= '9';
    if (!anyDigit && (scores[0] != 0 || scores[1] != 0 || scores[2] != 0)) std::abort();
    CheckRoundTrip(data, size);
    return 0;
}
