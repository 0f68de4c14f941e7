// The settings of the game server, with the values it runs with when given
// none.
#pragma once

#include "net/wire/FrameCodec.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gameserver {

struct ZoneConfig {
    std::string name = "Callbreak";
    // Rooms of these groups make up the zone's room list.
    std::vector<std::string> listedGroups = {"games", "default"};
};

struct ServerConfig {
    std::uint16_t port = 9933;
    std::string bindAddress = "0.0.0.0";
    // The server's HTTP port, shared with the backend: WebSocket upgrades at
    // the tunnel's path carry clients that cannot reach `port`, and every
    // other connection is passed to the backend on 127.0.0.1:`backendPort`
    // (none when 0: they are turned away). Not opened unless set
    // (callbreak-server opens 8080); 0 binds an ephemeral port.
    std::optional<std::uint16_t> httpPort;
    std::string httpBindAddress = "127.0.0.1";
    std::uint16_t backendPort = 0;
    // How long a connection to the HTTP port has for its TLS handshake and
    // its request's head.
    std::chrono::milliseconds httpHeadTimeout{std::chrono::seconds(10)};
    std::vector<ZoneConfig> zones = {ZoneConfig{}};
    net::FrameLimits frameLimits;
    // Threads that read and write the connections, beside the game thread;
    // 0 keeps them on the game thread. Half the cores, from two to four: at
    // 20,000 players on loopback one was not enough, two and four were.
    std::size_t connectionThreads = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 2, 4);
    // A connected user (or a connection not yet logged in) that sends
    // nothing for this long is removed with the reason "idle".
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(120)};
    // How long a user whose connection broke keeps its session and seats.
    std::chrono::milliseconds resumeWindow{std::chrono::seconds(30)};
    // How often each user is looked at for idleness or an ended session.
    std::chrono::milliseconds sweepInterval{std::chrono::seconds(1)};
    // PEM files for the TLS upgrade; without them the upgrade is refused.
    std::string tlsCertificateFile;
    std::string tlsKeyFile;
    std::size_t maxUserNameBytes = 64;
    std::size_t maxRoomNameBytes = 64;
    std::int32_t maxUsersPerRoom = 64;
    // A user sits in at most this many rooms at once, and keeps at most this
    // many rooms it created without joining; more would let one client fill
    // the server with rooms.
    std::size_t maxRoomsPerUser = 8;
    // Connections one remote address may hold over the game port and the
    // HTTP port together (0: no limit); more are closed as they come. Many
    // players may share one address behind a carrier's NAT.
    std::size_t maxConnectionsPerAddress = 1024;
    // The bytes queued unsent over every connection together; past it, the
    // peers that hold over a frame's worth unsent are cut off as they are
    // sent more (each is cut off past `frameLimits.maxUnsentBytes` anyway).
    std::size_t maxUnsentBytesTotal = 256 * 1024 * 1024;
};

} // namespace gameserver
