// The program's run: start-up, scenes and the one exit path.
#pragma once
#include <cstdint>

// Returns the process's exit code: 0 after the exit path, -1 when the
// platform cannot start. The arguments are those of a GUI entry point and are
// not read.
int32_t GameMain(void* instance, void* previousInstance, const char* commandLine,
                 int showCommand);
