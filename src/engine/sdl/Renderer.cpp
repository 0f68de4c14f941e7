// Node drawing: textured quads, radial fills, tiled texture rectangles and
// text, all as triangles on the canvas.
#include "engine/sdl/Renderer.h"

#include "base/Log.h"
#include "engine/sdl/Fonts.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace engine::sdl {

namespace {

// The node's group alpha multiplies the colour's own: 0.5 and 0.5 give 0.25, stored as 64.
SDL_Color toSdl(Color c, float alpha)
{
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

// Canvas units (origin at the centre, y up) to renderer coordinates.
SDL_FPoint toScreen(Vec2 p) { return {canvasSize.x / 2 + p.x, canvasSize.y / 2 - p.y}; }

SDL_Vertex vertex(const Affine& m, Vec2 local, SDL_Color color, float u, float v)
{
    return {toScreen(m.apply(local)), color, {u, v}};
}

// The quad `rect` in node space with texture coordinates u0..u1, v0..v1
// (v0 at the top edge).
void quad(SDL_Renderer* target, SDL_Texture* texture, const Affine& m, Rect rect, SDL_Color color, float u0, float v0,
          float u1, float v1)
{
    // Corners run clockwise from the top left. Node space has y up, so the top edge is rect.y +
    // rect.height and takes v0.
    SDL_Vertex vertices[4] = {
        vertex(m, {rect.x, rect.y + rect.height}, color, u0, v0),
        vertex(m, {rect.x + rect.width, rect.y + rect.height}, color, u1, v0),
        vertex(m, {rect.x + rect.width, rect.y}, color, u1, v1),
        vertex(m, {rect.x, rect.y}, color, u0, v1),
    };
    // The two triangles share the diagonal from corner 0 to corner 2.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(target, texture, vertices, 4, indices, 6);
}

// The share `amount` of the rectangle swept clockwise from the top around
// its centre.
void radial(SDL_Renderer* target, SDL_Texture* texture, const Affine& m, Rect rect, SDL_Color color, float amount)
{
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0)
        return;
    Vec2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
    float hw = rect.width / 2, hh = rect.height / 2;
    constexpr float turn = 2 * std::numbers::pi_v<float>;
    // Angles measured clockwise from straight up; the corners are kept as
    // breakpoints so that every triangle edge runs along the border.
    std::vector<float> angles{0};
    // The four corner angles, in ascending order so that the list stays sorted. A 200 by 100
    // rectangle has them at about 63, 117, 243 and 297 degrees. With amount 0.25 the sweep ends at
    // 90, only the first is kept, and the angles 0, 63 and 90 make two triangles.
    for (float corner : {std::atan2(hw, hh), turn / 2 - std::atan2(hw, hh), turn / 2 + std::atan2(hw, hh),
                         turn - std::atan2(hw, hh)})
        if (corner < amount * turn)
            angles.push_back(corner);
    angles.push_back(amount * turn);
    auto onBorder = [&](float angle) {
        Vec2 d{std::sin(angle), std::cos(angle)};
        // The ray from the centre leaves through whichever side it meets first, hence the smaller
        // of the two distances. A ray parallel to a pair of sides gets 1e9 for them instead of a
        // division by nearly zero.
        float t = std::min(std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e9f, std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e9f);
        return Vec2{centre.x + d.x * t, centre.y + d.y * t};
    };
    // Node y grows upward and texture v downward, so v is flipped.
    auto uvOf = [&](Vec2 p) { return SDL_FPoint{(p.x - rect.x) / rect.width, 1 - (p.y - rect.y) / rect.height}; };
    std::vector<SDL_Vertex> vertices;
    SDL_FPoint centreUv = uvOf(centre);
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        Vec2 a = onBorder(angles[i]), b = onBorder(angles[i + 1]);
        SDL_FPoint ua = uvOf(a), ub = uvOf(b);
        vertices.push_back(vertex(m, centre, color, centreUv.x, centreUv.y));
        vertices.push_back(vertex(m, a, color, ua.x, ua.y));
        vertices.push_back(vertex(m, b, color, ub.x, ub.y));
    }
    SDL_RenderGeometry(target, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
}

// The texture rectangle `uv` over `rect`, tiling the texture: one quad per
// whole texture cell the rectangle touches.
void tiled(SDL_Renderer* target, SDL_Texture* texture, const Affine& m, Rect rect, SDL_Color color, Rect uv)
{
    // An empty uv rectangle would cause a division by zero below.
    if (uv.width <= 0 || uv.height <= 0)
        return;
    // Splitting at whole numbers keeps each quad's coordinates within 0 to 1, so nothing depends
    // on the renderer repeating a texture. With uv.x 0.5 and width 2, the columns cover u 0.5 to
    // 1, 0 to 1 and 0 to 0.5, and take a quarter, a half and a quarter of the rectangle's width.
    for (float cu = std::floor(uv.x); cu < uv.x + uv.width; cu += 1) {
        float u0 = std::max(uv.x, cu), u1 = std::min(uv.x + uv.width, cu + 1);
        for (float cv = std::floor(uv.y); cv < uv.y + uv.height; cv += 1) {
            float v0 = std::max(uv.y, cv), v1 = std::min(uv.y + uv.height, cv + 1);
            Rect part{rect.x + (u0 - uv.x) / uv.width * rect.width, rect.y + (v0 - uv.y) / uv.height * rect.height,
                      (u1 - u0) / uv.width * rect.width, (v1 - v0) / uv.height * rect.height};
            // Texture v grows upward in the rectangle, downward in the picture.
            quad(target, texture, m, part, color, u0 - cu, 1 - (v1 - cv), u1 - cu, 1 - (v0 - cv));
        }
    }
}

} // namespace

