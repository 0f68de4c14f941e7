// Registers every scene of the program with the engine, in build order.
#pragma once

#include "account/AuthController.h"
#include "backend/BackendClient.h"
#include "engine/Engine.h"
#include "engine/sdl/Art.h"
#include "scenes/Sounds.h"

#include <cstdint>
#include <optional>
#include <ostream>

namespace Callbreak {
class MatchAds;
class MenuAds;
class TableAccount;
} // namespace Callbreak

namespace services {
class ShareSheet;
class SocialSdk;
class Store;
} // namespace services

namespace scenes {

// The scenes by build number. Every way out of the table loads the menu
// again; signing out loads the start screen.
inline constexpr int startScene = 0;     // sign-in, then on to the menu
inline constexpr const char* menuScene = "Login";
inline constexpr const char* tableScene = "GamePlay";
inline constexpr const char* lobbyScene = "Lobby";

// The pictures the scenes use; shared by all of them for the whole run.
struct SceneAssets {
    engine::sdl::GeneratedArt art;
    Sounds sounds;
    // The menu header's sound button, sounding and muted.
    engine::SpritePtr speaker;
    engine::SpritePtr speakerMuted;
};

// The outside services the scenes' controllers work through, made by the
// program: the backend (sign-in, the profile, analytics), the same one whose
// session token logs the player in to the game server (`Settings` says
// where that is). Null where a program runs without it.
struct Services {
    backend::BackendClient* backend = nullptr;
    // The account sign-in provider, the store, the internet check's web
    // request and the device's network, for the sign-in controller and the
    // shop.
    services::AccountSignIn* accountSignIn = nullptr;
    services::Store* store = nullptr;
    // The share sheet the private room's code goes out through; none: the
    // share button only logs.
    services::ShareSheet* shareSheet = nullptr;
    Callbreak::WebGet webGet;
    std::function<services::NetworkReachability()> reachability;
    // Deployment settings: the root address of the game's own web server,
    // which the internet check asks, and the client the provider's ID
    // tokens are meant for.
    std::string internetCheckAddress;
    std::string webClientId;
    // The social network's SDK, started with the app; none: not started.
    services::SocialSdk* socialSdk = nullptr;
    // The menu's advertisements; none: no advertisements.
    Callbreak::MenuAds* menuAds = nullptr;
    // The interstitial between rounds; none: the ad placements of the run
    // (none before the start screen has placed them: no advertisements).
    Callbreak::MatchAds* ads = nullptr;
    // The player's account as the table sees it; none: the signed-in
    // account, or a guest kept in memory when nobody signed in.
    Callbreak::TableAccount* account = nullptr;
    // Seeds the solo match's decks, for a match that can be played again.
    std::optional<std::uint64_t> shuffleSeed;
    // Where the solo match's log is written; none: no log.
    std::ostream* matchLog = nullptr;
};

// Draws the art and synthesises the sounds.
SceneAssets makeAssets(engine::sdl::Fonts& fonts);

// `assets` and `services` must outlive the engine's scenes.
void registerScenes(engine::Engine& engine, const SceneAssets& assets, const Services& services = {});

} // namespace scenes
