// A player robot for the table scene: it looks at the widgets a person
// sees and plays a whole solo match through the same pointer presses a
// person makes (a chip of the bid chooser, the bid panel's confirm button,
// an enabled card of the hand, the scorecard's buttons), never by calling
// the table. It prints one line per round, can take the match's pictures
// and asks the engine to quit once it has gone home after the match.
#pragma once

#include "engine/Engine.h"
#include "engine/Sprite.h"
#include "scenes/RobotHands.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scenes {

class TableRobot {
public:
    struct Options {
        // Writes the current picture to a PNG file; none: no pictures.
        std::function<bool(const std::string& path)> capture;
        // Where the pictures go: bidding.png, trick.png, scorecard.png
        // (after round 1), final.png (the final scorecard), winner.png.
        std::string screenshotDir;
        // The round lines.
        std::FILE* out = stdout;
        // Online: in round 2, as trick K begins, the robot cuts the
        // connection once (as the table's KillConnection does) and rejoins
        // through the connection-lost panel's rejoin button.
        std::optional<int> dropAtTrick;
    };

    // Registers itself as a per-frame service of `engine`, which must
    // outlive it; it acts from the next frame on.
    TableRobot(engine::Engine& engine, Options options);
    ~TableRobot();
    TableRobot(const TableRobot&) = delete;
    TableRobot& operator=(const TableRobot&) = delete;

    // The match has been played to its end and the robot has left the table.
    bool finished() const { return done; }
    // Pictures that could not be written.
    const std::vector<std::string>& failedPictures() const { return hands.failedPictures(); }
    int roundsSeen() const { return rounds; }

private:
    void step();
    bool onTable();
    // Cuts the connection when it is due; presses rejoin when the
    // connection-lost panel offers it.
    bool reconnect();
    bool bid();
    bool playCard();
    bool scorecard();
    void reportRound(int round);
    void picture(const std::string& name);
    bool press(engine::Node* node);

    engine::Engine* engine;
    Options options;
    int serviceId = 0;
    int wait = 0;          // frames to let pass before acting again
    bool dropped = false;  // the connection was cut once
    int rounds = 0;        // round lines printed
    bool choseBid = false; // this deal's bid is chosen, the confirm comes next
    bool wentHome = false;
    bool sawWinner = false;
    bool done = false;
    bool tookBidding = false;
    bool tookTrick = false;
    RobotHands hands;
};

} // namespace scenes
