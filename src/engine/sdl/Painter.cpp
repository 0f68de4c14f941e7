// Signed-distance shapes with one pixel of soft edge, and glyphs copied
// from rendered text.
#include "engine/sdl/Painter.h"

#include "engine/sdl/Fonts.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine::sdl {

std::uint32_t pack(Color c)
{
    // Clamping keeps a channel from spilling into its neighbours, and rounding goes to the nearest
    // step: 0.5 gives 127.5, stored as 128.
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

Color unpack(std::uint32_t p)
{
    return {static_cast<float>(p >> 24 & 255) / 255, static_cast<float>(p >> 16 & 255) / 255,
            static_cast<float>(p >> 8 & 255) / 255, static_cast<float>(p & 255) / 255};
}

Color rgb(int r, int g, int b, float a)
{
    return {static_cast<float>(r) / 255, static_cast<float>(g) / 255, static_cast<float>(b) / 255, a};
}

namespace {

// Distance from p to a rounded rectangle's edge: negative inside.
float roundedRectDistance(Vec2 p, Rect rect, float radius)
{
    Vec2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
    // qx and qy place the point, folded into one quadrant, relative to the centre of the corner
    // arc. For a 100 by 60 rectangle with radius 10, its middle gives qx -40 and qy -20, and the
    // result is 0 - 20 - 10 = -30, the distance to the nearest edge.
    float qx = std::abs(p.x - centre.x) - (rect.width / 2 - radius);
    float qy = std::abs(p.y - centre.y) - (rect.height / 2 - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A pixel centred on the edge gets 0.5; half a pixel further in it is fully covered, half a pixel
// further out not at all.
float coverageOf(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

} // namespace

void Painter::blend(int x, int y, Color color, float coverage)
{
    // The bounds test lets the shapes below loop past the sprite's borders without clipping
    // themselves.
    if (x < 0 || y < 0 || x >= sprite.width || y >= sprite.height || coverage <= 0)
        return;
    Color under = unpack(sprite.at(x, y));
    float a = color.a * coverage;
    float out = a + under.a * (1 - a);
    // Both layers are fully transparent here, and mix would divide by zero.
    if (out <= 0) {
        sprite.at(x, y) = 0;
        return;
    }
    // Colours are stored unmultiplied, so each is weighted by its alpha and the sum divided by the
    // resulting alpha. White at 0.5 over opaque black gives out = 1 and a channel of 0.5.
    auto mix = [&](float top, float bottom) { return (top * a + bottom * under.a * (1 - a)) / out; };
    sprite.at(x, y) = pack({mix(color.r, under.r), mix(color.g, under.g), mix(color.b, under.b), out});
}

void Painter::fillRoundedRect(Rect rect, float radius, Color color)
{
    // The extra pixel on each side leaves room for the soft edge.
    for (int y = static_cast<int>(rect.y) - 1; y <= static_cast<int>(rect.y + rect.height) + 1; ++y)
        for (int x = static_cast<int>(rect.x) - 1; x <= static_cast<int>(rect.x + rect.width) + 1; ++x)
            blend(x, y, color, coverageOf(roundedRectDistance({x + 0.5f, y + 0.5f}, rect, radius)));
}

void Painter::fillRoundedRectGradient(Rect rect, float radius, Color top, Color bottom)
{
    for (int y = static_cast<int>(rect.y) - 1; y <= static_cast<int>(rect.y + rect.height) + 1; ++y) {
        // Each row has one colour: with rect.y 10 and height 40, row 20 has t = 0.25.
        float t = std::clamp((static_cast<float>(y) - rect.y) / rect.height, 0.0f, 1.0f);
        Color c{lerp(top.r, bottom.r, t), lerp(top.g, bottom.g, t), lerp(top.b, bottom.b, t), lerp(top.a, bottom.a, t)};
        for (int x = static_cast<int>(rect.x) - 1; x <= static_cast<int>(rect.x + rect.width) + 1; ++x)
            blend(x, y, c, coverageOf(roundedRectDistance({x + 0.5f, y + 0.5f}, rect, radius)));
    }
}

void Painter::strokeRoundedRect(Rect rect, float radius, float width, Color color)
{
    for (int y = static_cast<int>(rect.y) - 1; y <= static_cast<int>(rect.y + rect.height) + 1; ++y)
        for (int x = static_cast<int>(rect.x) - 1; x <= static_cast<int>(rect.x + rect.width) + 1; ++x) {
            float d = roundedRectDistance({x + 0.5f, y + 0.5f}, rect, radius);
            // The second coverage cuts away what lies deeper than `width`. With width 4, d = -2
            // passes both tests, while d = -6 gives coverageOf(2) = 0.
            blend(x, y, color, std::min(coverageOf(d), coverageOf(-d - width)));
        }
}

void Painter::fillCircle(Vec2 centre, float radius, Color color) { fillRing(centre, radius, 0, color); }

void Painter::fillRing(Vec2 centre, float outer, float inner, Color color)
{
    for (int y = static_cast<int>(centre.y - outer) - 1; y <= static_cast<int>(centre.y + outer) + 1; ++y)
        for (int x = static_cast<int>(centre.x - outer) - 1; x <= static_cast<int>(centre.x + outer) + 1; ++x) {
            float d = std::hypot(x + 0.5f - centre.x, y + 0.5f - centre.y);
            float c = coverageOf(d - outer);
            // For a full disc the inner test is skipped: with inner 0 it would yield 0.5 + d and
            // thin out the pixels at the centre.
            if (inner > 0)
                c = std::min(c, coverageOf(inner - d));
            blend(x, y, color, c);
        }
}

void Painter::fillPolygon(const Vec2* points, int count, Color color)
{
    // Reads points[0], so count must be at least 1.
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x), maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y), maxY = std::max(maxY, points[i].y);
    }
    // Four samples a pixel soften the edges.
    for (int y = static_cast<int>(minY) - 1; y <= static_cast<int>(maxY) + 1; ++y)
        for (int x = static_cast<int>(minX) - 1; x <= static_cast<int>(maxX) + 1; ++x) {
            int inside = 0;
            for (float sy : {0.25f, 0.75f})
                for (float sx : {0.25f, 0.75f}) {
                    float px = x + sx, py = y + sy;
                    // Even-odd rule: each edge crossed by a ray running right from the sample
                    // flips `in`. Edges with both ends on the same side of py are rejected first,
                    // which also keeps horizontal ones from dividing by zero.
                    bool in = false;
                    for (int i = 0, j = count - 1; i < count; j = i++)
                        if ((points[i].y > py) != (points[j].y > py) &&
                            px < (points[j].x - points[i].x) * (py - points[i].y) / (points[j].y - points[i].y) + points[i].x)
                            in = !in;
                    inside += in;
                }
            blend(x, y, color, static_cast<float>(inside) / 4);
        }
}

int Painter::text(Fonts& fonts, const std::string& content, int size, bool bold, Vec2 centre, Color color)
{
    SDL_Surface* rendered = fonts.render(content, size, bold);
    if (rendered == nullptr)
        return 0;
    // RGBA32 fixes the byte order in memory as R, G, B, A on every platform, so the alpha is byte
    // 3 of each pixel below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr)
        return 0;
    int left = static_cast<int>(std::lround(centre.x - static_cast<float>(rgba->w) / 2));
    int top = static_cast<int>(std::lround(centre.y - static_cast<float>(rgba->h) / 2));
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, which may be larger than four bytes times the width.
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        // Only the glyph's alpha is used, as coverage; the colour comes from the caller.
        for (int x = 0; x < rgba->w; ++x)
            blend(left + x, top + y, color, static_cast<float>(row[x * 4 + 3]) / 255);
    }
    int width = rgba->w;
    SDL_FreeSurface(rgba);
    return width;
}

void Painter::stamp(const Sprite& picture, int left, int top, bool halfTurn)
{
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // A half turn reverses both axes: in a 4 by 3 picture, (0, 0) reads (3, 2).
            std::uint32_t p = halfTurn ? picture.at(picture.width - 1 - x, picture.height - 1 - y) : picture.at(x, y);
            Color c = unpack(p);
            // The pixel's alpha goes in as coverage on an opaque colour, so it counts once, not
            // twice.
            blend(left + x, top + y, {c.r, c.g, c.b, 1}, c.a);
        }
}

} // namespace engine::sdl
