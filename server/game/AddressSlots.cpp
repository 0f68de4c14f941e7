#include "server/game/AddressSlots.h"

#include "base/Log.h"

#include <mutex>
#include <unordered_map>

namespace gameserver {

struct AddressSlots::Counts {
    struct Held {
        std::size_t connections = 0;
        bool refusalLogged = false;
    };
    std::mutex mutex;
    std::unordered_map<asio::ip::address, Held> byAddress;
};

AddressSlots::AddressSlots(std::size_t connectionLimit) : limit(connectionLimit), counts(std::make_shared<Counts>()) {}

AddressSlots::Slot AddressSlots::take(const asio::ip::address& from)
{
    // An IPv4 client of a dual-stack listener is the same address as over IPv4.
    const asio::ip::address address =
        from.is_v6() && from.to_v6().is_v4_mapped() ? asio::ip::address(asio::ip::make_address_v4(asio::ip::v4_mapped, from.to_v6())) : from;
    {
        std::lock_guard lock(counts->mutex);
        Counts::Held& held = counts->byAddress[address];
        if (limit != 0 && held.connections >= limit) {
            if (!held.refusalLogged)
                base::Log::write("game server: refusing connections from ", address.to_string(), ": it holds ", held.connections,
                                 ", the most an address may");
            held.refusalLogged = true;
            return nullptr;
        }
        ++held.connections;
    }
    // The slot points at the counts only to be non-empty; its deleter gives
    // the count back.
    return Slot(counts.get(), [counts = counts, address](void*) {
        std::lock_guard lock(counts->mutex);
        auto found = counts->byAddress.find(address);
        Counts::Held& held = found->second;
        held.refusalLogged = false;
        if (--held.connections == 0)
            counts->byAddress.erase(found);
    });
}

} // namespace gameserver
