// Process-wide settings that pass from scene to scene: where the game
// server is, and the choice the player made in the menu (solo or online,
// which table, a private room). The menu writes them, the table scene reads
// them when it starts. Nothing resets them between matches: `roomType`
// keeps its last value into a later solo match.
//
// A `Settings` scene object may exist besides the static fields: the first
// one persists across scene loads and later ones destroy themselves. The
// escape overlay and Escape handling such an object could carry are not
// built: no scene places one, and the menu's back key owns Escape.
#pragma once

#include "engine/Controller.h"
#include "engine/Math.h"
#include "net/Client.h"

#include <cstdint>
#include <string>

namespace engine {
class Engine;
}

namespace Callbreak {

class Settings : public engine::Controller {
public:
    // Deployment values: the game server's host (the local `callbreak-server`
    // unless the program is told otherwise) and the privacy-policy page.
    static inline std::string ipAddress = "127.0.0.1";
    static inline std::int32_t port = 9933;
    // The same server's HTTP port: its backend, and the tunnel a connection
    // falls back to when `port` cannot be reached.
    static inline std::int32_t httpPort = 8080;
    // Not read by any connection path.
    static inline std::int32_t wssPort = 8443;
    static inline std::string zone = "Callbreak";
    // The table scene runs a solo match when true, an online one otherwise.
    static inline bool isSinglePlayer = false;
    static inline std::string privacyPolicy = "https://127.0.0.1/privacy";
    // 0-3: the entry-fee table of a quick match; 100: a private room.
    static inline std::int32_t roomType = 0;
    // True while in a private room's waiting room and its match.
    static inline bool isPrivateRoom = false;
    static inline engine::Color escMessageColor{0, 0, 0, 1};
    static inline std::int32_t escMessagePosition = 0;

    static constexpr std::int32_t privateRoomType = 100;

    // The game-server connection these settings name, for the menu's
    // attempts and the table's reconnection alike: `ipAddress`:`port` in
    // `zone`, frame logging off, falling back to the tunnel on `httpPort`
    // when the game port cannot be reached.
    static net::ClientConfig connectionConfig();

    // The live settings object; creates a top-level scene object "Settings"
    // carrying one when there is none.
    static Settings& Instance(engine::Engine& engine);

    void onCreate() override;
    void onDestroy() override;

private:
    static inline Settings* instance = nullptr;
};

} // namespace Callbreak
