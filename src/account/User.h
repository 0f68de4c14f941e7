// The player's profile record: its fields, its stored JSON form, the level
// rule and the guest name. Lives in the database node "Users"/<userId>.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace base {
class Random;
}

namespace Callbreak {

class User {
public:
    std::string userId;
    std::string name;
    int xp = 0;
    int level = 1;
    int gamesPlayed = 0;
    int chips = 0;
    int chipsEarned = 0;
    int totalWins = 0;
    int avatarId = 0;
    std::string avatarUrl;
    std::string PreviousDate;
    int isClaimed = 0;
    int CurrentDay = 0;

    // The stored form: exactly the thirteen field names as keys, in
    // declaration order; empty text as "".
    nlohmann::ordered_json toJson() const;
    std::string toJsonText() const;

    // Overwrites the fields whose keys `stored` holds and keeps the others.
    // A key whose value has the wrong type (text for a number, a number out
    // of the 32-bit range) is skipped like an absent one. Returns false, and
    // changes nothing, when `stored` is not an object.
    bool readFrom(const nlohmann::json& stored);
    // The same from JSON text; false (nothing changed) when the text does
    // not parse or is not an object.
    bool readFromText(std::string_view storedText);

    // Recomputes `level` from `xp` by the level table; does not save.
    void CheckLevel();

    bool operator==(const User&) const = default;
};

// The level for an experience value: 1 below 100 (negative included) up to 7
// from 10000.
int levelForXp(int xp);

// "G-" followed by a whole number from 1000 up to (not including) 1000000.
std::string makeGuestName(base::Random& random);

// Instants in units of 100 ns, the resolution of `PreviousDate`; the range
// spans years 1 to 9999 and beyond, which nanosecond clocks cannot.
using TickDuration = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using TickTime = std::chrono::time_point<std::chrono::system_clock, TickDuration>;

// `PreviousDate` encoding: the instant as UTC ticks since 0001-01-01, 2^62
// added when that is negative, and the local-time kind marker in the top two
// bits (bit 63 set, bit 62 clear), so the number is negative.
std::int64_t encodePreviousDate(TickTime instant);
// Decodes a value written by `encodePreviousDate`.
TickTime decodePreviousDate(std::int64_t encoded);
// The decimal text form stored in the record, and its reading back;
// nullopt for "" or text that is not a whole 64-bit number.
std::string previousDateText(TickTime instant);
std::optional<TickTime> parsePreviousDate(std::string_view text);

} // namespace Callbreak
