// The computer player that the server seats in empty seats, and that plays
// for a person whose time ran out or who is away: the smart one, which
// decides from its seat's view alone. Every seat of a match gets its own.
#pragma once

#include "rules/SmartStrategy.h"

#include <memory>
#include <string_view>

namespace callbreakroom {

// What the match log calls the computer player.
inline constexpr std::string_view computerPlayerKind = "smart";

inline std::unique_ptr<Callbreak::SeatStrategy> makeComputerPlayer()
{
    return std::make_unique<Callbreak::SmartStrategy>();
}

} // namespace callbreakroom
