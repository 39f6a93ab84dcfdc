// Measuring instruments for test tools and benchmarks; the game never calls
// these and nothing it does depends on them. A probe installed here runs
// right after every PresentFrame, in the real window and headless alike, so
// a tool can time-stamp the frames a person would see.
#pragma once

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

}  // namespace probe
