// What every scene's set-up places: the whole-run controllers (the first
// copy lives on, later ones destroy themselves) and the small pieces of
// scene art the scenes share (with the engine's `picture` and `label`).
#pragma once

#include "engine/WidgetBuilders.h"
#include "scenes/Scenes.h"

#include <string>

namespace services {
struct DialogStyle;
}

namespace scenes {

// The shared audio controller with its clips, as the first object of the
// scene, so that it has started before any other controller plays a sound.
void placeAudioController(engine::Node& root, const SceneAssets& assets);

// A bold gold heading.
engine::Node& heading(engine::Node& parent, std::string name, std::string text, engine::Vec2 at, float fontSize = 48);
// A modal panel: a dimmed backdrop over the whole canvas that takes the
// pointer (the returned node), and the panel picture "Panel" on it.
engine::Node& modal(engine::Node& root, const SceneAssets& assets, std::string name, engine::Vec2 size,
                    engine::Vec2 at = {0, 0});
// A button picture with a caption, for an operation that plays its own
// sound.
engine::Node& control(engine::Node& parent, const SceneAssets& assets, std::string name, std::string caption,
                      engine::Vec2 at, engine::Vec2 size = {240, 90});
// The same with the click of its own (`SFX`).
engine::Node& button(engine::Node& parent, const SceneAssets& assets, std::string name, std::string caption,
                     engine::Vec2 at, engine::Vec2 size = {240, 90});

// The look of the device services' dialogs, from the scenes' art.
services::DialogStyle dialogStyle(const SceneAssets& assets);

inline const engine::Color gold{1, 0.84f, 0.36f, 1};
inline const engine::Color paper{0.96f, 0.94f, 0.88f, 1};

} // namespace scenes
