// What the robots share: pressing a widget as a person would (at a point of
// it that nothing covers), closing the advertisements that cover the game,
// and taking a picture into the robot's folder.
#pragma once

#include "engine/Engine.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scenes {

class RobotHands {
public:
    // `capture` writes the current picture to a PNG file; none (or no
    // folder): no pictures.
    RobotHands(engine::Engine& engine, std::function<bool(const std::string& path)> capture, std::string folder);

    // Shown: the node and all its ancestors are active.
    static bool shown(const engine::Node* node);
    // A point of `node` that a press would reach, if any.
    std::optional<engine::Vec2> pressablePoint(engine::Node& node) const;
    // Clicks `node` in the next frame; false when it is hidden or covered.
    // With a `pictureFirst`, that picture is taken just before, and only
    // when the press can be made (a covered button is tried again each
    // frame, and a picture costs far more than a frame).
    bool press(engine::Node* node, const std::string& pictureFirst = {});
    // Presses the close button of a shown interstitial or start-up
    // advertisement panel; false when none is shown.
    bool closeAdvertisement();
    // Writes `name` into the folder; a picture that cannot be written is
    // remembered.
    void picture(const std::string& name);
    const std::vector<std::string>& failedPictures() const { return failed; }

private:
    engine::Engine* engine;
    std::function<bool(const std::string&)> capture;
    std::string folder;
    std::vector<std::string> failed;
};

} // namespace scenes
