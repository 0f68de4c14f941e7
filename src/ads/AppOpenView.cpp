/*
 * Sets up a full-screen view over an app-open client and has the client's close notification call
 * close().
 */
#include "ads/AppOpenView.h"

namespace Orvexa {

AppOpenView::AppOpenView(std::string unit, std::unique_ptr<Common::IAppOpenClient> adClient,
                         std::shared_ptr<base::MainThreadQueue> mainQueue)
    : FullScreenView(std::move(unit), std::move(adClient), std::move(mainQueue))
{
    client->OnAdClosed.subscribe([this] { close(); });
}

} // namespace Orvexa
