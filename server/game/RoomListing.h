// A room as the zone's room list shows it: its settings and how many users
// it holds, without the users themselves.
#pragma once

#include "net/wire/Protocol.h"

#include <cstddef>
#include <cstdint>

namespace gameserver {

net::protocol::RoomInfo roomListing(std::int32_t id, const net::protocol::RoomSettings& settings, std::size_t userCount);

} // namespace gameserver
