#include "scenes/MenuRobot.h"

namespace scenes {

namespace {

// Time for a panel's opening tweens and the backend's answers.
constexpr int settleFrames = 45;
constexpr int reactionFrames = 3;

} // namespace

MenuRobot::MenuRobot(engine::Engine& running, std::function<bool(const std::string&)> capture, std::string screenshotDir)
    : engine(&running), hands(running, std::move(capture), std::move(screenshotDir))
{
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
    case Step::done: return "nothing";
    }
    return "nothing";
}

bool MenuRobot::shown(const std::string& name) const { return RobotHands::shown(engine->findObject(name)); }

bool MenuRobot::pressThen(const std::string& name, Step next, int frames)
{
    if (!hands.press(engine->findObject(name)))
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
    if (wait > 0) {
        --wait;
        return;
    }
    if (actOnce())
        wait = wait > 0 ? wait : reactionFrames;
}

bool MenuRobot::actOnce()
{
    std::string scene = engine->activeSceneName();
    if (step == Step::signIn) {
        if (scene != "Start" || !shown("Guest"))
            return false;
        hands.picture("start.png");
        return pressThen("Guest", Step::dailyReward, reactionFrames);
    }
    if (scene != "Login")
        return false;
    switch (step) {
    case Step::dailyReward:
        if (!shown("DailyRewardPanel")) {
            step = Step::menu;
            wait = settleFrames;
            return true;
        }
        hands.picture("daily.png");
        return pressThen("DailyRewardPanel/Panel/Claim", Step::rewardPopUp, settleFrames);
    case Step::rewardPopUp:
        return pressThen("DailyRewardPopUp/Panel/OK", Step::menu, reactionFrames);
    case Step::menu:
        hands.picture("menu.png");
        return pressThen("MenuPanel/Profile", Step::profile, settleFrames);
    case Step::profile:
        if (!shown("ProfilePanel"))
            return false;
        hands.picture("profile.png");
        return pressThen("ProfilePanel/Content/Back", Step::leaderboard, reactionFrames);
    case Step::leaderboard: {
        if (!inPanel) {
            inPanel = hands.press(engine->findObject("MenuPanel/Leaderboard"));
            return inPanel;
        }
        engine::Node* rows = engine->findObject("LeaderboardPanel/Content/Leaders");
        if (rows == nullptr || rows->childCount() == 0)
            return false;
        // The rows take their places at the end of the frame they came in.
        if (!rowsSeen) {
            rowsSeen = true;
            wait = reactionFrames;
            return true;
        }
        hands.picture("leaderboard.png");
        return pressThen("LeaderboardPanel/Content/Back", Step::shop, reactionFrames);
    }
    case Step::shop:
        if (!inPanel) {
            inPanel = hands.press(engine->findObject("MenuPanel/Shop"));
            if (inPanel)
                wait = settleFrames;
            return inPanel;
        }
        hands.picture("shop.png");
        return pressThen("ShopPanel/Content/Back", Step::solo, reactionFrames);
    case Step::solo:
        return pressThen("MenuPanel/Solo", Step::done, 0);
    case Step::signIn:
    case Step::done:
        break;
    }
    return false;
}

} // namespace scenes
