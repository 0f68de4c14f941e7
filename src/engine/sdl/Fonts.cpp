// Opening fonts and rendering text to surfaces.
#include "engine/sdl/Fonts.h"

#include "base/Log.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace engine::sdl {

// The constructor opens nothing: get() opens each font on first request.
Fonts::Fonts(std::string fontFolder) : folder(std::move(fontFolder)) {}

Fonts::~Fonts()
{
    // Failed opens are stored as nullptr, so they are skipped here. This must run before TTF_Quit,
    // which ends the library that owns the fonts.
    for (auto& [key, font] : open)
        if (font != nullptr)
            TTF_CloseFont(font);
}

TTF_Font* Fonts::get(int size, bool bold)
{
    // Clamping before the key is built lets sizes 400 and 900 share one entry.
    size = std::clamp(size, 4, 400);
    auto key = std::make_pair(size, bold);
    if (auto it = open.find(key); it != open.end())
        return it->second;
    std::string path = folder + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (font == nullptr && !reported) {
        reported = true;
        base::Log::write("fonts: cannot open ", path, ": ", TTF_GetError());
    }
    // A failure is stored too, so later calls for this key don't try the file again.
    open[key] = font;
    return font;
}

SDL_Surface* Fonts::render(const std::string& text, int size, bool bold, int wrapWidth)
{
    if (text.empty())
        return nullptr;
    TTF_Font* font = get(size, bold);
    if (font == nullptr)
        return nullptr;
    SDL_Color white{255, 255, 255, 255};
    // Rendering in white lets callers tint the glyphs.
    return wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrapWidth))
                         : TTF_RenderUTF8_Blended(font, text.c_str(), white);
}

} // namespace engine::sdl
