// The start-up (app-open) advertisement. It is shown once; after it closes
// its SDK advertisement is destroyed.
#pragma once

#include "ads/FullScreenView.h"

namespace Orvexa {

class AppOpenView : public FullScreenView<AppOpenView, Common::IAppOpenClient> {
private:
    friend FullScreenView;

    AppOpenView(std::string adUnitId, std::unique_ptr<Common::IAppOpenClient> client,
                std::shared_ptr<base::MainThreadQueue> queue);
};

} // namespace Orvexa
