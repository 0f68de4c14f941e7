// The HTTP port is shared: the game server answers the tunnel's upgrades on
// it and passes every other connection to the backend listening on loopback
// behind it (decrypted, when the port speaks HTTPS).
#pragma once

#include "net/FrameConnection.h"

#include <asio.hpp>

#include <memory>
#include <string>

namespace gameserver {

// Connects to `backend`, sends it `alreadyRead`, then carries bytes both
// ways: the client's end of sending is passed on, and the backend's end of
// sending ends both (it has answered all it will); a client that keeps
// sending after that gets a few seconds. Runs on the client's thread.
// `heldAlong` is kept until both ends are closed.
void pipeToBackend(net::SocketStream client, std::string alreadyRead, asio::ip::tcp::endpoint backend, std::shared_ptr<void> heldAlong);

} // namespace gameserver
