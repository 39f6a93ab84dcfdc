// Stand-in scene flow: the black start-up screen until a quit.
#include "platform/system.h"
#include "shell/scenes.h"
#include "shell/screen.h"

void RunScenes() {
    while (!CheckQuit()) Sleep(10);
}
