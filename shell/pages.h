// The menu's sub-screens. Each returns -1 when the program must take the exit
// path, else 0; the menu then composes itself again and fades in.
#pragma once
#include <cstdint>

int32_t RunScorePage();
int32_t RunHowToPlay();
