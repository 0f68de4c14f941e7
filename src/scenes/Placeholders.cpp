#include "scenes/Placeholders.h"

#include "engine/Controller.h"
#include "engine/Engine.h"
#include "online/Settings.h"
#include "scenes/Shared.h"

namespace scenes {

using namespace engine;

namespace {

// Hands over to the menu as soon as it starts.
class StartScreen : public Controller {
public:
    void onStart() override { engine().loadScene(menuScene); }
};

void title(Node& root, const SceneAssets& assets, std::string caption)
{
    picture(root, "Felt", assets.art.felt, canvasSize, {0, 0});
    Node& heading = label(root, "Title", std::move(caption), 96, {0, 260}, {1400, 140});
    heading.text->bold = true;
    heading.text->color = {1, 0.86f, 0.45f, 1};
}

} // namespace

void buildStartPlaceholder(Node& root, const SceneAssets& assets)
{
    placeAudioController(root, assets);
    title(root, assets, "Callbreak");
    root.addChild("AuthController").addController<StartScreen>();
}

void buildMenuPlaceholder(Node& root, const SceneAssets& assets)
{
    placeAudioController(root, assets);
    title(root, assets, "Callbreak");
    Node& solo = button(root, assets, "Play solo", "Play solo", {0, -40}, {420, 130});
    solo.button->onClick.addListener([&root] {
        Callbreak::Settings::isSinglePlayer = true;
        root.engine()->loadScene(tableScene);
    });
}

} // namespace scenes
