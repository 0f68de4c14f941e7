// How many connections each remote address holds, over the game port and the
// HTTP port together, so that one address cannot take every descriptor of
// the process. Safe from any thread: slots are taken on the game thread and
// given back wherever the connection ends.
#pragma once

#include <asio.hpp>

#include <cstddef>
#include <memory>

namespace gameserver {

class AddressSlots {
public:
    // One connection's slot: given back when the last copy goes.
    using Slot = std::shared_ptr<void>;

    // At most `limit` connections an address; 0 sets no limit.
    explicit AddressSlots(std::size_t limit);

    // A slot for one more connection from `address`, or an empty one when
    // the address holds `limit` already. The first refusal since the
    // address was last under its limit is logged.
    Slot take(const asio::ip::address& address);

private:
    struct Counts;
    std::size_t limit;
    // Shared with the slots, which may outlive the server on the threads
    // that end their connections.
    std::shared_ptr<Counts> counts;
};

} // namespace gameserver
