// The two settings, read once at start-up from data/init.ini.
#pragma once
#include <cstdint>

struct SettingsRecord {
    int32_t FullScreen;   // 1: full screen, cursor hidden; anything else: window
    int32_t DebugParams;  // 1: the debug overlay may show
};
extern SettingsRecord Settings;

// Start-up step 3 (before the platform starts): fills Settings from
// data/init.ini, creating the file with zeros when it cannot be opened.
void LoadSettings();
