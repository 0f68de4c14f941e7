// An engine on the fake clock with the ads bridge on its dummy panels, a
// scene loaded and the diagnostic log captured.
#pragma once

#include "ads/OrvexaAds.h"
#include "base/Log.h"
#include "engine/EngineFixture.h"

#include <memory>
#include <string>

namespace Orvexa::testing {

class AdsFixture : public engine::testing::EngineFixture {
protected:
    base::LogCapture log;

    void SetUp() override { loadSceneWith([](engine::Node&) {}, "Start"); }

    // The bridge with the settings asset `settingsAsset` (the shipped one
    // unless given). The first bridge made is the Instance.
    OrvexaAds& makeBridge(std::string settingsAsset = std::string(PlinthAdsSettings::ShippedAsset()))
    {
        OrvexaAds::Setup setup;
        setup.engine = &engine;
        setup.settingsAsset = std::move(settingsAsset);
        bridge = std::make_unique<OrvexaAds>(std::move(setup));
        return *bridge;
    }
    // A started bridge on the shipped settings.
    OrvexaAds& startedBridge()
    {
        OrvexaAds& ads = makeBridge();
        ads.Init();
        return ads;
    }

    // A dummy panel's node by its path under the kept canvas "DummyAds".
    engine::Node* dummy(const std::string& path) { return engine.findObject("DummyAds/" + path); }
    bool shown(const std::string& path)
    {
        engine::Node* node = dummy(path);
        return node != nullptr && node->activeInHierarchy();
    }
    // Presses a dummy panel's button as the player would, and runs the frame.
    void press(const std::string& path)
    {
        ASSERT_TRUE(engine.clickObject("DummyAds/" + path)) << path;
        frames(1);
    }

    std::unique_ptr<OrvexaAds> bridge;
};

} // namespace Orvexa::testing
