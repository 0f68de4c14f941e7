// The HTTP port's front passes each backend connection on to the backend in
// the same process over loopback, so the backend sees every client as
// 127.0.0.1. While it carries one, the front notes here which client the
// loopback connection stands for, by the port it connects from; the backend
// looks its peer's port up to learn the client's own address.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace forwarding {

class ForwardedClients {
public:
    // The one directory of the process. Safe from any thread.
    static ForwardedClients& instance();

    void add(std::uint16_t loopbackPort, std::string clientAddress);
    void remove(std::uint16_t loopbackPort);
    // The client a loopback connection from `loopbackPort` carries, if the
    // front noted one.
    std::optional<std::string> clientOf(std::uint16_t loopbackPort) const;

    // The address to hold a request from `peerAddress`:`peerPort` to: the
    // client's, when the peer is the front on loopback.
    std::string clientAddress(const std::string& peerAddress, std::uint16_t peerPort) const;

private:
    mutable std::mutex mutex;
    std::unordered_map<std::uint16_t, std::string> clients;
};

} // namespace forwarding
