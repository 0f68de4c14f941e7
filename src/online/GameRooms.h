// The game rooms of online play: the entry fee of each table, the names and
// settings of the rooms the game creates, and which listed room a quick
// seat may take. The menu's quick match and the lobby share them.
#pragma once

#include "net/Client.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Callbreak {

// Entry fees in chips of tables 0 to 3.
inline constexpr std::array<int, 4> entryFees{250, 500, 1000, 3000};
static_assert(entryFees.size() == 4);

// The fee of table `id`; 0 for any other value (100, a private room).
int CheckEntryFee(int id);

// The part of a room's name after the first "_", up to a further "_", as an
// integer: the room's table type. Nothing when there is no such integer.
std::optional<std::int32_t> roomTableType(std::string_view roomName);

// "<number><first ten characters of the login name>_<table>": a quick-match
// room of that table.
std::string gameRoomName(int number, std::string_view loginName, int table);
// "<number><first two characters of the login name>_100": a private room.
std::string privateRoomName(int number, std::string_view loginName);
// A fresh random number for a room name, 1 to 999.
int roomNameNumber();

// A typed room code: a decimal 32-bit room id, nothing else.
std::optional<std::int32_t> parseRoomCode(std::string_view text);

// Every room the game creates: group "games", a game room of 4 users and no
// spectators, with the Callbreak room extension.
net::RoomSettings gameRoomSettings(std::string name);
// Creates such a room named `name` on `client`, joined on creation, leaving
// the room last joined.
void createGameRoom(net::Client& client, std::string name);

// Who looks for a room to sit in: the menu's quick match takes only rooms of
// the public tables (type below 100); the lobby takes any of its table.
enum class RoomSearch { quickMatch, lobby };

// A room of the room list a seat at `table` may take: a game room, not
// hidden, without password, whose name has a table type (for a quick match
// one below 100), with 1 to 3 users, not "The Lobby", of that very table.
// Tested in that order.
bool qualifiesForSeat(const net::RoomInfo& room, std::int32_t table, RoomSearch search);
// The first such room in list order.
std::optional<net::RoomInfo> firstOpenRoom(const std::vector<net::RoomInfo>& rooms, std::int32_t table, RoomSearch search);

} // namespace Callbreak
