// One matchmaking slot: a strip of avatar pictures spins until the table
// has found the opponent for it, then slows down, stops and shows the
// opponent's name and picture.
#pragma once

#include "engine/Controller.h"
#include "engine/Sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Callbreak {

class ScrollingTexture : public engine::Controller {
public:
    // How fast a stopped slot slows down, in texture units per second per
    // second.
    static constexpr float slowDown = 0.3f;

    // The opponent's picture, hidden until found.
    engine::Node* opponentImg = nullptr;
    // The spinning strip (a raw image whose texture rectangle scrolls).
    engine::Node* img = nullptr;
    engine::Node* nameTxt = nullptr;
    // Texture units per second; 3 before the slot starts.
    float moveSpeed = 3;
    bool canScroll = true;
    bool complete = false;
    std::string name;
    std::int32_t id = 0;
    // The shared avatar pictures the opponent's is taken from (scene data).
    const std::vector<engine::SpritePtr>* avatarSprites = nullptr;

    void onCreate() override { FindOpponent(); }
    void onUpdate() override;

    // Searching (again): spins at a random speed from 0.8 to 1.2.
    void FindOpponent();
    // The opponent is known: the slot slows down to a stop, in moveSpeed /
    // 0.3 seconds, and then shows it.
    void StopScrolling(std::string n, std::int32_t i);
    void SearchComplete();
};

} // namespace Callbreak
