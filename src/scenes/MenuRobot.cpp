/*
 * Walks the menus by pressing their buttons, one small act at a time, until a match has begun. A
 * frame service calls act(), which counts down a pause and then lets actOnce() try the current
 * step. An attempt that cannot be made yet changes nothing and is tried again on the next frame,
 * so slow screens need no timers of their own. Successful presses go through pressThen() in most
 * steps, which moves the step on and sets the next pause. The waiting room of a private match has
 * its own handler, and the arrival of the table scene ends the walk.
 */
#include "scenes/MenuRobot.h"

namespace scenes {

namespace {

// Time for a panel's opening tweens and the backend's answers.
constexpr int settleFrames = 45;
// Also the pause after an act that set none of its own, see act().
constexpr int reactionFrames = 3;

} // namespace

MenuRobot::MenuRobot(engine::Engine& running, std::function<bool(const std::string&)> capture, std::string screenshotDir,
                     Plan robotPlan)
    : plan(robotPlan), engine(&running), hands(running, std::move(capture), std::move(screenshotDir))
{
    // The callback holds this object's address, so the destructor has to take the service out
    // again by this id.
    serviceId = engine->addFrameService("menu robot", [this] { act(); });
}

MenuRobot::~MenuRobot() { engine->removeFrameService(serviceId); }

std::string MenuRobot::waitingFor() const
{
    switch (step) {
    case Step::signIn: return "the sign-in buttons";
    case Step::dailyReward: return "the menu";
    case Step::rewardPopUp: return "the reward pop-up";
    case Step::menu: return "the main menu";
    case Step::profile: return "the profile";
    case Step::leaderboard: return "the leaderboard's rows";
    case Step::shop: return "the shop";
    case Step::solo: return "the solo button";
    case Step::online: return "table 0 of the lobby panel";
    case Step::friends: return "the friends panel";
    case Step::joinTab: return "the join tab";
    case Step::joinRoom: return "the join button";
    case Step::roomCode: return "the waiting room's code";
    case Step::ready: return "the ready button";
    case Step::startWhenReady: return "the other players' ready marks";
    case Step::table: return "the table scene";
    case Step::done: return "nothing";
    }
    return "nothing";
}

bool MenuRobot::shown(const std::string& name) const { return RobotHands::shown(engine->findObject(name)); }

// A failed press leaves step, inPanel and wait as they were, so the same press is tried on the
// next frame. A successful one clears inPanel, because the next step starts with its own panel
// still closed.
bool MenuRobot::pressThen(const std::string& name, Step next, int frames, const std::string& picture)
{
    if (!hands.press(engine->findObject(name), picture))
        return false;
    step = next;
    inPanel = false;
    wait = frames;
    return true;
}

void MenuRobot::act()
{
    if (step == Step::done)
        return;
    // A wait of 3 skips three frames and acts on the fourth.
    if (wait > 0) {
        --wait;
        return;
    }
    // A false result leaves wait at 0, so the next frame tries again. A true one keeps the pause
    // the act chose, or gets reactionFrames if it chose 0, as the press on Table0 does.
    if (actOnce())
        wait = wait > 0 ? wait : reactionFrames;
}

bool MenuRobot::actOnce()
{
    // An advertisement covers the screen until the player closes it.
    if (hands.closeAdvertisement())
        return true;
    std::string scene = engine->activeSceneName();
    // A match has begun once the table scene is there.
    if (scene == "GamePlay" && step >= Step::solo) {
        step = Step::done;
        return true;
    }
    if (step == Step::signIn) {
        if (scene != "Start" || !shown("Guest"))
            return false;
        return pressThen("Guest", Step::dailyReward, reactionFrames, "start.png");
    }
    // After the guest button the step is already dailyReward, and the robot idles here until the
    // menu scene is the active one.
    if (scene != "Login")
        return false;
    switch (step) {
    case Step::dailyReward:
        // With no reward panel showing there is nothing to claim, and the two reward steps are
        // passed over.
        if (!shown("DailyRewardPanel")) {
            step = Step::menu;
            wait = settleFrames;
            return true;
        }
        return pressThen("DailyRewardPanel/Panel/Claim", Step::rewardPopUp, settleFrames, "daily.png");
    case Step::rewardPopUp:
        return pressThen("DailyRewardPopUp/Panel/OK", Step::menu, reactionFrames);
    case Step::menu:
        return pressThen("MenuPanel/Profile", Step::profile, settleFrames, "menu.png");
    case Step::profile:
        if (!shown("ProfilePanel"))
            return false;
        return pressThen("ProfilePanel/Content/Back", Step::leaderboard, reactionFrames, "profile.png");
    case Step::leaderboard: {
        // Steps that open a panel run in two parts: while inPanel is false they press the opening
        // button, and once it is true they work inside the panel. Here the rows are waited for
        // instead of a fixed settling time.
        if (!inPanel) {
            inPanel = hands.press(engine->findObject("MenuPanel/Leaderboard"));
            return inPanel;
        }
        engine::Node* rows = engine->findObject("LeaderboardPanel/Content/Leaders");
        if (rows == nullptr || rows->childCount() == 0)
            return false;
        // The rows take their places at the end of the frame they came in.
        if (!rowsSeen) {
            // Gives one pause of reactionFrames between the first sight of rows and the picture;
            // the next attempt goes past this block.
            rowsSeen = true;
            wait = reactionFrames;
            return true;
        }
        return pressThen("LeaderboardPanel/Content/Back", Step::shop, reactionFrames, "leaderboard.png");
    }
    case Step::shop:
        if (!inPanel) {
            inPanel = hands.press(engine->findObject("MenuPanel/Shop"));
            if (inPanel)
                wait = settleFrames;
            return inPanel;
        }
        return pressThen("ShopPanel/Content/Back", firstPlayStep(), reactionFrames, "shop.png");
    // The step leads back to itself, so the button is pressed again after each pause until the
    // table scene ends the walk in the check above.
    case Step::solo:
        // A loaded interstitial comes first (closed above); the match
        // starts when it closes.
        return pressThen("MenuPanel/Solo", Step::solo, settleFrames);
    case Step::online:
        if (!inPanel) {
            inPanel = hands.press(engine->findObject("MenuPanel/Online"));
            if (inPanel)
                wait = settleFrames;
            return inPanel;
        }
        return pressThen("LobbyPanel/Panel/Tables/Content/Table0", Step::table, 0);
    case Step::friends:
        if (!inPanel) {
            inPanel = hands.press(engine->findObject("MenuPanel/Friends"));
            if (inPanel)
                wait = settleFrames;
            return inPanel;
        }
        if (plan.mode == Mode::friendsHost)
            return pressThen("PlayWithFriendsPanel/Panel/CreateRoomPanel/Create", Step::roomCode, settleFrames);
        // Only a joining robot gets here; the host has its create form in the same panel and needs
        // no tab.
        step = Step::joinTab;
        return true;
    case Step::joinTab:
        return pressThen("PlayWithFriendsPanel/Panel/JoinRoomTab", Step::joinRoom, settleFrames);
    case Step::joinRoom: {
        engine::Node* field = engine->findObject("PlayWithFriendsPanel/Panel/JoinRoomPanel/RoomCode");
        if (field == nullptr || field->inputField == nullptr)
            return false;
        // The code is written again on each attempt, so the field holds it whenever the join press
        // succeeds.
        field->inputField->setText(std::to_string(plan.roomCode));
        return pressThen("PlayWithFriendsPanel/Panel/JoinRoomPanel/Join", Step::ready, settleFrames);
    }
    case Step::roomCode:
    case Step::ready:
    case Step::startWhenReady:
        return actInWaitingRoom();
    // Nothing is left to press at the table step; the scene check at the top finishes it.
    case Step::table:
    case Step::signIn:
    case Step::done:
        break;
    }
    return false;
}

MenuRobot::Step MenuRobot::firstPlayStep() const
{
    switch (plan.mode) {
    case Mode::solo: return Step::solo;
    case Mode::online: return Step::online;
    case Mode::friendsHost:
    case Mode::friendsJoin: return Step::friends;
    }
    return Step::solo;
}

bool MenuRobot::actInWaitingRoom()
{
    // An alert with a close button (a refused start, a failed join) is
    // closed; the waiting alerts have none and are waited out.
    if (shown("AlertPanel") && shown("AlertPanel/Box/Close"))
        return pressThen("AlertPanel/Box/Close", step, settleFrames);
    engine::Node* seats = engine->findObject("FriendsRoomPanel/Panel/Seats");
    if (!shown("FriendsRoomPanel") || seats == nullptr)
        return false;
    if (step == Step::roomCode) {
        engine::Node* code = engine->findObject("FriendsRoomPanel/Panel/RoomCodeText");
        // The code's text may still be empty when the room shows, and the line must not be printed
        // without it.
        if (code == nullptr || code->text->text.empty())
            return false;
        std::fprintf(plan.out, "room code %s\n", code->text->text.c_str());
        // Output to a pipe or file is usually buffered, so without the flush a program waiting for
        // the code could get it late.
        std::fflush(plan.out);
        step = Step::ready;
        return true;
    }
    // Only the host goes on to press Start; a joining robot just waits for the table.
    if (step == Step::ready)
        return pressThen("FriendsRoomPanel/Panel/Ready", plan.mode == Mode::friendsHost ? Step::startWhenReady : Step::table,
                         settleFrames);
    // The host starts once another player sits with it and every seated
    // player is marked ready.
    int seated = 0;
    bool allReady = true;
    for (std::size_t i = 0; i < seats->childCount(); ++i) {
        engine::Node& seat = seats->child(i);
        // An inactive seat counts as empty and its mark is not looked at.
        if (!seat.activeSelf())
            continue;
        ++seated;
        engine::Node* mark = seat.find("ReadyMark");
        allReady = allReady && mark != nullptr && mark->activeSelf();
    }
    // The host's own seat counts too: alone it gives 1 and waits, and with one more player it
    // gives 2 and starts once both marks are active.
    if (seated < 2 || !allReady)
        return false;
    // Leaves 180 frames for the table scene to come before Start is pressed again.
    return pressThen("FriendsRoomPanel/Panel/Start", Step::startWhenReady, settleFrames * 4);
}

} // namespace scenes
