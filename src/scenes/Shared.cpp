/*
 * Assembles the pieces that several scenes have in common from the engine's picture and label
 * builders: the audio object, headings, modal panels, captioned buttons and the dialog colours.
 * The functions returning a Node hand back the outermost node they made, for the caller to fill,
 * hide or attach listeners to. A button is a control with a click sound added, so the two share
 * one look.
 */
#include "scenes/Shared.h"

#include "menu/AudioController.h"
#include "menu/SFX.h"
#include "services/DialogStyle.h"

namespace scenes {

using namespace engine;

void placeAudioController(Node& root, const SceneAssets& assets)
{
    Node& audio = root.addChild("AudioController");
    Node& effects = audio.addChild("Effects");
    auto& controller = audio.addController<Callbreak::AudioController>();
    controller.musicClips = assets.sounds.musicClips;
    controller.audioClips = assets.sounds.audioClips;
    // Effects play through a source on a child node, separate from the audio object itself.
    controller._sfxSource = &effects.addAudioSource();
}

Node& heading(Node& parent, std::string name, std::string text, Vec2 at, float fontSize)
{
    Node& node = label(parent, std::move(name), std::move(text), fontSize, at, {1000, 70});
    node.text->bold = true;
    node.text->color = gold;
    return node;
}

Node& modal(Node& root, const SceneAssets& assets, std::string name, Vec2 size, Vec2 at)
{
    Node& backdrop = picture(root, std::move(name), nullptr, canvasSize, {0, 0});
    backdrop.image->color = {0, 0, 0, 0.55f};
    // A picture without a sprite still has to catch presses here, or they would reach the widgets
    // behind the dialog.
    backdrop.image->raycastTarget = true;
    Node& panel = picture(backdrop, "Panel", assets.art.panel, size, at);
    // The panel picture lets a little through; drawn twice, it hides what
    // lies under it.
    picture(panel, "Shade", assets.art.panel, size, {0, 0});
    // Hiding this node hides the panel with it; content belongs under its "Panel" child.
    return backdrop;
}

services::DialogStyle dialogStyle(const SceneAssets& assets)
{
    services::DialogStyle style;
    style.panel = assets.art.panel;
    style.button = assets.art.button;
    style.field = assets.art.panel;
    style.disc = assets.art.disc;
    // Light text on the game's dark panels; the buttons keep the game's own.
    style.ink = paper;
    style.quietInk = {0.74f, 0.74f, 0.82f, 1};
    style.buttonInk = {0.25f, 0.12f, 0.02f, 1};
    style.plain = engine::Color::white();
    style.accent = {0.45f, 0.9f, 0.5f, 1};
    return style;
}

Node& control(Node& parent, const SceneAssets& assets, std::string name, std::string caption, Vec2 at, Vec2 size)
{
    Node& node = picture(parent, std::move(name), assets.art.button, size, at);
    node.addButton();
    // The caption must stay the first child: the showcase rewrites its Ready caption through
    // child(0).
    Node& text = label(node, "Text", std::move(caption), 34, {0, 0}, size);
    text.text->bold = true;
    text.text->color = {0.25f, 0.12f, 0.02f, 1};
    return node;
}

Node& button(Node& parent, const SceneAssets& assets, std::string name, std::string caption, Vec2 at, Vec2 size)
{
    Node& node = control(parent, assets, std::move(name), std::move(caption), at, size);
    auto& click = node.addController<Callbreak::SFX>();
    // Registered before the button is returned, so it precedes the listeners callers add. The
    // captured controller sits on the same node as the button.
    node.button->onClick.addListener([&click] { click.PlayOneShot(); });
    return node;
}

} // namespace scenes
