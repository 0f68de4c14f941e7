// The free-coins offer: a rewarded advertisement for the remote number of
// free coins, with one wait routine at a time for the advertisement to load.
#include "menu/MenuController.h"

#include "account/AuthController.h"
#include "account/Chips.h"
#include "account/RemoteDefaults.h"
#include "engine/Engine.h"
#include "engine/WidgetSetters.h"
#include "menu/AudioController.h"
#include "menu/MenuAds.h"

namespace Callbreak {

namespace {

using engine::setShown;
using engine::setText;

// Read from the remote values at each call, so the labels and the later payout are two separate
// reads.
int freeCoins() { return static_cast<int>(AuthController::instance->auth->getLong(freeCoinsKey)); }

constexpr float rewardPollSeconds = 0.2f;

} // namespace

void MenuController::IWantReward()
{
    click();
    std::string amount = std::to_string(freeCoins()) + " Coins";
    for (const auto* line : {&freeCoinsTxt, &coinValue1, &coinValue2})
        setText(*line, amount);
    ads->LoadRewardAd();
    // A second tap while a wait is running keeps that routine, so two loops don't switch the same
    // panels.
    if (!rewardWait)
        rewardWait = startRoutine(waitForRewardAd());
    setShown(AdLoading, true);
}

engine::Routine MenuController::waitForRewardAd()
{
    // Polls until loading has ended, whatever the result. A load that ends after 0.5 s is noticed
    // at the third check, about 0.6 s in.
    for (;;) {
        co_await engine::WaitForSecondsRealtime{rewardPollSeconds};
        if (ads->isLoading())
            continue;
        // Cleared before the routine ends, so the next IWantReward starts a new wait instead of
        // taking this one for still running.
        rewardWait = {};
        if (ads->isRewardLoaded()) {
            setShown(AdLoading, false);
            setShown(AdShow, true);
        } else {
            setShown(AdShow, false);
            setShown(adnotAvailable, true);
            setShown(AdLoading, false);
        }
        co_return;
    }
}

void MenuController::ShowReward()
{
    setShown(AdShow, false);
    ads->ShowReward([this](bool ans) { RewardCallBack(ans); });
}

void MenuController::CloseReward()
{
    setShown(AdShow, false);
    setShown(AdLoading, false);
    // A wait left running would later show AdShow or adnotAvailable although the player has closed
    // the offer.
    if (rewardWait)
        stopRoutine(rewardWait);
}

void MenuController::RewardCallBack(bool ans)
{
    rewardWait = {};
    setShown(AdShow, false);
    if (ans) {
        // Read once here, so the popup names the same amount that is added to the chips before
        // SaveData.
        int amount = freeCoins();
        setText(rewardCoinsTxt, std::to_string(amount) + " Coins");
        setShown(AdLoading, false);
        auto& auth = *AuthController::instance;
        auth.user.chips = addChips(auth.user.chips, amount);
        auth.SaveData();
        setShown(rewardPopUp, true);
    } else {
        setShown(AdLoading, false);
        setShown(noRewardPopUp, true);
    }
}

} // namespace Callbreak
