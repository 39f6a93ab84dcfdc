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
    SkipBytes(c, 12);  // "debugparams="
    ReadInteger(c, &settings->DebugParams);
}

void LoadSettings() {
    std::string bytes;
    const DataFileRead read = ReadDataFile(SettingsPath, bytes);
    if (read != DataFileRead::Read) {
        Settings.FullScreen = 0;
        Settings.DebugParams = 0;
        // Something that stands at the name but cannot be read (no
        // permission, a folder, a FIFO, a device, far too large) is left as
        // it is. Only a missing file is created; an existing one is never
        // rewritten, whatever it holds.
        if (read == DataFileRead::Unreadable) return;
        char text[64];
        const int length = std::snprintf(text, sizeof text,
                                         "[settings]\r\nfullscreen=%d\r\ndebugparams=%d\r\n",
                                         Settings.FullScreen, Settings.DebugParams);
        ReplaceFileContents(SettingsPath, text, static_cast<size_t>(length));
        if (ReadDataFile(SettingsPath, bytes) != DataFileRead::Read) return;
    }
    ReadSettingsText(bytes.data(), bytes.size(), &Settings);
}
