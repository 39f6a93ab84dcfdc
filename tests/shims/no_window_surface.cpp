// Preloaded into the real program by tests/present_path_test.sh: the window
// surface cannot be had, as under SDL's Wayland driver, which has no window
// framebuffer. With NO_WINDOW_SURFACE_AFTER_RESIZE set it is had as usual
// until the window first has another size than at the first call, and never
// after, as where a video driver fails to make the surface anew. SDL's own
// calls inside the library are not affected.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>

extern "C" SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
    static const bool afterResize = std::getenv("NO_WINDOW_SURFACE_AFTER_RESIZE") != nullptr;
    static int firstW = -1, firstH = -1;
    static bool lost = false;
    if (afterResize && !lost) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (firstW < 0) firstW = w, firstH = h;
        lost = w != firstW || h != firstH;
        using Real = SDL_Surface* (*)(SDL_Window*);
        static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_GetWindowSurface"));
        if (!lost && real) return real(window);
    }
    SDL_SetError("no window surface (test shim)");
    return nullptr;
}
