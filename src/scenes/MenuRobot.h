// A player robot for the start screen and the menu: it signs in as a guest,
// claims a daily reward that is due, opens and closes the profile, the
// leaderboard and the shop, and starts its match, all through the presses a
// person makes: a solo match, a quick match at table 0, a private room it
// creates (printing "room code N", marking ready and starting once the
// others are ready) or one it joins by its code (marking ready), closing the
// advertisements that come on the way. The table robot plays the match from
// there. It can take a picture of each screen:
// start.png, daily.png, menu.png, profile.png, leaderboard.png, shop.png.
#pragma once

#include "engine/Engine.h"
#include "scenes/RobotHands.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace scenes {

class MenuRobot {
public:
    enum class Mode { solo, online, friendsHost, friendsJoin };
    struct Plan {
        Mode mode = Mode::solo;
        // The room a friendsJoin robot joins.
        std::int32_t roomCode = 0;
        // Where the host's "room code N" line goes.
        std::FILE* out = stdout;
    };

    // Registers itself as a per-frame service of `engine`, which must
    // outlive it.
    MenuRobot(engine::Engine& engine, std::function<bool(const std::string& path)> capture, std::string screenshotDir,
              Plan plan);
    ~MenuRobot();
    MenuRobot(const MenuRobot&) = delete;
    MenuRobot& operator=(const MenuRobot&) = delete;

    // The robot has started its match (the table scene is loaded).
    bool finished() const { return step == Step::done; }
    // What it waits for, when it has not finished.
    std::string waitingFor() const;
    const std::vector<std::string>& failedPictures() const { return hands.failedPictures(); }

private:
    enum class Step {
        signIn, dailyReward, rewardPopUp, menu, profile, leaderboard, shop, solo,
        online, friends, joinTab, joinRoom, roomCode, ready, startWhenReady, table, done
    };
    void act();
    bool actOnce();
    // Presses the button (taking `picture` first), then lets `frames` pass
    // before the next step; false while it is hidden or covered.
    bool pressThen(const std::string& name, Step next, int frames, const std::string& picture = {});
    bool shown(const std::string& name) const;
    // The step after the menu's walk: the way into this robot's match.
    Step firstPlayStep() const;
    bool actInWaitingRoom();

    Plan plan;
    engine::Engine* engine;
    RobotHands hands;
    int serviceId = 0;
    Step step = Step::signIn;
    int wait = 0;
    bool inPanel = false; // the current step's panel is open
    bool rowsSeen = false;
};

} // namespace scenes