Renderer::Renderer(SDL_Renderer* renderTarget, Fonts& fontSet) : target(renderTarget), fonts(fontSet)
{
    // SDL now scales canvas coordinates to the output and letterboxes them, so the drawing code
    // works in canvas units only.
    SDL_RenderSetLogicalSize(target, static_cast<int>(canvasSize.x), static_cast<int>(canvasSize.y));
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    // When the query fails the renderer counts as accelerated, and everything is drawn as
    // triangles.
    software = SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The SDL renderer must outlive this object: destroying it also frees its textures, which would
// then be destroyed twice here.
Renderer::~Renderer()
{
    for (auto& [key, cached] : sprites)
        SDL_DestroyTexture(cached.texture);
    for (auto& [key, cached] : texts)
        SDL_DestroyTexture(cached.texture);
    for (auto& [key, cached] : scaled)
        SDL_DestroyTexture(cached.texture);
}

SDL_Texture* Renderer::textureOf(const SpritePtr& sprite)
{
    if (!sprite || sprite->width <= 0 || sprite->height <= 0)
        return nullptr;
    // The cache is keyed by address and uploads a sprite once; pixels changed after that don't
    // reach the texture while the entry lives.
    auto it = sprites.find(sprite.get());
    if (it != sprites.end()) {
        // An address can be reused after a sprite is freed, so a hit counts only if the weak
        // reference still leads to this very sprite.
        if (it->second.sprite.lock() == sprite)
            return it->second.texture;
        SDL_DestroyTexture(it->second.texture); // a new sprite at a freed address
        sprites.erase(it);
    }
    // The surface borrows the sprite's pixels without copying, and SDL takes a non-const pointer
    // although they are only read. RGBA8888 names the order within the 32-bit value, which matches
    // the 0xRRGGBBAA of pack().
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(sprite->pixels.data()),
                                                              sprite->width, sprite->height, 32, sprite->width * 4,
                                                              SDL_PIXELFORMAT_RGBA8888);
    if (surface == nullptr)
        return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(target, surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr)
        return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    sprites[sprite.get()] = {sprite, texture};
    return texture;
}

