// The BMP reading of bench/figures.h: the run folder's pictures for telling
// the screens apart, and screenshots, through SDL's BMP loader.
#include <SDL.h>

#include "bench/figures.h"

namespace figures {

Picture LoadPicture(const std::string& path) {
    Picture p;
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    SDL_Surface* s = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0) : nullptr;
    if (s) {
        p.w = s->w;
        p.h = s->h;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) p.rgb.push_back(row[x] & 0xffffff);
        }
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(loaded);
    return p;
}

ScreenPictures LoadScreenPictures(const std::string& runDir) {
    const std::string img = runDir + "/img/";
    return {LoadPicture(img + "title.bmp"), LoadPicture(img + "hud_score.bmp"), LoadPicture(img + "hud_life.bmp")};
}

}  // namespace figures
