#include "online/Settings.h"

#include "engine/Engine.h"

namespace Callbreak {

Settings& Settings::Instance(engine::Engine& engine)
{
    // Registered at once: a controller added while a scene is being built
    // is created only once the build is over.
    if (instance == nullptr)
        instance = &engine.sceneRoot().addChild("Settings").addController<Settings>();
    return *instance;
}

net::ClientConfig Settings::connectionConfig()
{
    net::ClientConfig config;
    config.host = ipAddress;
    config.port = static_cast<std::uint16_t>(port);
    config.zone = zone;
    config.debug = false;
    config.useTunnelFallback = true;
    config.httpPort = static_cast<std::uint16_t>(httpPort);
    return config;
}

void Settings::onCreate()
{
    if (instance != nullptr && instance != this) {
        engine().destroy(node());
        return;
    }
    instance = this;
    engine().keepAcrossScenes(node());
}

void Settings::onDestroy()
{
    if (instance == this)
        instance = nullptr;
}

} // namespace Callbreak
