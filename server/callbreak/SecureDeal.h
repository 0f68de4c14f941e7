// The deck of each online deal: every order of the 52 cards equally likely,
// drawn from the operating system's cryptographic generator (through
// OpenSSL's), so that nobody who saw earlier deals, or the clock, can
// predict the next one.
#pragma once

#include "rules/Deck.h"

#include <cstdint>
#include <functional>

namespace callbreakroom {

// A uniform whole number from 0 up to but not including `bound`, by
// rejection (no modulo bias), from 32-bit words that `word` supplies.
std::uint32_t uniformBelow(std::uint32_t bound, const std::function<std::uint32_t()>& word);

// A freshly shuffled deck: step i exchanges position i with a position
// drawn uniformly from i to the end. Throws std::runtime_error when the
// generator cannot give random bytes (the room then closes).
Callbreak::Deck secureDeck();

} // namespace callbreakroom
