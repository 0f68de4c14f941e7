#include "scenes/Shared.h"

#include "menu/AudioController.h"
#include "menu/SFX.h"

namespace scenes {

using namespace engine;

void placeAudioController(Node& root, const SceneAssets& assets)
{
    Node& audio = root.addChild("AudioController");
    Node& effects = audio.addChild("Effects");
    auto& controller = audio.addController<Callbreak::AudioController>();
    controller.musicClips = assets.sounds.musicClips;
    controller.audioClips = assets.sounds.audioClips;
    controller._sfxSource = &effects.addAudioSource();
}

Node& picture(Node& parent, std::string name, SpritePtr sprite, Vec2 size, Vec2 at)
{
    Node& node = parent.addChild(std::move(name));
    node.size = size;
    node.localPosition = {at.x, at.y, 0};
    node.addImage().sprite = std::move(sprite);
    return node;
}

Node& label(Node& parent, std::string name, std::string text, float fontSize, Vec2 at, Vec2 size)
{
    Node& node = parent.addChild(std::move(name));
    node.size = size;
    node.localPosition = {at.x, at.y, 0};
    auto& part = node.addText();
    part.text = std::move(text);
    part.fontSize = fontSize;
    return node;
}

Node& button(Node& parent, const SceneAssets& assets, std::string name, std::string caption, Vec2 at, Vec2 size)
{
    Node& node = picture(parent, std::move(name), assets.art.button, size, at);
    node.addButton();
    Node& text = label(node, "Text", std::move(caption), 34, {0, 0}, size);
    text.text->bold = true;
    text.text->color = {0.25f, 0.12f, 0.02f, 1};
    auto& click = node.addController<Callbreak::SFX>();
    node.button->onClick.addListener([&click] { click.PlayOneShot(); });
    return node;
}

} // namespace scenes
