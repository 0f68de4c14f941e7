// SDL, SDL_ttf and SDL_image start-up.
#include "engine/sdl/SdlRuntime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace engine::sdl {

SdlRuntime::SdlRuntime(int parts)
{
    Uint32 flags = 0;
    if (parts & Video)
        flags |= SDL_INIT_VIDEO;
    if (parts & Audio)
        flags |= SDL_INIT_AUDIO;
    // Each failure returns at once, leaving the later flags false, so the destructor shuts down
    // just the add-on libraries that did start.
    if (SDL_Init(flags) != 0) {
        failure = std::string("SDL: ") + SDL_GetError();
        return;
    }
    if (TTF_Init() != 0) {
        failure = std::string("SDL_ttf: ") + TTF_GetError();
        return;
    }
    ttf = true;
    // IMG_Init returns the formats it has ready, so the PNG bit itself is tested.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        failure = std::string("SDL_image: ") + IMG_GetError();
        return;
    }
    image = true;
}

SdlRuntime::~SdlRuntime()
{
    if (image)
        IMG_Quit();
    if (ttf)
        TTF_Quit();
    SDL_Quit();
}

} // namespace engine::sdl
