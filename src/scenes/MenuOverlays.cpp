// What lies over the menu: the lobby's tables, the play-with-friends panel,
// the daily reward, the free-coins offer with its pop-ups, and the alert.
#include "account/DailyRewardSystem.h"
#include "engine/Controller.h"
#include "engine/WidgetSetters.h"
#include "menu/MenuController.h"
#include "menu/OnlinePlay.h"
#include "menu/ScrollSnaping.h"
#include "online/GameRooms.h"
#include "scenes/MenuSceneParts.h"
#include "scenes/Shared.h"
#include "services/DialogStyle.h"

#include <array>
#include <string>

namespace scenes {

using namespace engine;
using Callbreak::MenuController;

namespace {

constexpr Vec2 tableSize{380, 380};
constexpr float tableSpacing = 40;
constexpr Vec2 carouselSize{1200, 440};

Node& message(Node& parent, std::string name, std::string text, Vec2 at, Vec2 size = {800, 100})
{
    Node& line = label(parent, std::move(name), std::move(text), 34, at, size);
    line.text->wrap = true;
    line.text->color = paper;
    return line;
}

// A tab button looks chosen while it cannot be pressed (its tab is open).
class TabLook : public Controller {
public:
    void onUpdate() override
    {
        // Read afresh on every update, so whoever switches interactable need not tell the look;
        // the node must carry both a button and an image.
        bool open = !node().button->interactable;
        node().image->color = open ? Color::white() : Color{0.6f, 0.6f, 0.6f, 1};
    }
};

// The OK button of a pop-up, at height `y` in its box; it hides the pop-up.
void addOk(Node& box, const SceneAssets& assets, Node& popUp, float y)
{
    Node& ok = button(box, assets, "OK", "OK", {0, y}, {220, 86});
    // The handler runs long after addOk has returned, so it keeps its own NodeRef. Only the pop-up
    // is hidden; the menu controller is not told.
    ok.button->onClick.addListener([shown = NodeRef(popUp)] { setShown(shown, false); });
}

} // namespace

// Fills the lobby window with one card per entry in entryFees, gives the window to the menu and
// leaves it hidden. Scrolling is split over two nodes: the viewport carries the scroll list, and
// the wide Content node carries the row layout and the snapping.
void buildLobbyPanel(Node& root, const SceneAssets& assets, MenuController& menu)
{
    Node& lobby = modal(root, assets, "LobbyPanel", {1500, 780});
    menu.lobbyPanel = lobby;
    Node& panel = *lobby.find("Panel");
    heading(panel, "Title", "Online Tables", {0, 320});
    label(panel, "Hint", "Swipe to choose a table; the winner takes the pot.", 30, {0, 255}, {1100, 44}).text->color = paper;

    // The carousel: each table centred in the viewport at its snap position.
    Node& viewport = panel.addChild("Tables");
    viewport.size = carouselSize;
    viewport.localPosition = {0, -10, 0};
    auto& scroll = viewport.addScrollList();
    Node& tables = viewport.addChild("Content");
    // Margin that lets the first and last table reach the middle: (1200 - 380) / 2 = 410.
    float edge = (carouselSize.x - tableSize.x) / 2;
    // 820 for both margins, 1520 for four tables and 120 for three gaps make 2460. The part beyond
    // the viewport is 1260, three steps of 420, so each step brings the next table to the centre.
    // The 4 and 3 are fixed while the loop follows entryFees, so another number of fees needs them
    // changed too.
    tables.size = {2 * edge + 4 * tableSize.x + 3 * tableSpacing, carouselSize.y};
    auto& row = tables.addHorizontalLayout();
    row.spacing = tableSpacing;
    row.paddingLeft = edge;
    scroll.content = tables;
    for (std::size_t i = 0; i < Callbreak::entryFees.size(); ++i) {
        Node& table = picture(tables, "Table" + std::to_string(i), assets.art.panel, tableSize, {0, 0});
        table.image->color = {0.45f, 0.75f, 0.55f, 1};
        table.addButton();
        int index = static_cast<int>(i);
        // The table's index, copied into the handler, becomes the Lobbyid: 0 for the first fee.
        // loginController is tested at the press because buildMenuOnline sets it only after this
        // panel exists.
        table.button->onClick.addListener([&menu, index] {
            if (menu.loginController != nullptr)
                menu.loginController->OnLoginButtonClick(index);
        });
        picture(table, "Felt", assets.art.felt, {300, 170}, {0, 70});
        picture(table, "Chip", assets.art.chip, {80, 80}, {-90, -70});
        Node& fee = label(table, "Fee", std::to_string(Callbreak::entryFees[i]), 52, {40, -70}, {200, 70});
        fee.text->bold = true;
        fee.text->color = gold;
        label(table, "Caption", "Entry fee", 28, {0, -140}, {300, 40}).text->color = paper;
        table.localScale = {0.8f, 0.8f, 1};
    }
    auto& snapping = tables.addController<Callbreak::ScrollSnaping>();
    // This field takes the viewport, the node with the scroll list, while the controller itself
    // sits on the content whose children are the tables.
    snapping.scrollbar = viewport;

    Node& close = button(panel, assets, "Close", "Close", {0, -320}, {260, 86});
    onPress(close, menu, &MenuController::CloseLobby);
    lobby.setActive(false);
}

// The create and join tabs are two panels of equal size on the same spot under one pair of tab
// buttons, so only one of them should be active at a time.
void buildFriends(Node& root, const SceneAssets& assets, MenuController& menu)
{
    Node& friends = modal(root, assets, "PlayWithFriendsPanel", {1200, 700}, {0, 70});
    menu.PlayWithFrdsPanel = friends;
    Node& panel = *friends.find("Panel");
    heading(panel, "Title", "Play with Friends", {0, 290});
    Node& close = button(panel, assets, "Close", "Close", {480, 290}, {180, 76});
    onPress(close, menu, &MenuController::PlayWithFriendsClose);

    Node& createTab = button(panel, assets, "CreateRoomTab", "Create Room", {-220, 180}, {380, 90});
    // Back to the create tab, behind an interstitial when one is ready.
    onPress(createTab, menu, &MenuController::CloseAd);
    menu.CreateRoomToggle = createTab;
    createTab.addController<TabLook>();
    Node& joinTab = button(panel, assets, "JoinRoomTab", "Join Room", {220, 180}, {380, 90});
    onPress(joinTab, menu, &MenuController::OpenJoinRoomPanel);
    menu.JoinRoomToggle = joinTab;
    joinTab.addController<TabLook>();

    // The tabs rest at their anchored place 0 (where their tweens end);
    // their contents sit below the tab buttons.
    Node& create = panel.addChild("CreateRoomPanel");
    create.size = {1100, 700};
    message(create, "Text", "Make a private room, then share its code so that three friends can join you.", {0, -20},
            {900, 100});
    Node& make = button(create, assets, "Create", "Create", {0, -190}, {300, 96});
    onPress(make, menu, &MenuController::OnRoomCreateClick);
    menu.CreateRoomPanel = create;

    Node& join = panel.addChild("JoinRoomPanel");
    join.size = {1100, 700};
    message(join, "Text", "Type the room code a friend shared with you.", {0, 10}, {900, 60});
    // buildMenuOnline finds this field by the path
    // PlayWithFriendsPanel/Panel/JoinRoomPanel/RoomCode and hands it to the waiting room's view,
    // so these names have to stay as they are.
    Node& code = services::addField(join, dialogStyle(assets), "RoomCode", "Room code", {460, 90}, {0, -90}, 9);
    code.inputField->contentType = InputContentType::Digits;
    Node& enter = button(join, assets, "Join", "Join", {0, -220}, {300, 96});
    onPress(enter, menu, &MenuController::OnRoomJoinClick);
    menu.JoinRoomPanel = join;
    join.setActive(false);
    friends.setActive(false);
}

// The four lists of daily grow together, one entry per pass, so index i in each belongs to day i +
// 1. They are appended to, so this must run once per DailyRewardSystem and start from empty lists.
void buildDailyReward(Node& root, const SceneAssets& assets, MenuController& menu, Callbreak::DailyRewardSystem& daily)
{
    Node& window = modal(root, assets, "DailyRewardPanel", {1600, 720});
    menu.dailyRewardPanel = window;
    daily.DailyRewardUI = window;
    Node& panel = *window.find("Panel");
    heading(panel, "Title", "Daily Reward", {0, 290});
    label(panel, "Hint", "Come back every day: the seventh day pays the most.", 30, {0, 225}, {1200, 44}).text->color = paper;
    for (int i = 0; i < 7; ++i) {
        // Seven columns 210 apart, centred on zero: day 1 at -630, day 4 at 0, day 7 at 630.
        float x = -630.0f + 210.0f * static_cast<float>(i);
        Node& day = panel.addChild("Day" + std::to_string(i + 1));
        day.localPosition = {x, 10, 0};
        Node& highlight = picture(day, "Highlight", assets.art.button, {206, 300}, {0, 0});
        // The highlight is switched by its image while the tick below is switched by its node;
        // code that shows either has to use the same switch. At 206 by 300 the highlight stands
        // out 11 and 13 units around the 184 by 274 tile.
        highlight.image->enabled = false;
        daily.DayRewardBg.emplace_back(highlight);
        picture(day, "Tile", assets.art.panel, {184, 274}, {0, 0});
        Node& caption = label(day, "Caption", "Day " + std::to_string(i + 1), 32, {0, 100}, {180, 44});
        caption.text->bold = true;
        daily.coinImgs.emplace_back(picture(day, "Coin", assets.art.chip, {100, 100}, {0, 10}));
        Node& claimed = label(day, "Claimed", "\u2713", 96, {0, 10}, {120, 110});
        claimed.text->color = {0.35f, 0.85f, 0.45f, 1};
        claimed.text->bold = true;
        claimed.setActive(false);
        daily.claimedImg.emplace_back(claimed);
        Node& amount = label(day, "Amount", "", 28, {0, -90}, {180, 40});
        amount.text->bold = true;
        amount.text->color = gold;
        daily.coinTxts.emplace_back(amount);
    }
    Node& claim = button(panel, assets, "Claim", "Claim", {0, -270}, {300, 96});
    claim.button->onClick.addListener([&daily] { daily.ClaimReward(); });
    window.setActive(false);

    Node& popUp = modal(root, assets, "DailyRewardPopUp", {800, 420});
    Node& box = *popUp.find("Panel");
    heading(box, "Title", "Reward claimed!", {0, 130});
    picture(box, "Chip", assets.art.chip, {90, 90}, {-150, 20});
    Node& amount = label(box, "Amount", "", 48, {60, 20}, {360, 70});
    amount.text->bold = true;
    amount.text->color = gold;
    addOk(box, assets, popUp, -130);
    popUp.setActive(false);
    daily.rewardPopUp = popUp;
    daily.rewardTxt = amount;
    // Both controllers hold the pop-up, as they do the window above, so either can show or hide
    // it.
    menu.popUp = popUp;
}

// Builds five hidden dialogs and hands each to the menu, which decides when one opens. Cancel and
// Not now both lead to CloseReward, Watch leads to ShowReward, and the OK buttons merely hide
// their own dialog.
void buildFreeCoins(Node& root, const SceneAssets& assets, MenuController& menu)
{
    Node& loading = modal(root, assets, "AdLoading", {800, 420});
    Node& loadingBox = *loading.find("Panel");
    heading(loadingBox, "Title", "Free Coins", {0, 130});
    menu.coinValue1 = label(loadingBox, "Amount", "", 40, {0, 50}, {500, 60});
    Node& ring = picture(loadingBox, "Ring", assets.art.ring, {80, 80}, {0, -40});
    ring.image->color = gold;
    ring.image->fillMethod = FillMethod::Radial360;
    // A three-quarter ring makes the turning visible; a full one would look still.
    ring.image->fillAmount = 0.75f;
    // One full turn takes 1.2 seconds. Linear easing keeps the speed even where one loop meets the
    // next, and -1 repeats it without end. The root must already belong to an engine, since the
    // tween is made here.
    root.engine()->tweens().rotate(ring, {0, 0, -360}, 1.2f).setEase(Ease::Linear).setLoops(-1);
    Node& wait = label(loadingBox, "Text", "Finding a video...", 30, {0, -105}, {500, 40});
    wait.text->color = paper;
    Node& cancel = button(loadingBox, assets, "Cancel", "Cancel", {0, -170}, {220, 76});
    onPress(cancel, menu, &MenuController::CloseReward);
    loading.setActive(false);
    menu.AdLoading = loading;

    Node& offer = modal(root, assets, "AdShow", {900, 460});
    Node& offerBox = *offer.find("Panel");
    heading(offerBox, "Title", "Free Coins", {0, 160});
    // The sentence is finished by the amount label under it, so the text put there has to read on
    // from "get". The dialog for a missing video splits its sentence in the same way.
    message(offerBox, "Text", "Watch a short video and get", {0, 80}, {700, 50});
    Node& amount = label(offerBox, "Amount", "", 56, {0, 0}, {500, 80});
    amount.text->bold = true;
    amount.text->color = gold;
    menu.freeCoinsTxt = amount;
    Node& watch = button(offerBox, assets, "Watch", "Watch", {-150, -140}, {260, 90});
    onPress(watch, menu, &MenuController::ShowReward);
    Node& notNow = button(offerBox, assets, "NotNow", "Not now", {150, -140}, {260, 90});
    onPress(notNow, menu, &MenuController::CloseReward);
    offer.setActive(false);
    menu.AdShow = offer;

    Node& none = modal(root, assets, "AdNotAvailable", {900, 420});
    Node& noneBox = *none.find("Panel");
    heading(noneBox, "Title", "No video right now", {0, 130});
    message(noneBox, "Text", "Try again in a little while for your free", {0, 50}, {760, 50});
    menu.coinValue2 = label(noneBox, "Amount", "", 40, {0, -10}, {500, 60});
    addOk(noneBox, assets, none, -130);
    none.setActive(false);
    menu.adnotAvailable = none;

    Node& rewarded = modal(root, assets, "RewardPopUp", {800, 420});
    Node& rewardedBox = *rewarded.find("Panel");
    heading(rewardedBox, "Title", "You got", {0, 130});
    picture(rewardedBox, "Chip", assets.art.chip, {90, 90}, {-170, 20});
    Node& got = label(rewardedBox, "Amount", "", 48, {50, 20}, {380, 70});
    got.text->bold = true;
    got.text->color = gold;
    menu.rewardCoinsTxt = got;
    addOk(rewardedBox, assets, rewarded, -130);
    rewarded.setActive(false);
    menu.rewardPopUp = rewarded;

    Node& unrewarded = modal(root, assets, "NoRewardPopUp", {800, 400});
    Node& unrewardedBox = *unrewarded.find("Panel");
    heading(unrewardedBox, "Title", "No coins this time", {0, 120});
    message(unrewardedBox, "Text", "Watch the video to its end to get your free coins.", {0, 20}, {680, 100});
    addOk(unrewardedBox, assets, unrewarded, -120);
    unrewarded.setActive(false);
    menu.noRewardPopUp = unrewarded;
}

// The order of the two children matters to the menu: a node added before the box would become the
// one that springs open. Title and message start empty and are reached through the fields set at
// the end.
void buildAlert(Node& root, const SceneAssets& assets, MenuController& menu)
{
    // The panel's second child is the box that springs open.
    Node& alert = root.addChild("AlertPanel");
    Node& backdrop = picture(alert, "Backdrop", nullptr, canvasSize, {0, 0});
    backdrop.image->color = {0, 0, 0, 0.55f};
    // As a raycast target the full-canvas backdrop takes the presses that miss the box, so the
    // menu beneath cannot be used while the alert is open.
    backdrop.image->raycastTarget = true;
    Node& box = picture(alert, "Box", assets.art.panel, {960, 480}, {0, 0});
    Node& title = heading(box, "Title", "", {0, 150});
    // Widens the heading to 900 of the box's 960 units, since the title text is not known here.
    title.size = {900, 70};
    Node& text = message(box, "Message", "", {0, 30}, {840, 130});
    Node& close = button(box, assets, "Close", "Close", {0, -150}, {240, 86});
    onPress(close, menu, &MenuController::CloseAlert);
    menu.alertPanel = alert;
    menu.alertTitle = title;
    menu.alertMessage = text;
    menu.alertClose = close;
    alert.setActive(false);
}

} // namespace scenes