Renderer::ScaledSprite* Renderer::scaledOf(const SpritePtr& sprite, int width, int height)
{
    ScaledKey key{sprite.get(), width, height};
    if (auto it = scaled.find(key); it != scaled.end()) {
        // The same check for a reused address as in textureOf; a stale copy is dropped and built
        // anew.
        if (it->second.sprite.lock() == sprite) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        SDL_DestroyTexture(it->second.texture);
        scaled.erase(it);
    }
    // Counts the consecutive frames in which this sprite was asked for at a size that isn't
    // cached. Several such sizes within one frame count once, and a frame without a miss restarts
    // the count at 1.
    auto& [lastFrame, run] = rescales[sprite.get()];
    if (lastFrame != frame)
        run = lastFrame == frame - 1 ? run + 1 : 1;
    lastFrame = frame;
    // Resampling on the CPU is costly, so it is limited to two frames in a row: misses in frames
    // 10 and 11 build copies, one in frame 12 makes run 3 and returns nullptr, and drawUpright
    // leaves the sprite to the triangle path.
    if (run > 2)
        return nullptr;
    // Bilinear, weighting colour by alpha so that edges keep their colour.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        // Maps the centre of the target row to a source row. Shrinking 200 rows to 100, row 0
        // gives 0.5 * 2 - 0.5 = 0.5, an even mix of rows 0 and 1. The clamp repeats the border row
        // when enlarging.
        float sy = std::clamp((static_cast<float>(y) + 0.5f) * static_cast<float>(sprite->height) / static_cast<float>(height) - 0.5f,
                              0.0f, static_cast<float>(sprite->height - 1));
        int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, sprite->height - 1);
        float fy = sy - static_cast<float>(y0);
        for (int x = 0; x < width; ++x) {
            float sx = std::clamp((static_cast<float>(x) + 0.5f) * static_cast<float>(sprite->width) / static_cast<float>(width) - 0.5f,
                                  0.0f, static_cast<float>(sprite->width - 1));
            int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, sprite->width - 1);
            float fx = sx - static_cast<float>(x0);
            float sum[4] = {0, 0, 0, 0};
            // Sums colour times alpha, and the alpha itself in sum[3], which is divided out again
            // below. Mixing opaque white evenly with transparent black gives alpha 127.5 and
            // colour 255, so the edge stays white instead of turning grey.
            auto take = [&](int px, int py, float weight) {
                std::uint32_t p = sprite->at(px, py);
                float a = static_cast<float>(p & 255) * weight;
                sum[0] += static_cast<float>(p >> 24) * a;
                sum[1] += static_cast<float>(p >> 16 & 255) * a;
                sum[2] += static_cast<float>(p >> 8 & 255) * a;
                sum[3] += a;
            };
            take(x0, y0, (1 - fx) * (1 - fy));
            take(x1, y0, fx * (1 - fy));
            take(x0, y1, (1 - fx) * fy);
            take(x1, y1, fx * fy);
            auto channel = [&](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
            std::uint32_t a = channel(sum[3]);
            // Holds only if every pixel comes out at full alpha; copyUpright can then turn
            // blending off.
            opaque = opaque && a == 255;
            // A fully transparent result has no colour to recover, and dividing would be by zero.
            std::uint32_t r = sum[3] > 0 ? channel(sum[0] / sum[3]) : 0;
            std::uint32_t g = sum[3] > 0 ? channel(sum[1] / sum[3]) : 0;
            std::uint32_t b = sum[3] > 0 ? channel(sum[2] / sum[3]) : 0;
            pixels[static_cast<std::size_t>(y) * width + x] = r << 24 | g << 16 | b << 8 | a;
        }
    }
    // This surface borrows `pixels`. The texture made from it has its own copy, so the vector may
    // go when the function returns.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA8888);
    if (surface == nullptr)
        return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(target, surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr)
        return nullptr;
    return &scaled.emplace(key, ScaledSprite{sprite, texture, opaque, frame}).first->second;
}

