// Draws an engine's tree through an SDL renderer on the 1920 x 1080 canvas
// (the renderer's logical size, so a window letterboxes it), and writes the
// frame to a PNG. The window and the headless backend share it.
#pragma once

#include "engine/Engine.h"
#include "engine/Sprite.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Color;

namespace engine::sdl {

class Fonts;

class Renderer {
public:
    // Neither is owned; both must outlive the renderer.
    Renderer(SDL_Renderer* target, Fonts& fonts);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears to `background` and draws every active node.
    void draw(Engine& engine, Color background = {0.05f, 0.08f, 0.06f, 1});
    // Writes what was last drawn; false (and a log line) on failure.
    bool savePng(const std::string& path);

private:
    struct CachedSprite {
        std::weak_ptr<const Sprite> sprite;
        SDL_Texture* texture;
    };
    struct CachedText {
        SDL_Texture* texture;
        int width;
        int height;
        long lastUsed;
    };
    using TextKey = std::tuple<std::string, int, bool, int>;
    struct ScaledSprite {
        std::weak_ptr<const Sprite> sprite;
        SDL_Texture* texture;
        bool opaque;
        long lastUsed;
    };
    using ScaledKey = std::tuple<const Sprite*, int, int>;

    void drawTree(Node& node, const SDL_Rect* clip);
    void drawNode(Node& node);
    SDL_Texture* textureOf(const SpritePtr& sprite);
    bool drawUpright(const Affine& m, Rect rect, const SpritePtr& sprite, Color color, float alpha);
    bool drawTextUpright(SDL_Texture* texture, const Affine& m, Rect rect, SDL_Color color);
    void copyUpright(SDL_Texture* texture, const Affine& m, Rect rect, int width, int height, SDL_Color color, bool opaque);
    ScaledSprite* scaledOf(const SpritePtr& sprite, int width, int height);
    const CachedText* textOf(const Text& text, int wrapWidth);
    void evictUnused();

    SDL_Renderer* target;
    Fonts& fonts;
    std::map<const Sprite*, CachedSprite> sprites;
    std::map<TextKey, CachedText> texts;
    // The software rasteriser scales slowly: there, pictures drawn without
    // shear are scaled once to their size on screen and then copied.
    std::map<ScaledKey, ScaledSprite> scaled;
    // Per picture: the last frame it was scaled to a new size, and for how
    // many frames in a row that has happened. A picture whose size changes
    // every frame (a scale tween) takes the general path instead.
    std::map<const Sprite*, std::pair<long, int>> rescales;
    bool software = false;
    bool unitScale = false; // this frame's canvas maps 1:1 onto the output
    long frame = 0;
};

} // namespace engine::sdl
