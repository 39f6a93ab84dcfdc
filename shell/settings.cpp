/*
 * Loads the two settings. LoadSettings formats a zero-valued settings text (41 bytes, which fits
 * text[64]) for ReadOrCreateDataFile to write when the file is missing. It then parses whatever
 * bytes come back into Settings. If the file cannot be read, Settings gets the defaults.
 */
#include "shell/settings.h"

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "shell/textread.h"

SettingsRecord Settings = {};

namespace {
const char* const SettingsPath = "data/init.ini";
}

void ReadSettingsText(const char* data, size_t size, SettingsRecord* settings) {
    TextCursor c = MakeTextCursor(data, size);
    SkipWord(c, 19);   // the header, at most 19 characters of it
    SkipSpace(c);
    SkipBytes(c, 11);  // "fullscreen="
    ReadInteger(c, &settings->FullScreen);
    // ReadInteger has already skipped the CRLF after the first value, so these 12 bytes line up
    // with the second key.
    SkipBytes(c, 12);  // "debugparams="
    ReadInteger(c, &settings->DebugParams);
}

void LoadSettings() {
    const SettingsRecord defaults = {0, 0};
    char text[64];
    const int length = std::snprintf(text, sizeof text, "[settings]\r\nfullscreen=%d\r\ndebugparams=%d\r\n",
                                     defaults.FullScreen, defaults.DebugParams);
    std::string bytes;
    if (ReadOrCreateDataFile(SettingsPath, bytes, text, static_cast<size_t>(length)))
        ReadSettingsText(bytes.data(), bytes.size(), &Settings);
    else
        Settings = defaults;
}
