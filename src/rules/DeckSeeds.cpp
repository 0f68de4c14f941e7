#include "rules/DeckSeeds.h"

#include "engine/Random.h"

namespace Callbreak {

std::uint64_t DeckSeeds::next()
{
    if (!state)
        return engine::Random::clockSeed();
    return engine::Random::splitMix(*state);
}

} // namespace Callbreak
