#include "rules/Hand.h"

#include <algorithm>
#include <stdexcept>

namespace Callbreak {

bool Hand::removeCard(const Card& c)
{
    auto found = std::find(h.begin(), h.end(), c);
    if (found == h.end())
        return false;
    h.erase(found);
    return true;
}

void Hand::removeCard(int position)
{
    if (position < 0 || position >= getCardCount())
        throw std::out_of_range("Hand::removeCard: no card at that position");
    h.erase(h.begin() + position);
}

void Hand::sortBySuit()
{
    // A stable sort by (suit, value): equal cards keep their order, as the
    // selection of the first smallest card would.
    std::stable_sort(h.begin(), h.end(), [](const Card& x, const Card& y) {
        return x.suit != y.suit ? x.suit < y.suit : x.value < y.value;
    });
}

} // namespace Callbreak
