/*
 * Takes the suit led from the trick's first card; when leading, automaticCard gets nullopt.
 */
#include "rules/SeatStrategy.h"

namespace Callbreak {

int SoloBotStrategy::chooseCard(const SeatView& seen)
{
    const std::optional<int> led = seen.trick.empty() ? std::nullopt : std::optional<int>(suitOf(seen.trick.front().card));
    return automaticCard(seen.hand, led);
}

} // namespace Callbreak
