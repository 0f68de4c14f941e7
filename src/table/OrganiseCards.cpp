/*
 * Deals random pictures onto the node's children and lays them out as a fan. The layout walks
 * outward using member fields as its running state and restores them at the end, so it can be
 * called again whenever children come or go.
 */
#include "table/OrganiseCards.h"

#include "base/Random.h"
#include "engine/Node.h"

#include <algorithm>

namespace Callbreak {

void OrganiseCards::onStart()
{
    randomCardNumber.clear();
    // A number drawn before is thrown away and drawn again, so the 13 are distinct.
    while (randomCardNumber.size() < 13) {
        std::int32_t drawn = base::Random::shared().Range(0, 52);
        if (std::find(randomCardNumber.begin(), randomCardNumber.end(), drawn) == randomCardNumber.end())
            randomCardNumber.push_back(drawn);
    }
    if (deckOf52CardsPrefab != nullptr && deckOf52CardsPrefab->childCount() >= 52)
        for (std::size_t k = 0; k < node().childCount() && k < randomCardNumber.size(); ++k) {
            const engine::Node& source = deckOf52CardsPrefab->child(static_cast<std::size_t>(randomCardNumber[k]));
            if (source.image)
                node().child(k).addImage().sprite = source.image->sprite;
        }
    SetCardRotationNposition();
}

void OrganiseCards::SetCardRotationNposition()
{
    const int n = static_cast<int>(node().childCount());
    if (n == 0)
        return;
    // Five cards have middle 2, four have middle 1, leaving the extra card on the right.
    const int middle = (n - 1) / 2;
    auto place = [this](int index, float atX, float turn) {
        engine::Node& card = node().child(static_cast<std::size_t>(index));
        card.localPosition = {atX, y, 0};
        card.localEulerAngles = {0, 0, turn};
    };
    // With five cards the order is 2, 3, 1, 4, 0: the first pair at x 137.5 and -137.5, the second
    // at 275 and -275, 5 lower.
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            place(middle, 0, 0);
        } else if (i % 2 == 1) {
            ++besideCard;
            iteration = 1;
            if (middle + besideCard < n)
                place(middle + besideCard, x, -z);
        } else {
            iteration = 0;
            if (middle - besideCard >= 0)
                place(middle - besideCard, -x, z);
            z += 0.5f;
            x += 137.5f;
            y -= 5;
        }
    }
    // Without this reset the next layout would start where this one ended.
    x = restX;
    y = restY;
    z = restZ;
    iteration = 0;
    besideCard = 0;
}

} // namespace Callbreak
