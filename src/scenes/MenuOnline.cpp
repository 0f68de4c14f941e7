// The online controller on the menu scene: what it asks of the menu, the
// waiting room of a private room with its share button, the
// not-enough-coins popup, the lobby panel's error line and "Browse rooms".
#include "scenes/MenuOnline.h"

#include "menu/MenuController.h"
#include "menu/OnlinePlay.h"
#include "online/FriendsRoomView.h"
#include "online/LoginController.h"
#include "online/RoomCodeShare.h"
#include "scenes/MenuSceneParts.h"
#include "scenes/Shared.h"
#include "table/TableAccount.h"

#include <memory>

namespace scenes {

using namespace engine;
using Callbreak::LoginController;
using Callbreak::MenuController;

namespace {

constexpr int seatCount = 4;
constexpr Vec2 seatSize{200, 200};
constexpr float seatStep = 260;

// The menu's ways into a match, taken by the online controller.
class PlayThroughLogin final : public Callbreak::OnlinePlay {
public:
    // Only a reference is stored, so the login controller has to outlive this object; the four
    // calls below pass straight through to it.
    explicit PlayThroughLogin(LoginController& controller) : login(controller) {}
    void OnSinglePlay() override { login.OnSinglePlay(); }
    void OnLoginButtonClick(int Lobbyid) override { login.OnLoginButtonClick(Lobbyid); }
    void OnRoomCreateClick() override { login.OnRoomCreateClick(); }
    void OnRoomJoinClick() override { login.OnRoomJoinClick(); }

private:
    LoginController& login;
};

// Keeps the go-between as long as the scene's object lives.
class OnlineWiring : public Controller {
public:
    // Empty until buildMenuOnline has a login controller to pass in; dropping it later would leave
    // the menu's loginController pointer dangling.
    std::unique_ptr<PlayThroughLogin> play;
};

// Builds the window hidden and splits its wiring: Share goes to the share controller, Ready and
// Start to login, Leave to the view. The handlers keep references to those controllers, which must
// live as long as the buttons can be pressed.
Node& buildWaitingRoom(Node& root, const SceneAssets& assets, Callbreak::FriendsRoomView& view, LoginController& login,
                       Callbreak::RoomCodeShare& share)
{
    Node& window = modal(root, assets, "FriendsRoomPanel", {1500, 800});
    Node& panel = *window.find("Panel");
    heading(panel, "Title", "Private Room", {0, 330});
    label(panel, "CodeCaption", "Room code", 30, {-200, 250}, {300, 44}).text->color = paper;
    Node& code = label(panel, "RoomCodeText", "", 56, {80, 250}, {360, 70});
    code.text->bold = true;
    code.text->color = gold;
    Node& shareButton = button(panel, assets, "Share", "Share", {400, 250}, {200, 80});
    shareButton.button->onClick.addListener([&share] { share.shareCode(); });
    // The view receives this same label further down, so both controllers work on one text.
    share.roomCodeLabel = code;

    Node& seats = panel.addChild("Seats");
    seats.localPosition = {0, 40, 0};
    for (int i = 0; i < seatCount; ++i) {
        Node& seat = seats.addChild("Seat" + std::to_string(i));
        // Subtracting 1.5 centres four seats: they stand at -390, -130, 130 and 390. A change of
        // seatCount needs a new offset, half of the count less one.
        seat.localPosition = {seatStep * (static_cast<float>(i) - 1.5f), 0, 0};
        picture(seat, "Frame", assets.art.ring, {seatSize.x + 20, seatSize.y + 20}, {0, 0}).image->color = gold;
        picture(seat, "Picture", assets.art.avatars[0], seatSize, {0, 0});
        Node& holder = seat.addChild("NameHolder");
        holder.localPosition = {0, -140, 0};
        label(holder, "Name", "", 30, {0, 0}, {250, 44}).text->color = paper;
        Node& mark = label(seat, "ReadyMark", "\u2713", 80, {80, 80}, {90, 90});
        mark.text->color = {0.35f, 0.85f, 0.45f, 1};
        mark.text->bold = true;
        // The tick has its own switch apart from the seat's, so a seat can appear for a player who
        // is not ready yet.
        mark.setActive(false);
        seat.setActive(false);
    }
    Node& log = label(panel, "JoinedLog", "", 26, {0, -220}, {1100, 130});
    log.text->wrap = true;
    log.text->color = paper;

    Node& ready = button(panel, assets, "Ready", "Ready", {-380, -330}, {260, 90});
    ready.button->onClick.addListener([&login] { login.privatePlayerReady(); });
    Node& start = button(panel, assets, "Start", "Start", {0, -330}, {260, 90});
    start.button->onClick.addListener([&login] { login.startPrivateGame(); });
    // Start begins hidden while Ready is visible; the view gets both buttons below and can switch
    // them.
    start.setActive(false);
    Node& close = button(panel, assets, "Close", "Leave", {380, -330}, {260, 90});
    close.button->onClick.addListener([&view] { view.CloseFriendsRoomPanel(); });

    view.FriendsRoomPanel = window;
    view.playWithFriendsAvatars = seats;
    view.playerJoindText = log;
    view.roomCodeShareText = code;
    view.privateGameReadyButton = ready;
    view.privateGameStartButton = start;
    window.setActive(false);
    return window;
}

} // namespace

// Must run after buildLobbyPanel and buildFriends, because it looks up by path the nodes that they
// create.
void buildMenuOnline(Node& root, const SceneAssets& assets, const Services& services, MenuController& menu)
{
    Node& object = root.addChild("LoginController");
    auto& wiring = object.addController<OnlineWiring>();
    auto& view = object.addController<Callbreak::FriendsRoomView>();
    auto& login = object.addController<LoginController>();
    auto& share = object.addController<Callbreak::RoomCodeShare>();
    wiring.play = std::make_unique<PlayThroughLogin>(login);
    // The wiring owns the go-between and the menu borrows a bare pointer to it. The lobby's table
    // buttons test that pointer at each press and do nothing while it is null.
    menu.loginController = wiring.play.get();

    login.menuController = &menu;
    login.account = services.account;
    login.friendsRoom = &view;
    view.account = services.account;
    view.menu = &menu;
    view.avatarSprites = assets.art.avatars;
    share.account = services.account;
    share.shareSheet = services.shareSheet;

    buildWaitingRoom(root, assets, view, login, share);
    // The path is made of names set in buildFriends; if one of them changes, the lookup yields
    // null and the view is left without its code field.
    if (Node* code = root.find("PlayWithFriendsPanel/Panel/JoinRoomPanel/RoomCode"))
        view.joinRoomCodeText = *code;

    // The lobby panel's error line and the way to the lobby scene.
    if (Node* tables = root.find("LobbyPanel/Panel")) {
        // At y -250 and 44 high the line ends at -272, just above the button row, whose top is at
        // -277.
        Node& error = label(*tables, "ErrorText", "", 32, {0, -250}, {1100, 44});
        error.text->color = {1, 0.55f, 0.5f, 1};
        login.errorText = error;
        // Shares the row with the panel's Close button: this one spans -570 to -270, Close -130 to
        // 130.
        Node& browse = button(*tables, assets, "BrowseRooms", "Browse rooms", {-420, -320}, {300, 86});
        browse.button->onClick.addListener([&login] { login.OnBrowseRoomsClick(); });
    }

    Node& popup = modal(root, assets, "CoinPopUp", {900, 420});
    Node& inner = *popup.find("Panel");
    heading(inner, "Title", "Not enough chips", {0, 130});
    label(inner, "Text", "Win chips in solo play, claim the daily reward or visit the shop.", 30, {0, 30}, {800, 90})
        .text->wrap = true;
    Node& close = control(inner, assets, "Close", "OK", {0, -120}, {240, 86});
    close.button->onClick.addListener([&login] { login.ClosePopUp(); });
    popup.setActive(false);
    login.coinPopUp = popup;
}

} // namespace scenes
