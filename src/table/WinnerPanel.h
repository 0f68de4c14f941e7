// The winner panel: the four players' names and pictures in the order of
// the table's player list (after the match, lowest total first) and the
// chip reward of the table kind.
#pragma once

#include "engine/Controller.h"

#include <array>

namespace Callbreak {

class WinnerPanel : public engine::Controller {
public:
    std::array<engine::Node*, 4> playerNames{};
    std::array<engine::Node*, 4> avatarImages{};
    engine::Node* chipsTxt = nullptr;

    // Filled each time the panel becomes visible.
    void onActivate() override;
};

} // namespace Callbreak
