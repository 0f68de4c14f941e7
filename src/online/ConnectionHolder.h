// The one live game-server connection, kept for the whole run so that a
// match goes on over the connection the menu opened. The menu registers
// every successful connection, the table reads it when its scene starts and
// registers its own reconnections, the lobby reads it.
//
// The holder's scene object ("ConnectionHolder") is made on demand and is
// not kept across scene loads; the connection it stores is process-wide and
// is. When the application quits, the holder disconnects a stored
// connection that is still connected.
#pragma once

#include "engine/Controller.h"
#include "net/Client.h"

#include <memory>

namespace engine {
class Engine;
}

namespace Callbreak {

class ConnectionHolder : public engine::Controller {
public:
    // The holder's object in the current scene; null until asked for.
    static inline ConnectionHolder* instance = nullptr;

    // The stored connection, which may be none; makes sure a holder object
    // exists first.
    static std::shared_ptr<net::Client> Connection(engine::Engine& engine);
    // Stores `connection` in place of the one before; makes sure a holder
    // object exists first.
    static void SetConnection(engine::Engine& engine, std::shared_ptr<net::Client> connection);
    // True when a connection is stored (connected or not).
    static bool IsInitialized() { return stored != nullptr; }
    // Disconnects the stored connection when it is connected.
    static void Disconnect();

    void onQuit() override { Disconnect(); }
    void onDestroy() override;

private:
    static void ensureHolder(engine::Engine& engine);
    static inline std::shared_ptr<net::Client> stored;
};

} // namespace Callbreak
