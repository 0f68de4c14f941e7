// The desktop's social SDK: initialising succeeds in the next frame, the
// activation report goes to the diagnostic log, and nothing ever covers the
// game unless a test says so.
#pragma once

#include "engine/Engine.h"
#include "services/SocialSdk.h"

namespace services {

class StandInSocialSdk final : public SocialSdk {
public:
    // `engine` must outlive the SDK.
    explicit StandInSocialSdk(engine::Engine& running) : engine(running) {}

    bool IsInitialized() const override { return initialized; }
    void Init(std::function<void(bool)> done, std::function<void(bool)> coverChanged) override;
    void ActivateApp() override;

    // What the SDK's own screens would do: cover the game, then show it again.
    void cover();
    void uncover();
    int activations() const { return activationCount; }

private:
    engine::Engine& engine;
    bool initialized = false;
    int activationCount = 0;
    std::function<void(bool)> coverListener;
};

} // namespace services
