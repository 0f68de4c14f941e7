// A fan of card pictures: the children of its node are placed out from the
// middle one, alternately right and left, each pair a little further out,
// lower and more turned. On start it deals itself 13 random pictures.
#pragma once

#include "engine/Controller.h"

#include <cstdint>
#include <vector>

namespace Callbreak {

class OrganiseCards : public engine::Controller {
public:
    // The working values of the walk, and their values at rest.
    static constexpr float restX = 137.5f, restY = 25, restZ = 0.5f;
    float x = restX; // horizontal offset of the next pair
    float y = restY; // height of the next pair
    float z = restZ; // tilt of the next pair, degrees
    std::int32_t iteration = 0;
    std::int32_t besideCard = 0; // pairs placed so far
    // A template whose 52 children carry the card pictures in card-index
    // order (scene data).
    engine::Node* deckOf52CardsPrefab = nullptr;
    // The 13 card indexes drawn at the start.
    std::vector<std::int32_t> randomCardNumber;

    void onStart() override;
    // Lays the fan out over the node's children (see the header comment).
    void SetCardRotationNposition();
};

} // namespace Callbreak
