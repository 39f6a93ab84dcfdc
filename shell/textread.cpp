/*
 * Implements a forward-only cursor over bytes. Every read first checks AtEnd, so a Pos at or past
 * Size simply finds nothing instead of reading out of range.
 */
#include "shell/textread.h"

#include <cstdint>

namespace {

bool IsSpace(unsigned char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

bool AtEnd(const TextCursor& c) { return c.Pos >= c.Size; }

}  // namespace

TextCursor MakeTextCursor(const char* data, size_t size) {
    return TextCursor{reinterpret_cast<const unsigned char*>(data), size, 0};
}

void SkipSpace(TextCursor& c) {
    while (!AtEnd(c) && IsSpace(c.Data[c.Pos])) ++c.Pos;
}

void SkipWord(TextCursor& c, long maxChars) {
    SkipSpace(c);
    for (long n = 0; (maxChars < 0 || n < maxChars) && !AtEnd(c) && !IsSpace(c.Data[c.Pos]); ++n)
        ++c.Pos;
}

void SkipBytes(TextCursor& c, size_t n) {
    // Saturates at SIZE_MAX rather than wrapping, so a huge n cannot move Pos back inside the
    // data.
    c.Pos = n > SIZE_MAX - c.Pos ? SIZE_MAX : c.Pos + n;
}

bool ReadInteger(TextCursor& c, int32_t* value) {
    SkipSpace(c);
    bool negative = false;
    if (!AtEnd(c) && (c.Data[c.Pos] == '-' || c.Data[c.Pos] == '+')) {
        negative = c.Data[c.Pos] == '-';
        ++c.Pos;
    }
    if (AtEnd(c) || c.Data[c.Pos] < '0' || c.Data[c.Pos] > '9') return false;
    // Magnitude up to 2^31 (INT32_MIN's), saturating beyond so nothing overflows.
    const int64_t limit = int64_t{INT32_MAX} + 1;
    int64_t magnitude = 0;
    while (!AtEnd(c) && c.Data[c.Pos] >= '0' && c.Data[c.Pos] <= '9') {
        if (magnitude <= limit) magnitude = magnitude * 10 + (c.Data[c.Pos] - '0');
        ++c.Pos;
    }
    SkipSpace(c);
    // "-2147483648" gives a magnitude equal to the limit and is accepted as INT32_MIN.
    // "2147483648" exceeds the limit minus one and is refused, although the cursor has already
    // passed it.
    if (magnitude > (negative ? limit : limit - 1)) return false;
    *value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}
