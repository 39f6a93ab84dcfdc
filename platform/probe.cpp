/*
 * Keeps the one installed present probe and the number of presents since it was installed, which
 * is passed to each call.
 */
#include "platform/probe.h"

#include "platform/state.h"

namespace {
probe::PresentProbe Probe = nullptr;
int Presents = 0;
}  // namespace

void probe::SetPresentProbe(PresentProbe fn) {
    Probe = fn;
    Presents = 0;
}

void plat::RunPresentProbe() {
    // The post-increment means the first present after SetPresentProbe passes 0, then 1, and so
    // on.
    if (Probe) Probe(Presents++);
}

const char* probe::PresentPath() { return plat::HL.enabled ? "headless" : plat::PresentPathName(); }
