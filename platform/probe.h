// Measuring instruments for test tools and benchmarks; the game never calls
// these and nothing it does depends on them. A probe installed here runs
// right after every PresentFrame, in the real window and headless alike, so
// a tool can time-stamp the frames a person would see.
#pragma once
#include <string>

namespace probe {

// Receives the number of the present (0 for the first since the probe was
// installed). Keep it cheap: it runs inside the frame.
using PresentProbe = void (*)(int present);
// Installs a probe, or removes it with nullptr.
void SetPresentProbe(PresentProbe fn);

// How frames reach the real window, for tools that report or check it:
// "surface" (SDL's window surface, no OpenGL), "renderer <SDL driver name>",
// "headless", or "" while no window is open.
const char* PresentPath();

// The per-user lock file in /tmp that StartLibrary takes for the window
// title now set. The platform tests hold it to stand for a running copy.
std::string TmpInstanceLockPath();
// Removes that file: the tests, tools and benchmarks that start the platform
// under titles of their own call it when they are done, as the game never
// removes its lock files.
void RemoveTmpInstanceLock();

}  // namespace probe
