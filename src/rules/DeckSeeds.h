// Where each deck's shuffle seed comes from: the clock, so that no deal can
// be predicted, or, for a reproducible run, a sequence drawn from one seed.
#pragma once

#include <cstdint>
#include <optional>

namespace Callbreak {

class DeckSeeds {
public:
    DeckSeeds() = default;
    explicit DeckSeeds(std::uint64_t runSeed) : state(runSeed) {}

    std::uint64_t next();

private:
    std::optional<std::uint64_t> state;
};

} // namespace Callbreak
