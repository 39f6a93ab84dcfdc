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

}  // namespace probe
