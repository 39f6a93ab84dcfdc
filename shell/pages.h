// The menu's sub-screens. Each returns -1 when the program must take the exit
// path, else 0; the menu then composes itself again and fades in.
#pragma once
#include <cstdint>

int32_t RunScorePage();
int32_t RunHowToPlay();

// The how-to-play page on show: 0 the first, 1 the second. Every visit
// starts on the first.
extern int32_t HowToPlayPage;
