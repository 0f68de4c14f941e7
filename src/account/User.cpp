// The profile record's stored form, level table, guest name and date form.
#include "account/User.h"

#include <array>
#include <charconv>
#include <limits>

#include "base/Random.h"

namespace Callbreak {
namespace {

// One row of the level table; the minimum itself already belongs to the level, so 500 xp gives 3
// and 499 gives 2.
struct LevelBorder {
    int minimumXp;
    int level;
};

// Highest border first: the first border at or below the xp gives the level.
constexpr std::array<LevelBorder, 6> levelBorders{{
    {10000, 7},
    {5000, 6},
    {3000, 5},
    {1000, 4},
    {500, 3},
    {100, 2},
}};
static_assert(levelBorders.size() == 6, "levels 2 to 7 each start at one border");

// Ticks from 0001-01-01 to 1970-01-01.
constexpr std::int64_t ticksAtUnixEpoch = 621'355'968'000'000'000;
constexpr std::int64_t ticksCeiling = std::int64_t{1} << 62;
// Keeps the lower 62 bits, which hold the ticks, and cuts off the two kind bits above them.
constexpr std::int64_t ticksMask = ticksCeiling - 1;
constexpr std::int64_t ticksPerDay = 864'000'000'000;
constexpr std::uint64_t localKindBit = std::uint64_t{1} << 63;

// Changes the field only for a string value; an absent key or another type leaves what it held.
void readText(const nlohmann::json& stored, const char* key, std::string& field)
{
    auto found = stored.find(key);
    if (found != stored.end() && found->is_string())
        field = found->get<std::string>();
}

void readInt(const nlohmann::json& stored, const char* key, int& field)
{
    auto found = stored.find(key);
    if (found == stored.end() || !found->is_number_integer())
        return;
    // The JSON library keeps non-negative numbers from parsed text as unsigned, and reading a huge
    // one as signed would wrap. They are therefore compared unsigned: 3000000000 is skipped and
    // the field keeps its value.
    if (found->is_number_unsigned()) {
        auto value = found->get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            field = static_cast<int>(value);
        return;
    }
    auto value = found->get<std::int64_t>();
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        field = static_cast<int>(value);
}

} // namespace

// The keys here and in readFrom must stay the same, or a field is written and not read back. The
// ordered JSON type keeps the order of these assignments.
nlohmann::ordered_json User::toJson() const
{
    nlohmann::ordered_json stored;
    stored["userId"] = userId;
    stored["name"] = name;
    stored["xp"] = xp;
    stored["level"] = level;
    stored["gamesPlayed"] = gamesPlayed;
    stored["chips"] = chips;
    stored["chipsEarned"] = chipsEarned;
    stored["totalWins"] = totalWins;
    stored["avatarId"] = avatarId;
    stored["avatarUrl"] = avatarUrl;
    stored["PreviousDate"] = PreviousDate;
    stored["isClaimed"] = isClaimed;
    stored["CurrentDay"] = CurrentDay;
    return stored;
}

std::string User::toJsonText() const { return toJson().dump(); }

// Merges into the present values instead of starting from defaults, so a reused User keeps its old
// values for missing keys. The level is taken as stored, without a check against xp.
bool User::readFrom(const nlohmann::json& stored)
{
    if (!stored.is_object())
        return false;
    readText(stored, "userId", userId);
    readText(stored, "name", name);
    readInt(stored, "xp", xp);
    readInt(stored, "level", level);
    readInt(stored, "gamesPlayed", gamesPlayed);
    readInt(stored, "chips", chips);
    readInt(stored, "chipsEarned", chipsEarned);
    readInt(stored, "totalWins", totalWins);
    readInt(stored, "avatarId", avatarId);
    readText(stored, "avatarUrl", avatarUrl);
    readText(stored, "PreviousDate", PreviousDate);
    readInt(stored, "isClaimed", isClaimed);
    readInt(stored, "CurrentDay", CurrentDay);
    return true;
}

bool User::readFromText(std::string_view storedText)
{
    // With exceptions turned off, bad text gives a discarded value to test for instead of a throw.
    auto stored = nlohmann::json::parse(storedText, nullptr, false);
    return !stored.is_discarded() && readFrom(stored);
}

void User::CheckLevel() { level = levelForXp(xp); }

int levelForXp(int xp)
{
    // For xp 3200 the rows 10000 and 5000 fail and 3000 matches, giving level 5.
    for (const auto& border : levelBorders)
        if (xp >= border.minimumXp)
            return border.level;
    return 1;
}

std::string makeGuestName(base::Random& random)
{
    return "G-" + std::to_string(random.Range(1000, 1000000));
}

std::int64_t encodePreviousDate(TickTime instant)
{
    // Moves the zero point from 1970 to year 1: 1970-01-01 becomes 621355968000000000 ticks and,
    // once bit 63 is set, the stored number -8602016068854775808.
    std::int64_t ticks = instant.time_since_epoch().count() + ticksAtUnixEpoch;
    // An instant before year 1 would have bit 62 set as well; adding 2^62 clears it, so -1 becomes
    // 2^62 - 1.
    if (ticks < 0)
        ticks += ticksCeiling;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) | localKindBit);
}

TickTime decodePreviousDate(std::int64_t encoded)
{
    // Values within the last day below 2^62 are taken as wrapped, so 2^62 - 1 turns back into -1.
    std::int64_t ticks = encoded & ticksMask;
    // Undoes the wrap of an instant that fell just before year 1 in UTC.
    if (ticks > ticksCeiling - ticksPerDay)
        ticks -= ticksCeiling;
    return TickTime{TickDuration{ticks - ticksAtUnixEpoch}};
}

std::string previousDateText(TickTime instant) { return std::to_string(encodePreviousDate(instant)); }

std::optional<TickTime> parsePreviousDate(std::string_view text)
{
    std::int64_t encoded = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), encoded);
    // The whole text has to be used up, so 12x is refused, as is a leading space or plus sign,
    // which from_chars does not accept.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return decodePreviousDate(encoded);
}

} // namespace Callbreak
