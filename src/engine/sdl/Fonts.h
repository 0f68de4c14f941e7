// The fonts of all text: DejaVu Sans, regular and bold, opened once per
// pixel size.
#pragma once

#include <map>
#include <string>
#include <utility>

struct _TTF_Font;
struct SDL_Surface;

namespace engine::sdl {

class Fonts {
public:
    // The folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf.
    explicit Fonts(std::string folder = "/usr/share/fonts/truetype/dejavu");
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The font at this pixel size; nullptr (and a log line, once) when the
    // font file cannot be opened.
    _TTF_Font* get(int size, bool bold);
    // White text on a transparent surface, wrapped at `wrapWidth` pixels
    // when it is above 0. The caller frees the surface; nullptr for empty
    // text or a missing font.
    SDL_Surface* render(const std::string& text, int size, bool bold, int wrapWidth = 0);

private:
    std::string folder;
    std::map<std::pair<int, bool>, _TTF_Font*> open;
    bool reported = false;
};

} // namespace engine::sdl
