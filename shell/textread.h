// Reading the game's small text files by position, as the settings and
// high-score readers do: words and keys are passed over, only signed decimal
// numbers are taken. Works on bytes in memory and never reads past them.
#pragma once
#include <cstddef>
#include <cstdint>

struct TextCursor {
    const unsigned char* Data;
    size_t Size;
    size_t Pos;   // may pass Size after a skip; reads there find nothing
};

TextCursor MakeTextCursor(const char* data, size_t size);
// Blanks, tabs, CR, LF, vertical tab and form feed.
void SkipSpace(TextCursor& c);
// Leading whitespace, then up to maxChars characters of the word that follows
// (maxChars < 0: the whole word).
void SkipWord(TextCursor& c, long maxChars);
// Moves forward n bytes whatever they hold.
void SkipBytes(TextCursor& c, size_t n);
// Leading whitespace, then a signed decimal integer into *value and the
// whitespace after it. Returns false, leaving *value as it was, when no digit
// follows the optional sign; the cursor then stays on the offending byte and
// no trailing whitespace is skipped. A number outside the int32 range is
// passed over whole with its trailing whitespace, but is not stored and
// counts as unreadable.
bool ReadInteger(TextCursor& c, int32_t* value);
