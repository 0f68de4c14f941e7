// A player robot for the start screen and the menu: it signs in as a guest,
// claims a daily reward that is due, opens and closes the profile, the
// leaderboard and the shop, and starts a solo match, all through the
// presses a person makes. The table robot plays the match from there. It can
// take a picture of each screen: start.png, daily.png, menu.png,
// profile.png, leaderboard.png, shop.png.
#pragma once

#include "engine/Engine.h"
#include "scenes/RobotHands.h"

#include <functional>
#include <string>

namespace scenes {

class MenuRobot {
public:
    // Registers itself as a per-frame service of `engine`, which must
    // outlive it.
    MenuRobot(engine::Engine& engine, std::function<bool(const std::string& path)> capture, std::string screenshotDir);
    ~MenuRobot();
    MenuRobot(const MenuRobot&) = delete;
    MenuRobot& operator=(const MenuRobot&) = delete;

    // The robot has pressed solo play.
    bool finished() const { return step == Step::done; }
    // What it waits for, when it has not finished.
    std::string waitingFor() const;
    const std::vector<std::string>& failedPictures() const { return hands.failedPictures(); }

private:
    enum class Step { signIn, dailyReward, rewardPopUp, menu, profile, leaderboard, shop, solo, done };
    void act();
    bool actOnce();
    // Presses the button, then lets `frames` pass before the next step.
    bool pressThen(const std::string& name, Step next, int frames);
    bool shown(const std::string& name) const;

    engine::Engine* engine;
    RobotHands hands;
    int serviceId = 0;
    Step step = Step::signIn;
    int wait = 0;
    bool inPanel = false; // the current step's panel is open
    bool rowsSeen = false;
};

} // namespace scenes
