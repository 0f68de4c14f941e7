/*
 * Gives the robots a way to operate the game through real clicks. A press checks that the node is
 * active, looks for a point where the engine's hit test returns that very node, takes the optional
 * picture and then clicks. Hidden or covered nodes give false, so callers can simply try again
 * later.
 */
#include "scenes/RobotHands.h"

namespace scenes {

using engine::Node;
using engine::Vec2;

RobotHands::RobotHands(engine::Engine& running, std::function<bool(const std::string&)> take, std::string pictures)
    : engine(&running), capture(std::move(take)), folder(std::move(pictures))
{
}

bool RobotHands::shown(const Node* node) { return node != nullptr && node->activeInHierarchy(); }

std::optional<Vec2> RobotHands::pressablePoint(Node& node) const
{
    engine::Rect r = node.localRect();
    // From the left edge inwards: a card of the fan is covered from its
    // right by the next one.
    for (float share : {0.2f, 0.1f, 0.35f, 0.5f, 0.65f, 0.8f, 0.9f}) {
        // With r.x = -75 and a width of 150, the first share, 0.2, tries x = -45. A hit on a child
        // or a covering node does not count.
        Vec2 point = node.localToWorld({r.x + r.width * share, r.y + r.height * 0.6f});
        if (engine->hitTest(point) == &node)
            return point;
    }
    return std::nullopt;
}

bool RobotHands::press(Node* node, const std::string& pictureFirst)
{
    if (!shown(node))
        return false;
    std::optional<Vec2> point = pressablePoint(*node);
    if (!point)
        return false;
    if (!pictureFirst.empty())
        picture(pictureFirst);
    engine->click(*point);
    return true;
}

bool RobotHands::closeAdvertisement()
{
    for (const char* close : {"DummyAds/InterstitialAd/Card/Close", "DummyAds/AppOpenAd/Card/Close"})
        if (press(engine->findObject(close)))
            return true;
    return false;
}

void RobotHands::picture(const std::string& name)
{
    if (!capture || folder.empty())
        return;
    std::string path = folder + "/" + name;
    if (!capture(path))
        failed.push_back(path);
}

} // namespace scenes
