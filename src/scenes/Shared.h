// What every scene's set-up places: the whole-run controllers (the first
// copy lives on, later ones destroy themselves) and the small pieces of
// scene art the scenes share.
#pragma once

#include "scenes/Scenes.h"

#include <string>

namespace scenes {

// The shared audio controller with its clips, as the first object of the
// scene, so that it has started before any other controller plays a sound.
void placeAudioController(engine::Node& root, const SceneAssets& assets);

engine::Node& picture(engine::Node& parent, std::string name, engine::SpritePtr sprite, engine::Vec2 size, engine::Vec2 at);
engine::Node& label(engine::Node& parent, std::string name, std::string text, float fontSize, engine::Vec2 at,
                    engine::Vec2 size = {600, 60});
// A button picture with a caption; a press plays the click (`SFX`).
engine::Node& button(engine::Node& parent, const SceneAssets& assets, std::string name, std::string caption,
                     engine::Vec2 at, engine::Vec2 size = {240, 90});

} // namespace scenes
