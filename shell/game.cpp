/*
 * Runs the program once. Window, settings and screen mode are set before StartLibrary, and the
 * assets and composed pictures after it. Then come the high-score table and the scenes. A quit
 * while composing skips straight to the shared exit path.
 */
#include "shell/game.h"

#include <cstdio>

#include "platform/sound.h"
#include "platform/system.h"
#include "platform/video.h"
#include "shell/catalogue.h"
#include "shell/highscores.h"
#include "shell/scenes.h"
#include "shell/screen.h"
#include "shell/settings.h"

int32_t GameMain(void*, void*, const char*, int) {
    OpenStandardDescriptors();
    KeepFileSizeSignalAway();
    SetWindowIconResource(101);
    SetMainWindowTitle("TREAT FEVER");
    LoadSettings();
    SetScreenMode(640, 480, 16, 60);
    // FullScreen 1 passes 0 here and in the cursor call below; any other value passes 1.
    ChangeWindowMode(Settings.FullScreen == 1 ? 0 : 1);
    if (StartLibrary() == -1) return -1;
    ShowMouseCursor(Settings.FullScreen == 1 ? 0 : 1);
    SelectDrawTarget(-2);
    LoadAssetCatalogue();
    ComposeBackgroundPictures();
    if (!CheckQuit()) {
        LoadHighScores();
        ClearDrawTarget();
        PresentFrame();
        RunScenes();
    }

    // The one exit path, from every quit and from the menu's exit item.
    StopMusicPlayback();
    RemoveTemporaryPictures();
    EndLibrary();
    return 0;
}
