// Anti-aliased shapes and text painted into a sprite's pixels: what the
// generated art is drawn with.
#pragma once

#include "engine/Math.h"
#include "engine/Sprite.h"

#include <string>

namespace engine::sdl {

class Fonts;

class Painter {
public:
    // Pixel coordinates: (0, 0) is the top-left corner, y down.
    explicit Painter(Sprite& target) : sprite(target) {}

    // Blends `color` over the pixel with the given coverage (0 to 1).
    void blend(int x, int y, Color color, float coverage);
    void fillRoundedRect(Rect rect, float radius, Color color);
    // A rounded rectangle's border of `width` pixels, inside its edge.
    void strokeRoundedRect(Rect rect, float radius, float width, Color color);
    void fillCircle(Vec2 centre, float radius, Color color);
    void fillRing(Vec2 centre, float outer, float inner, Color color);
    // Pixels inside the polygon (a diamond, a triangle).
    void fillPolygon(const Vec2* points, int count, Color color);
    // Vertical gradient across the rounded rectangle.
    void fillRoundedRectGradient(Rect rect, float radius, Color top, Color bottom);
    // Text of pixel size `size` centred on `centre`; returns its width.
    int text(Fonts& fonts, const std::string& text, int size, bool bold, Vec2 centre, Color color);
    // Blends `picture` in with its top-left corner at (left, top), turned
    // half a turn when asked (the lower corner index of a card).
    void stamp(const Sprite& picture, int left, int top, bool halfTurn = false);

private:
    Sprite& sprite;
};

// 0xRRGGBBAA from a colour.
std::uint32_t pack(Color c);
Color unpack(std::uint32_t pixel);
Color rgb(int r, int g, int b, float a = 1);

} // namespace engine::sdl