namespace {

// The on-screen size of `rect` under `m` when `m` only scales (the same on
// both axes' directions), turns and moves it; nullopt when it mirrors or
// shears, which only the triangle path draws.
std::optional<std::pair<int, int>> uprightSize(const Affine& m, Rect rect)
{
    // Canvas y points up and the screen's down, so a turn that keeps the
    // picture unmirrored has a positive determinant here.
    float scaleX = std::hypot(m.a, m.b), scaleY = std::hypot(m.c, m.d);
    // The dot product is compared with the product of the two lengths, so the test is on the
    // cosine between the axes, at any scale. A scale of zero has determinant 0 and is rejected
    // here as well.
    if (m.determinant() <= 0 || std::abs(m.a * m.c + m.b * m.d) > 1e-3f * scaleX * scaleY)
        return std::nullopt;
    return std::pair{static_cast<int>(std::lround(rect.width * scaleX)), static_cast<int>(std::lround(rect.height * scaleY))};
}

} // namespace

void Renderer::copyUpright(SDL_Texture* texture, const Affine& m, Rect rect, int width, int height, SDL_Color c, bool opaque)
{
    // The texture is cached and may be shared by nodes of different colours, so tint, alpha and
    // blend mode are set before every copy.
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    // With every pixel opaque and no fading, blending would give the same picture for more work.
    SDL_SetTextureBlendMode(texture, opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_FPoint centre = toScreen(m.apply({rect.x + rect.width / 2, rect.y + rect.height / 2}));
    // SDL turns clockwise on the screen while canvas angles run counterclockwise, hence the minus:
    // a = 0, b = 1 is a quarter turn to the left and gives -90.
    float degrees = -std::atan2(m.b, m.a) * 180 / std::numbers::pi_v<float>;
    if (std::abs(degrees) < 0.01f) {
        // Whole pixel positions at the picture's own size make this a plain one-to-one copy, with
        // no resampling.
        SDL_Rect whole{static_cast<int>(std::lround(centre.x - static_cast<float>(width) / 2)),
                       static_cast<int>(std::lround(centre.y - static_cast<float>(height) / 2)), width, height};
        SDL_RenderCopy(target, texture, nullptr, &whole);
    } else {
        // Turned pictures keep their fractional position; the null centre makes SDL turn them
        // about the middle of this rectangle.
        SDL_FRect turned{centre.x - static_cast<float>(width) / 2, centre.y - static_cast<float>(height) / 2,
                         static_cast<float>(width), static_cast<float>(height)};
        SDL_RenderCopyExF(target, texture, nullptr, &turned, degrees, nullptr, SDL_FLIP_NONE);
    }
}

// Returns true when the image is dealt with, false when the caller must draw it as triangles.
bool Renderer::drawUpright(const Affine& m, Rect rect, const SpritePtr& sprite, Color color, float alpha)
{
    // The size is worked out in canvas units, which equal output pixels only while the render
    // scale is 1.
    if (!software || !unitScale || !sprite || sprite->width <= 0 || sprite->height <= 0)
        return false;
    auto size = uprightSize(m, rect);
    if (!size)
        return false;
    auto [width, height] = *size;
    if (width <= 0 || height <= 0)
        return true; // nothing to see
    // Bounds the memory of one scaled copy: 4096 by 4096 pixels at four bytes are already 64 MiB.
    if (width > 4096 || height > 4096)
        return false;
    ScaledSprite* picture = scaledOf(sprite, width, height);
    if (picture == nullptr)
        return false;
    copyUpright(picture->texture, m, rect, width, height, toSdl(color, alpha), picture->opaque);
    return true;
}

bool Renderer::drawTextUpright(SDL_Texture* texture, const Affine& m, Rect rect, SDL_Color color)
{
    if (!software || !unitScale)
        return false;
    auto size = uprightSize(m, rect);
    // Text is rendered at its size; only an unscaled one is copied as it is.
    if (!size || std::abs(size->first - static_cast<int>(rect.width)) > 1 || std::abs(size->second - static_cast<int>(rect.height)) > 1)
        return false;
    // Copied at the texture's own size, since the transformed one may be a pixel off after
    // rounding. Blending stays on because the area around the glyphs is transparent.
    copyUpright(texture, m, rect, static_cast<int>(rect.width), static_cast<int>(rect.height), color, false);
    return true;
}

const Renderer::CachedText* Renderer::textOf(const Text& text, int wrapWidth)
{
    int size = static_cast<int>(std::lround(text.fontSize));
    // Colour is not part of the key: glyphs are rendered white and tinted when drawn, so one
    // texture serves the same text in several colours.
    TextKey key{text.text, size, text.bold, wrapWidth};
    if (auto it = texts.find(key); it != texts.end()) {
        it->second.lastUsed = frame;
        return &it->second;
    }
    SDL_Surface* surface = fonts.render(text.text, size, text.bold, wrapWidth);
    // Failures are not cached, so the text is tried again at the next draw.
    if (surface == nullptr)
        return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(target, surface);
    // The size is taken from the surface before it is freed; drawNode needs it to align the text.
    CachedText cached{texture, surface->w, surface->h, frame};
    SDL_FreeSurface(surface);
    if (texture == nullptr)
        return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return &texts.emplace(key, cached).first->second;
}

void Renderer::evictUnused()
{
    // The cache holds only weak references, so it never keeps a sprite alive. Its textures go once
    // the last owner has dropped the sprite.
    for (auto it = sprites.begin(); it != sprites.end();)
        if (it->second.sprite.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = sprites.erase(it);
        } else {
            ++it;
        }
    // Texts change every frame in places (a countdown); keep only the
    // recently drawn ones.
    constexpr long keepFrames = 120;
    // Scaled copies get a shorter life than texts, 30 frames, since one sprite can leave a copy
    // for each size it was shown at.
    for (auto it = scaled.begin(); it != scaled.end();)
        if (frame - it->second.lastUsed > 30 || it->second.sprite.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = scaled.erase(it);
        } else {
            ++it;
        }
    std::erase_if(rescales, [this](const auto& entry) { return frame - entry.second.first > 30; });
    for (auto it = texts.begin(); it != texts.end();)
        if (frame - it->second.lastUsed > keepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = texts.erase(it);
        } else {
            ++it;
        }
}

void Renderer::drawNode(Node& node)
{
    float alpha = node.groupAlpha();
    // Skips only this node's own drawing; drawTree still visits its children.
    if (alpha <= 0)
        return;
    Affine m = node.localToWorld();
    Rect rect = node.localRect();
    if (node.image && node.image->enabled && rect.width > 0 && rect.height > 0) {
        const Image& image = *node.image;
        // A missing sprite gives a null texture, which SDL_RenderGeometry draws as a plain
        // rectangle in the image's colour.
        SDL_Texture* texture = textureOf(image.sprite);
        SDL_Color color = toSdl(image.color, alpha);
        // A partial sweep isn't a rectangle, so it can't be a scaled copy and goes straight to
        // triangles.
        if (image.fillMethod == FillMethod::Radial360)
            radial(target, texture, m, rect, color, image.fillAmount);
        else if (!drawUpright(m, rect, image.sprite, image.color, alpha))
            quad(target, texture, m, rect, color, 0, 0, 1, 1);
    }
    if (node.rawImage && rect.width > 0 && rect.height > 0) {
        const RawImage& raw = *node.rawImage;
        tiled(target, textureOf(raw.texture), m, rect, toSdl(raw.color, alpha), raw.uvRect);
    }
    if (node.text && !node.text->text.empty()) {
        const Text& text = *node.text;
        // 0 turns wrapping off, also for a node without width, where there is nothing to wrap to.
        int wrapWidth = text.wrap && rect.width > 0 ? static_cast<int>(rect.width) : 0;
        if (const CachedText* cached = textOf(text, wrapWidth)) {
            float w = static_cast<float>(cached->width), h = static_cast<float>(cached->height);
            float x = text.alignment == TextAlignment::Left    ? rect.x
                      : text.alignment == TextAlignment::Right ? rect.x + rect.width - w
                                                               : rect.x + (rect.width - w) / 2;
            // Text taller than its node sticks out equally above and below: height 40 with text of
            // 60 starts 10 under rect.y.
            float y = rect.y + (rect.height - h) / 2;
            Rect placed{x, y, w, h};
            SDL_Color color = toSdl(text.color, alpha);
            if (!drawTextUpright(cached->texture, m, placed, color))
                quad(target, cached->texture, m, placed, color, 0, 0, 1, 1);
        }
    }
}

void Renderer::drawTree(Node& node, const SDL_Rect* clip)
{
    // An inactive node hides its whole subtree.
    if (!node.activeSelf())
        return;
    // Drawn before its children, so they lie on top, and still under the parent's clip, so a
    // scroll list's own picture isn't cut to its bounds.
    drawNode(node);
    if (node.childCount() == 0)
        return;
    // A scroll list shows its content only inside its own rectangle (the
    // bounding box on the canvas when it is turned).
    SDL_Rect own;
    const SDL_Rect* inner = clip;
    if (node.scrollList) {
        Rect b = node.worldBounds();
        // The bounds have y up, so their top left corner on the screen is at b.y + b.height.
        SDL_FPoint topLeft = toScreen({b.x, b.y + b.height});
        own = {static_cast<int>(std::floor(topLeft.x)), static_cast<int>(std::floor(topLeft.y)),
               static_cast<int>(std::ceil(b.width)), static_cast<int>(std::ceil(b.height))};
        // A list inside another list shows only where both rectangles overlap.
        if (clip != nullptr)
            SDL_IntersectRect(&own, clip, &own);
        inner = &own;
    }
    SDL_RenderSetClipRect(target, inner);
    // Children are drawn in index order, so later ones cover earlier ones.
    for (std::size_t i = 0; i < node.childCount(); ++i)
        drawTree(node.child(i), inner);
    // Each call leaves the clip as it found it, so the next sibling isn't cut by this node's list.
    SDL_RenderSetClipRect(target, clip);
}

void Renderer::draw(Engine& engine, Color background)
{
    // Advanced before any drawing, because the caches stamp their entries with this number and
    // compare against it.
    ++frame;
    float scaleX = 0, scaleY = 0;
    // The scale follows from the logical size and the current output size, so it is read anew in
    // each frame, as the window may have been resized.
    SDL_RenderGetScale(target, &scaleX, &scaleY);
    unitScale = scaleX == 1 && scaleY == 1;
    SDL_Color clear = toSdl(background, 1);
    // SDL_RenderClear fills the whole output regardless of the logical size, so black goes
    // everywhere first and the background then covers the canvas alone.
    SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
    SDL_RenderClear(target); // the letterbox bars
    SDL_SetRenderDrawColor(target, clear.r, clear.g, clear.b, clear.a);
    SDL_FRect canvas{0, 0, canvasSize.x, canvasSize.y};
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE); // a plain fill, no blending
    SDL_RenderFillRectF(target, &canvas);
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
    // The kept tree comes second and so lies above the scene.
    drawTree(engine.sceneRoot(), nullptr);
    drawTree(engine.keptRoot(), nullptr);
    SDL_RenderSetClipRect(target, nullptr);
    // Runs after both trees, when everything drawn in this frame carries its number and can't be
    // evicted. The frame isn't presented here; that is left to the caller.
    evictUnused();
}

// Reads back what has been drawn, so call it after draw() and before SDL_RenderPresent, which
// leaves the contents undefined.
bool Renderer::savePng(const std::string& path)
{
    int width = 0, height = 0;
    // The size in output pixels, which differs from canvasSize when the canvas is scaled.
    if (SDL_GetRendererOutputSize(target, &width, &height) != 0) {
        base::Log::write("screenshot: ", SDL_GetError());
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        base::Log::write("screenshot: ", SDL_GetError());
        return false;
    }
    // The file is written only if the pixels could be read. SDL_image reports through SDL's error
    // string, so one message serves both failures.
    bool ok = SDL_RenderReadPixels(target, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0 &&
              IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok)
        base::Log::write("screenshot: cannot write ", path, ": ", SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace engine::sdl
