// Fees, room names and settings, and the quick seat's test.
#include "online/GameRooms.h"

#include "base/Random.h"

#include <charconv>

namespace Callbreak {

namespace {
// Each room built by gameRoomSettings carries this group and the two extension names below.
constexpr const char* roomGroup = "games";
constexpr const char* extensionId = "Callbreak";
constexpr const char* extensionClass = "com.orvexa.callbreak.CallBreakExtension";
constexpr const char* lobbyRoomName = "The Lobby";
// Both the number privateRoomName writes after the underscore and the bound from which a quick
// match refuses a room.
constexpr std::int32_t privateTypes = 100;
} // namespace

int CheckEntryFee(int id)
{
    // The range is tested before the cast, since a negative id would turn into a huge index. Id
    // 100 falls out here too, so a private room costs 0.
    if (id < 0 || id >= static_cast<int>(entryFees.size()))
        return 0;
    return entryFees[static_cast<std::size_t>(id)];
}

// For "57ann_2" the rest is "2" and the type is 2; for "57ann_2_x" the second underscore ends the
// rest, so the type is again 2.
std::optional<std::int32_t> roomTableType(std::string_view roomName)
{
    const auto first = roomName.find('_');
    if (first == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = roomName.substr(first + 1);
    // Without a second underscore find gives npos, and substr then keeps the whole rest.
    rest = rest.substr(0, rest.find('_'));
    std::int32_t type = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), type);
    // from_chars stops quietly at the first character it cannot use, so "2b" would pass as 2
    // without the test that parsing reached the end. A number too large for 32 bits sets error.
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    return type;
}

std::optional<std::int32_t> parseRoomCode(std::string_view text)
{
    std::int32_t code = 0;
    // Leading spaces and a plus sign are refused, as from_chars skips neither; a leading minus is
    // accepted. The checks below are those of roomTableType.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return code;
}

std::string gameRoomName(int number, std::string_view loginName, int table)
{
    // A login name shorter than ten characters is taken whole. Number 57, login "abcdefghijkl" and
    // table 2 give "57abcdefghij_2", which roomTableType reads back as 2.
    return std::to_string(number) + std::string(loginName.substr(0, 10)) + "_" + std::to_string(table);
}

std::string privateRoomName(int number, std::string_view loginName)
{
    return std::to_string(number) + std::string(loginName.substr(0, 2)) + "_" + std::to_string(privateTypes);
}

int roomNameNumber() { return base::Random::shared().Range(1, 1000); }

net::RoomSettings gameRoomSettings(std::string name)
{
    net::RoomSettings settings;
    settings.name = std::move(name);
    settings.group = roomGroup;
    settings.isGame = true;
    settings.maxUsers = 4;
    settings.maxSpectators = 0;
    settings.extensionId = extensionId;
    settings.extensionClass = extensionClass;
    return settings;
}

void createGameRoom(net::Client& client, std::string name)
{
    const auto lastRoom = client.LastJoinedRoom();
    // A client that has joined no room yet passes nullopt, as there is no room to leave.
    client.CreateRoom(gameRoomSettings(std::move(name)), true, lastRoom ? std::optional(lastRoom->id) : std::nullopt);
}

bool qualifiesForSeat(const net::RoomInfo& room, std::int32_t table, RoomSearch search)
{
    if (!room.isGame || room.isHidden || room.isPasswordProtected)
        return false;
    const auto type = roomTableType(room.name);
    // The type is tested before it is dereferenced below. A private room such as "57ab_100" stops
    // here for a quick match, while the lobby search goes on to compare its type with the table.
    if (!type || (search == RoomSearch::quickMatch && *type >= privateTypes))
        return false;
    // An empty room is passed over, and a room with 4 users has no seat left under the maxUsers of
    // gameRoomSettings.
    if (room.userCount < 1 || room.userCount > 3)
        return false;
    if (room.name == lobbyRoomName)
        return false;
    return *type == table;
}

// The room is returned as a copy, so the caller may keep it when the list changes.
std::optional<net::RoomInfo> firstOpenRoom(const std::vector<net::RoomInfo>& rooms, std::int32_t table, RoomSearch search)
{
    for (const auto& room : rooms)
        if (qualifiesForSeat(room, table, search))
            return room;
    return std::nullopt;
}

} // namespace Callbreak
