/*
 * Builds the desktop's device services and hands them to the scenes together with the deployment
 * values. readDeploymentSettings fills only what the caller left empty, the constructor makes the
 * services around the engine, and provide gives out plain pointers to them. The DeviceServices
 * object therefore has to outlive the scenes' use of those pointers.
 */
#include "DeviceServices.h"

#include "base/Log.h"
#include "scenes/Shared.h"
#include "services/Reachability.h"
#include "services/StoreCatalogue.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace gameapp {

namespace {

std::vector<services::Product> shippedProducts()
{
    std::string error;
    auto products = services::parseStoreCatalogue(shippedStoreCatalogue, error);
    if (!products) {
        base::Log::write("store: the shipped catalogue is unreadable (", error, "); the shop is empty");
        return {};
    }
    return *products;
}

constexpr const char* desktopClientId = "callbreak-desktop";

} // namespace

bool readDeploymentSettings(const std::filesystem::path& file, DeploymentSettings& settings, std::string& error)
{
    std::ifstream in(file);
    if (!in)
        return true;
    // The extra parentheses keep this line from being read as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parsing without exceptions turns malformed text into a discarded value, which is no object,
    // so broken JSON, an empty file and a top-level array all give the same error.
    auto stored = nlohmann::json::parse(text, nullptr, false);
    if (!stored.is_object()) {
        error = file.string() + " is not a JSON object";
        return false;
    }
    struct Key {
        const char* name;
        std::string* value;
        bool address;
    };
    for (const Key& key : {Key{"internetCheck", &settings.internetCheckAddress, true},
                           Key{"privacyPolicy", &settings.privacyPolicy, true},
                           Key{"webClientId", &settings.webClientId, false}}) {
        auto found = stored.find(key.name);
        if (found == stored.end())
            continue;
        // Checked before precedence is applied, so a bad entry fails even where a flag already
        // gave that value. An empty text is refused too; leaving the key out is how the file asks
        // for the default.
        if (!found->is_string() || found->get<std::string>().empty() ||
            (key.address && !engine::isWebAddress(found->get<std::string>()))) {
            error = file.string() + ": \"" + key.name + "\" must be a" + (key.address ? " web address" : " text");
            return false;
        }
        if (key.value->empty())
            *key.value = found->get<std::string>();
    }
    return true;
}

// Members are built in the header's order, so `accounts` exists by the time `provider` is made
// from it.
DeviceServices::DeviceServices(engine::Engine& engine, const scenes::SceneAssets& assets, const std::string& backendUrl,
                               const std::filesystem::path& accountsFile)
    : accounts(accountsFile.empty() ? services::DeviceAccounts() : services::DeviceAccounts(accountsFile.string())),
      provider(std::make_unique<services::StandInAccountProvider>(engine, backendUrl, accounts, scenes::dialogStyle(assets))),
      store(std::make_unique<services::StandInStore>(engine, shippedProducts(), scenes::dialogStyle(assets))),
      social(std::make_unique<services::StandInSocialSdk>(engine)),
      shareSheet(std::make_unique<services::ClipboardShareSheet>(engine, services::writeSystemClipboard, scenes::dialogStyle(assets))),
      web(std::make_unique<engine::WebRequests>(engine))
{
}

// The privacy policy is not passed on here: openPlatform in main.cpp puts it, or its default, into
// Callbreak::Settings.
void DeviceServices::provide(scenes::Services& services, const DeploymentSettings& settings, const std::string& backendUrl)
{
    services.accountSignIn = provider.get();
    services.store = store.get();
    services.socialSdk = social.get();
    services.shareSheet = shareSheet.get();
    services.webGet = [requests = web.get()](const std::string& url, std::chrono::milliseconds timeout) {
        return requests->get(url, timeout);
    };
    services.reachability = services::deviceReachability;
    services.internetCheckAddress =
        settings.internetCheckAddress.empty() ? backendUrl + "/" : settings.internetCheckAddress;
    services.webClientId = settings.webClientId.empty() ? desktopClientId : settings.webClientId;
}

} // namespace gameapp
