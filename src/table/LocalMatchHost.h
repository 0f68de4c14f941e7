// The local match host on the table's scene object: owns the solo match's
// CallbreakServer, which talks to the CallbreakController beside it, and
// runs the host's phase timer every frame. Online it starts nothing.
#pragma once

#include "engine/Controller.h"
#include "rules/CallbreakServer.h"
#include "rules/MatchAds.h"
#include "rules/MatchLog.h"
#include "rules/MatchLogTable.h"

#include <memory>
#include <optional>
#include <ostream>

namespace Callbreak {

class LocalMatchHost : public engine::Controller {
public:
    // Scene data: the bot names, the avatar count and the deck seed. The
    // solo flag is taken from Settings when the host is made.
    HostSettings settings;
    // The interstitial between rounds; must outlive the scene.
    MatchAds* ads = nullptr;
    // When set, the match log (docs/match-log.md) is written there as the
    // match is played; the stream must outlive the scene.
    std::ostream* matchLog = nullptr;

    // Made when the scene is created, so that the table finds it when it
    // starts; talks to the CallbreakController on this node.
    std::unique_ptr<CallbreakServer> host;

    void onCreate() override;
    void onUpdate() override;

private:
    std::optional<MatchLog> log;
    std::optional<MatchLogTable> loggedTable;
};

} // namespace Callbreak
