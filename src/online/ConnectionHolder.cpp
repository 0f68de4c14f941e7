/*
 * The two accessors first make sure a scene object exists, because its quit event is what
 * disconnects the stored connection; the connection itself is static and outlives that object.
 */
#include "online/ConnectionHolder.h"

#include "engine/Engine.h"

namespace Callbreak {

void ConnectionHolder::ensureHolder(engine::Engine& engine)
{
    if (instance == nullptr)
        instance = &engine.sceneRoot().addChild("ConnectionHolder").addController<ConnectionHolder>();
}

std::shared_ptr<net::Client> ConnectionHolder::Connection(engine::Engine& engine)
{
    ensureHolder(engine);
    return stored;
}

void ConnectionHolder::SetConnection(engine::Engine& engine, std::shared_ptr<net::Client> connection)
{
    ensureHolder(engine);
    stored = std::move(connection);
}

void ConnectionHolder::Disconnect()
{
    if (stored && stored->IsConnected())
        stored->Disconnect();
}

void ConnectionHolder::onDestroy()
{
    // A holder that is no longer the registered one must not clear the pointer to its successor.
    if (instance == this)
        instance = nullptr;
}

} // namespace Callbreak
