/*
 * Keeps a process-wide, mutex-guarded map from loopback port to client address. Whoever opens a
 * forwarded connection adds its port and removes it afterwards, and `clientAddress` translates a
 * peer in between.
 */
#include "forwarding/ForwardedClients.h"

namespace forwarding {

ForwardedClients& ForwardedClients::instance()
{
    static ForwardedClients directory;
    return directory;
}

void ForwardedClients::add(std::uint16_t loopbackPort, std::string clientAddress)
{
    std::lock_guard lock(mutex);
    // A port used again takes the new client, replacing any older entry.
    clients.insert_or_assign(loopbackPort, std::move(clientAddress));
}

void ForwardedClients::remove(std::uint16_t loopbackPort)
{
    std::lock_guard lock(mutex);
    clients.erase(loopbackPort);
}

std::optional<std::string> ForwardedClients::clientOf(std::uint16_t loopbackPort) const
{
    std::lock_guard lock(mutex);
    auto found = clients.find(loopbackPort);
    if (found == clients.end())
        return std::nullopt;
    return found->second;
}

std::string ForwardedClients::clientAddress(const std::string& peerAddress, std::uint16_t peerPort) const
{
    // Only loopback peers are looked up; one without an entry keeps its own address.
    if (peerAddress == "127.0.0.1")
        if (auto client = clientOf(peerPort))
            return *client;
    return peerAddress;
}

} // namespace forwarding
