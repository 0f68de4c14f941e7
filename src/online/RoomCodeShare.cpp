/*
 * Logs the share event, then passes the label's current text to the share sheet. The event is
 * logged even when no sheet is set, and a missing label shares an empty string.
 */
#include "online/RoomCodeShare.h"

#include "base/Log.h"
#include "online/OnlineAccount.h"
#include "services/ShareSheet.h"

namespace Callbreak {

void RoomCodeShare::shareCode()
{
    if (account != nullptr)
        account->LogEvent("Room_Code_Shared");
    if (shareSheet == nullptr)
        return;
    const std::string code = roomCodeLabel && roomCodeLabel->text ? roomCodeLabel->text->text : std::string();
    shareSheet->share(code, [](const services::ShareResult& result) {
        base::Log::write("room code share: ", result.shared ? "shared" : "not shared", ", to ", result.target);
    });
}

} // namespace Callbreak
