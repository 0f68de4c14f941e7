// A picture held in memory: straight-alpha RGBA pixels, row by row from the
// top. Generated art produces sprites; image parts point at them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Sprite {
    std::string name;
    int width = 0;
    int height = 0;
    // 0xRRGGBBAA per pixel, width * height of them.
    std::vector<std::uint32_t> pixels;

    Sprite() = default;
    Sprite(std::string spriteName, int w, int h, std::uint32_t fill = 0)
        : name(std::move(spriteName)), width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

using SpritePtr = std::shared_ptr<const Sprite>;

} // namespace engine
