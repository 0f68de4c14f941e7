/*
 * Builds the match host when the scene is created and steps its timer in solo play. The host
 * speaks to the table directly, or through a logging table placed between them when a log stream
 * is set.
 */
#include "table/LocalMatchHost.h"

#include "base/Log.h"
#include "engine/Engine.h"
#include "online/Settings.h"
#include "table/CallbreakController.h"

namespace Callbreak {

void LocalMatchHost::onCreate()
{
    CallbreakController* table = node().getController<CallbreakController>();
    if (table == nullptr || ads == nullptr) {
        base::Log::write("local match host: no table or no advertisement placement beside it");
        return;
    }
    settings.isSinglePlayer = Settings::isSinglePlayer;
    MatchTable* front = table;
    if (matchLog != nullptr) {
        log.emplace(*matchLog);
        loggedTable.emplace(*table, *log);
        front = &*loggedTable;
    }
    host = std::make_unique<CallbreakServer>(*front, *ads, settings);
    // Attached last because the logging table must exist before the host, which takes it as its
    // table.
    if (loggedTable)
        loggedTable->attach(*host);
}

void LocalMatchHost::onUpdate()
{
    if (host && Settings::isSinglePlayer && host->GetGame() != nullptr)
        host->Update(engine().time().deltaTime);
}

} // namespace Callbreak
