// The computer player that the server seats in empty seats, and that plays
// for a person whose time ran out or who is away. Every seat of a match
// gets its own, since a strategy may remember what its seat has seen.
#pragma once

#include "rules/SeatStrategy.h"

#include <memory>
#include <string_view>

namespace callbreakroom {

// What the match log calls the computer player ("bot": the solo one).
inline constexpr std::string_view computerPlayerKind = "bot";

inline std::unique_ptr<Callbreak::SeatStrategy> makeComputerPlayer()
{
    return std::make_unique<Callbreak::SoloBotStrategy>();
}

} // namespace callbreakroom
