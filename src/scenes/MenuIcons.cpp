/*
 * Draws a white icon by testing points against simple shapes in a unit square. For each pixel
 * makeSpeakerIcon counts how many of its 16 sample points fall inside the speaker or, by state,
 * the waves or the cross, and turns that share into alpha. The shape tests keep no state, so one
 * shape can be changed alone.
 */
#include "scenes/MenuIcons.h"

#include <cmath>
#include <memory>

namespace scenes {

namespace {

constexpr int iconSize = 96;
constexpr int samples = 4; // per axis, for smooth edges

// The speaker in a 0..1 square, y down: a box and a cone.
bool inSpeaker(float x, float y)
{
    bool box = x >= 0.14f && x <= 0.32f && y >= 0.38f && y <= 0.62f;
    // Starts at 0.12, the box's half height, so the cone joins it flush, and reaches about 0.42 at
    // x = 0.54.
    float spread = 0.12f + (x - 0.32f) * 1.35f; // the cone opens to the right
    bool cone = x >= 0.32f && x <= 0.54f && std::abs(y - 0.5f) <= spread;
    return box || cone;
}

bool inWaves(float x, float y)
{
    float dx = x - 0.5f, dy = y - 0.5f;
    float r = std::sqrt(dx * dx + dy * dy);
    bool rightSide = dx > 0 && std::abs(dy) < dx * 1.1f;
    return rightSide && ((r > 0.16f && r < 0.22f) || (r > 0.29f && r < 0.35f));
}

bool inCross(float x, float y)
{
    float u = x - 0.77f, v = y - 0.5f;
    bool near = std::abs(u) < 0.15f && std::abs(v) < 0.15f;
    return near && (std::abs(u - v) < 0.045f || std::abs(u + v) < 0.045f);
}

} // namespace

engine::SpritePtr makeSpeakerIcon(bool muted)
{
    auto sprite = std::make_shared<engine::Sprite>(muted ? "speaker-muted" : "speaker", iconSize, iconSize);
    for (int py = 0; py < iconSize; ++py)
        for (int px = 0; px < iconSize; ++px) {
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / samples) / iconSize;
                    float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / samples) / iconSize;
                    if (inSpeaker(x, y) || (muted ? inCross(x, y) : inWaves(x, y)))
                        ++hits;
                }
            // Eight hits of 16 give 255 * 8 / 16 = 127; multiplying first keeps the integer
            // division from rounding to 0.
            auto alpha = static_cast<std::uint32_t>(255 * hits / (samples * samples));
            sprite->at(px, py) = 0xFFFFFF00u | alpha;
        }
    return sprite;
}

} // namespace scenes
