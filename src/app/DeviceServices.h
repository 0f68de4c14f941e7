// The device services the game's scenes work through on the desktop: the
// stand-in account provider with the accounts used before on this machine,
// the stand-in store with the catalogue shipped with the game, the stand-in
// social SDK, web requests
// for the internet check and the network's reachability. Made once the
// engine exists; they go before it.
#pragma once

#include "engine/Web.h"
#include "scenes/Scenes.h"
#include "services/ClipboardShareSheet.h"
#include "services/DeviceAccounts.h"
#include "services/StandInAccountProvider.h"
#include "services/StandInSocialSdk.h"
#include "services/StandInStore.h"

#include <filesystem>
#include <memory>
#include <string>

namespace gameapp {

// Deployment values the game is told by its settings file and flags; empty
// ones take their defaults: the backend's root, its privacy page and the
// desktop's client id.
struct DeploymentSettings {
    std::string internetCheckAddress;
    std::string privacyPolicy;
    std::string webClientId;
};

// Fills the values still empty in `settings` from the JSON object in `file`
// ("internetCheck", "privacyPolicy", "webClientId", each a text). A missing
// file changes nothing; false with `error` when it is not such an object or
// an address is not a web address.
bool readDeploymentSettings(const std::filesystem::path& file, DeploymentSettings& settings, std::string& error);

class DeviceServices {
public:
    // `accountsFile` empty: the accounts are kept in memory only. The
    // catalogue is the one built into the program.
    DeviceServices(engine::Engine& engine, const scenes::SceneAssets& assets, const std::string& backendUrl,
                   const std::filesystem::path& accountsFile);

    // Fills the scenes' device services and deployment values.
    void provide(scenes::Services& services, const DeploymentSettings& settings, const std::string& backendUrl);

private:
    services::DeviceAccounts accounts;
    std::unique_ptr<services::StandInAccountProvider> provider;
    std::unique_ptr<services::StandInStore> store;
    std::unique_ptr<services::StandInSocialSdk> social;
    std::unique_ptr<services::ClipboardShareSheet> shareSheet;
    std::unique_ptr<engine::WebRequests> web;
};

// The store catalogue shipped with the game (data/store-catalogue.json).
extern const char* const shippedStoreCatalogue;

} // namespace gameapp
