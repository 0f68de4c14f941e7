// The HTTP port is shared: the game server answers the tunnel's upgrades on
// it and passes every other connection, untouched, to the backend listening
// on loopback behind it.
#pragma once

#include <asio.hpp>

#include <string>

namespace gameserver {

// Connects to `backend`, sends it `alreadyRead`, then carries bytes both
// ways until both sides have finished; once one side has, the other gets a
// few seconds. Runs on the client socket's thread.
void pipeToBackend(asio::ip::tcp::socket client, std::string alreadyRead, asio::ip::tcp::endpoint backend);

} // namespace gameserver
