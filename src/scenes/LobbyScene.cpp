/*
 * Builds the scene in one pass: backdrop and texts first, then the lobby controller, which
 * receives the text, the rows' container and a factory. No room row exists until the controller
 * calls that factory. The factory keeps a reference to assets, which must therefore outlive the
 * scene's controller. The bottom buttons just pass presses on to the controller.
 */
#include "scenes/LobbyScene.h"

#include "engine/Engine.h"
#include "online/GameListItem.h"
#include "online/LobbyController.h"
#include "scenes/Shared.h"

namespace scenes {

using namespace engine;

namespace {

constexpr Vec2 rowSize{900, 84};
constexpr float rowStep = 96;
constexpr float firstRowY = 250;

} // namespace

void buildLobbyScene(Node& root, const SceneAssets& assets)
{
    placeAudioController(root, assets);
    picture(root, "Felt", assets.art.felt, canvasSize, {0, 0});
    Node& heading = label(root, "Title", "Lobby", 80, {0, 440}, {1000, 110});
    heading.text->bold = true;
    heading.text->color = {1, 0.86f, 0.45f, 1};
    Node& loggedIn = label(root, "LoggedInText", "", 34, {0, 350}, {1200, 50});
    Node& rooms = root.addChild("GameListContent");

    Node& controllerNode = root.addChild("LobbyController");
    auto& lobby = controllerNode.addController<Callbreak::LobbyController>();
    lobby.loggedInText = loggedIn;
    lobby.gameListContent = rooms;
    // The row template: a wide button with the room's name, placed below
    // the rows before it.
    lobby.gameListItem = [&assets](Node& parent) -> Callbreak::GameListItem& {
        // Counted before the row is added: the first row lands at 250, the second at 154, the
        // third at 58. The parent may hold nothing but rows, or the numbers shift.
        const float y = firstRowY - rowStep * static_cast<float>(parent.childCount());
        Node& row = button(parent, assets, "GameListItem", "", {0, y}, rowSize);
        auto& item = row.addController<Callbreak::GameListItem>();
        item.button = row;
        item.nameLabel = *row.find("Text");
        return item;
    };

    Node& newGame = button(root, assets, "NewGameButton", "New room", {-300, -440}, {360, 100});
    newGame.button->onClick.addListener([&lobby] { lobby.OnStartNewGameButtonClick(); });
    Node& back = button(root, assets, "LogoutButton", "Back", {300, -440}, {360, 100});
    back.button->onClick.addListener([&lobby] { lobby.OnLogoutButtonClick(); });
}

} // namespace scenes
