/*
 * Draws from the stored state when there is one, otherwise from the clock.
 */
#include "rules/DeckSeeds.h"

#include "base/Random.h"

namespace Callbreak {

std::uint64_t DeckSeeds::next()
{
    if (!state)
        return base::Random::clockSeed();
    return base::Random::splitMix(*state);
}

} // namespace Callbreak
