// Preloaded into the real program by tests/present_path_test.sh: the window
// surface cannot be had, as under SDL's Wayland driver, which has no window
// framebuffer. SDL's own calls inside the library are not affected.
#include <SDL.h>

extern "C" SDL_Surface* SDL_GetWindowSurface(SDL_Window*) {
    SDL_SetError("no window surface (test shim)");
    return nullptr;
}
