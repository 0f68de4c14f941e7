// Card indexes by name, so that test tables read as cards.
#pragma once

namespace Callbreak::testing {

constexpr int hearts(int value) { return value - 2; }
constexpr int diamonds(int value) { return 13 + value - 2; }
constexpr int clubs(int value) { return 26 + value - 2; }
constexpr int spades(int value) { return 39 + value - 2; }

} // namespace Callbreak::testing
