// The menu scene's root, header and main menu, and the order everything is
// drawn in: the pages under the header, the overlays above it.
#include "scenes/MenuScene.h"

#include "account/AuthController.h"
#include "account/DailyRewardSystem.h"
#include "account/IAPManager.h"
#include "menu/MenuAds.h"
#include "menu/MenuController.h"
#include "scenes/MenuOnline.h"
#include "scenes/MenuSceneParts.h"
#include "scenes/Shared.h"

#include <memory>

namespace scenes {

using namespace engine;
using Callbreak::MenuController;

namespace {

const Color headerTint{0.05f, 0.16f, 0.1f, 0.92f};

} // namespace

// The listener keeps a reference to the menu, so the controller has to live as long as the
// control. The operation is a member pointer taking no arguments; a press that needs one, such as
// an avatar's number, adds its own lambda instead.
void onPress(Node& control, MenuController& menu, void (MenuController::*operation)())
{
    control.button->onClick.addListener([&menu, operation] { (menu.*operation)(); });
}

// Sizes and positions are measured from the parent's centre: for a content height of 820 the title
// sits at 410 - 60 = 350. Callers look up "Content" by name and use it unchecked, so that name
// must stay.
Node& page(Node& root, const SceneAssets& assets, std::string name, Vec2 contentSize, std::string title)
{
    Node& panel = root.addChild(std::move(name));
    panel.size = pageSize;
    panel.localPosition = {pageCentre.x, pageCentre.y, 0};
    Node& backdrop = picture(panel, "Backdrop", assets.art.felt, pageSize, {0, 0});
    backdrop.image->color = {0.55f, 0.6f, 0.55f, 1};
    // Makes the backdrop take the presses that miss the page's controls, so they do not reach the
    // main menu drawn behind it.
    backdrop.image->raycastTarget = true;
    Node& content = picture(panel, "Content", assets.art.panel, contentSize, {0, 0});
    heading(content, "Title", std::move(title), {0, contentSize.y / 2 - 60});
    // Pages start hidden; the caller stores the returned node in the menu controller, which is how
    // it can be shown later.
    panel.setActive(false);
    return panel;
}

// The bar is 130 high around y 475, so it covers 410 to 540. The pages are 950 high around -65 and
// cover -540 to 410, so the two meet without overlapping. A change to either height has to keep
// that edge.
void buildHeader(Node& root, const SceneAssets& assets, MenuController& menu)
{
    Node& header = picture(root, "Header", nullptr, {1920, 130}, {0, 475});
    header.image->color = headerTint;
    header.image->raycastTarget = true;

    Node& frame = picture(header, "AvatarFrame", assets.art.ring, {118, 118}, {-880, 0});
    frame.image->color = gold;
    Node& avatar = picture(header, "Avatar", assets.art.avatars[0], {100, 100}, {-880, 0});
    avatar.addButton();
    onPress(avatar, menu, &MenuController::OpenProfile);
    menu.avatarImage = avatar;

    // Labels whose nodes go to the menu start empty, while fixed captions such as "Level" get
    // their words here.
    Node& greeting = label(header, "Greeting", "", 40, {-540, 22}, {560, 56});
    greeting.text->alignment = TextAlignment::Left;
    greeting.text->bold = true;
    menu.playerNametxt = greeting;
    Node& levelCaption = label(header, "LevelCaption", "Level", 30, {-760, -30}, {100, 40});
    levelCaption.text->alignment = TextAlignment::Left;
    levelCaption.text->color = gold;
    Node& level = label(header, "Level", "", 30, {-600, -30}, {200, 40});
    level.text->alignment = TextAlignment::Left;
    level.text->color = gold;
    menu.levelTxt = level;

    Node& chipsBox = picture(header, "ChipsBox", assets.art.panel, {380, 84}, {420, 0});
    chipsBox.image->color = {0.3f, 0.3f, 0.3f, 1};
    picture(chipsBox, "Chip", assets.art.chip, {64, 64}, {-148, 0});
    Node& chips = label(chipsBox, "Chips", "", 38, {10, 0}, {240, 56});
    chips.text->bold = true;
    chips.text->color = gold;
    menu.chipsTxt = chips;
    Node& more = control(chipsBox, assets, "AddChips", "+", {142, 0}, {60, 60});
    onPress(more, menu, &MenuController::OpenShop);

    Node& sound = picture(header, "Sound", assets.art.disc, {96, 96}, {870, 0});
    sound.image->color = {0.16f, 0.45f, 0.3f, 1};
    sound.addButton();
    onPress(sound, menu, &MenuController::Mute);
    // The speaker has no picture of its own yet; the menu receives the node together with both the
    // muted and the sounding picture. The press belongs to the disc around it.
    Node& speaker = picture(sound, "Speaker", nullptr, {72, 72}, {0, 0});
    menu.audioImage = speaker;
    menu.mute = assets.speakerMuted;
    menu.unMute = assets.speaker;
}

// Unlike the pages, this panel is not hidden after it is built, so it is what the player sees
// first. The node names given below are also the paths the menu robot searches, such as
// "MenuPanel/Solo", so renaming one stops the robot at that step.
void buildMainPanel(Node& root, const SceneAssets& assets, MenuController& menu)
{
    Node& panel = root.addChild("MenuPanel");
    menu.menuPanel = panel;
    Node& title = heading(panel, "Title", "Callbreak", {0, 285}, 110);
    title.size = {1200, 140};

    struct Mode {
        const char* name;
        const char* caption;
        const char* hint;
        void (MenuController::*operation)();
    };
    const Mode modes[] = {
        {"Solo", "Play Solo", "Against three computer players", &MenuController::OnSolo},
        {"Online", "Play Online", "Tables from 250 chips", &MenuController::OpenLobby},
        {"Friends", "Play with Friends", "A private room by its code", &MenuController::PlayWithFriends},
    };
    // The count is written out, so a new entry in modes needs it raised and the spacing changed.
    // The centres are -520, 0 and 520, which leaves 60 between buttons 460 wide.
    for (int k = 0; k < 3; ++k) {
        const Mode& mode = modes[k];
        float x = -520.0f + 520.0f * static_cast<float>(k);
        Node& play = control(panel, assets, mode.name, mode.caption, {x, 40}, {460, 210});
        play.find("Text")->text->fontSize = 42;
        // Moves the caption up from the middle to make room for the hint below it.
        play.find("Text")->localPosition.y = 22;
        Node& hint = label(play, "Hint", mode.hint, 26, {0, -48}, {420, 36});
        hint.text->color = {0.35f, 0.2f, 0.05f, 1};
        onPress(play, menu, mode.operation);
    }

    struct Entry {
        const char* name;
        const char* caption;
        void (MenuController::*operation)();
    };
    const Entry entries[] = {
        {"Shop", "Shop", &MenuController::OpenShop},
        {"Leaderboard", "Leaderboard", &MenuController::OpenLeaderboard},
        {"FreeCoins", "Free Coins", &MenuController::IWantReward},
        {"Profile", "Profile", &MenuController::OpenProfile},
        {"HowToPlay", "How to Play", &MenuController::OpenTutorial},
        {"Privacy", "Privacy", &MenuController::OpenPolicy},
    };
    // Six centres from -750 to 750 in steps of 300, leaving 30 between buttons 270 wide. The count
    // must match entries here too.
    for (int k = 0; k < 6; ++k) {
        float x = -750.0f + 300.0f * static_cast<float>(k);
        Node& entry = control(panel, assets, entries[k].name, entries[k].caption, {x, -270}, {270, 100});
        entry.find("Text")->text->fontSize = 32;
        onPress(entry, menu, entries[k].operation);
    }
}

void buildMenuScene(Node& root, const SceneAssets& assets, const Services& services)
{
    // Comes before the sign-in check so that both forms of the scene have it.
    placeAudioController(root, assets);
    Callbreak::AuthController* signIn = Callbreak::AuthController::instance;
    if (signIn == nullptr || !signIn->dataLoaded) {
        // The menu works on the signed-in profile; a player who has not
        // signed in (the table or the menu started by itself) is offered
        // the start screen.
        picture(root, "Felt", assets.art.felt, canvasSize, {0, 0});
        heading(root, "Title", "Callbreak", {0, 285}, 110).size = {1200, 140};
        Node& signInFirst = button(root, assets, "SignInFirst", "Sign in to play", {0, -40}, {460, 130});
        signInFirst.button->onClick.addListener([engine = root.engine()] { engine->loadScene(startScene); });
        // Leaves without a menu controller, shop or daily reward, so nothing in this form of the
        // scene may expect them.
        return;
    }
    picture(root, "Felt", assets.art.felt, canvasSize, {0, 0});

    Node& object = root.addChild("MenuController");
    // The controllers come before the panels because each builder stores its nodes in the menu's
    // fields and ties its buttons to the menu.
    auto& menu = object.addController<MenuController>();
    auto& shop = object.addController<Callbreak::IAPManager>();
    shop.store = services.store;
    menu.ads = services.menuAds;
    auto& daily = root.addChild("DailyRewardSystem").addController<Callbreak::DailyRewardSystem>();

    // Calls are in drawing order, later ones on top. The main panel comes first so that an open
    // page covers it, and the alert last so that it can appear over everything else.
    buildMainPanel(root, assets, menu);
    buildProfile(root, assets, menu);
    buildProfileEditor(root, assets, menu);
    buildTutorial(root, assets, menu);
    buildShop(root, assets, services, menu, shop);
    buildLeaderboard(root, assets, menu);
    buildHeader(root, assets, menu);
    buildLobbyPanel(root, assets, menu);
    buildFriends(root, assets, menu);
    buildDailyReward(root, assets, menu, daily);
    buildFreeCoins(root, assets, menu);
    // Over the lobby and friends panels it adds to, under the alert.
    buildMenuOnline(root, assets, services, menu);
    buildAlert(root, assets, menu);
}

} // namespace scenes
