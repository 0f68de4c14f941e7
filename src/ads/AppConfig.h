// The SDK start configuration and its builder. Building copies the app id
// only: the install-tracking wish is kept on the builder, and no tracking
// switch reaches the SDK.
#pragma once

#include <string>

namespace Orvexa {

struct AppConfig {
    std::string appId;
    bool canTrack = false;

    class Builder {
    public:
        std::string AppId;
        bool CanTrack = false;

        Builder& withAppId(std::string id)
        {
            AppId = std::move(id);
            return *this;
        }
        Builder& enableInstallTracking(bool canTrack)
        {
            CanTrack = canTrack;
            return *this;
        }
        AppConfig Build() const { return AppConfig{AppId, false}; }
    };
};

} // namespace Orvexa
