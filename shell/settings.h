// The two settings, read once at start-up from data/init.ini.
#pragma once
#include <cstddef>
#include <cstdint>

struct SettingsRecord {
    int32_t FullScreen;   // 1: full screen, cursor hidden; anything else: window
    int32_t DebugParams;  // 1: the debug overlay may show
};
extern SettingsRecord Settings;

// Called by GameMain after the window's icon and title are set and before
// the screen mode and the platform's start, which follow the settings. Fills
// Settings from data/init.ini, creating the file with zeros when it is
// missing; one that exists but cannot be read is left untouched and both
// settings are 0.
void LoadSettings();
// The reading of LoadSettings over the file's bytes: the first word (at most
// 19 characters), then each key skipped by its length and its number read;
// a value that cannot be read leaves its field as it was.
void ReadSettingsText(const char* data, size_t size, SettingsRecord* settings);
