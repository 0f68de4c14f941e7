// The daily reward's due check, window and claim.
#include "account/DailyRewardSystem.h"

#include "account/AuthController.h"
#include "account/Chips.h"
#include "base/Log.h"
#include "engine/Node.h"
#include "engine/WidgetSetters.h"

namespace Callbreak {

namespace {

using engine::setShown;
using engine::setText;

void setHighlight(const engine::NodeRef& node, bool enabled)
{
    // A node that is gone or carries no picture is skipped, so a scene may leave either out.
    if (engine::Node* target = node.get(); target && target->image)
        target->image->enabled = enabled;
}

constexpr int lastDay = 6;
// Whole hours that must be exceeded before the reward is offered again.
constexpr long long hoursBetweenRewards = 22;

} // namespace

std::string dayRewardKey(int position) { return "day" + std::to_string(position + 1); }

void DailyRewardSystem::onDataLoaded()
{
    base::Log::write("data laoded");
    auto& auth = *AuthController::instance;
    isClaimed = auth.user.isClaimed != 0;
    currentDay = auth.user.CurrentDay;
    for (std::size_t i = 0; i < coinImgs.size(); ++i) {
        int day = static_cast<int>(i);
        // Positions below currentDay count as taken in this cycle: with currentDay 3, days 0 to 2
        // show the claimed mark and days 3 to 6 their coin and amount. The wrap to 0 after the
        // last day brings the coins back.
        bool claimedThisCycle = day < currentDay;
        setShown(coinImgs[i], !claimedThisCycle);
        if (i < claimedImg.size())
            setShown(claimedImg[i], claimedThisCycle);
        if (!claimedThisCycle && i < coinTxts.size())
            setText(coinTxts[i], std::to_string(auth.auth->getLong(dayRewardKey(day))) + " Coins");
    }
    // A reward not yet claimed is offered whatever the time; the date matters only when the last
    // one was taken. The reset of the profile's flag stays in memory until the next save.
    if (!isClaimed || GetTimeDifference()) {
        auth.user.isClaimed = 0;
        ShowReward(currentDay);
    }
}

bool DailyRewardSystem::GetTimeDifference()
{
    const std::string& stamp = AuthController::instance->user.PreviousDate;
    if (stamp.empty())
        return true;
    currentDate = now();
    auto previous = parsePreviousDate(stamp);
    if (!previous) {
        base::Log::write("daily reward: PreviousDate \"", stamp, "\" is unreadable; the reward is offered");
        return true;
    }
    // Both instants are in 100 ns ticks here, since a far-off stored year would overflow a
    // nanosecond count.
    auto elapsed = std::chrono::time_point_cast<TickDuration>(currentDate) - *previous;
    // The cast drops the part hour: 22 h 59 min counts as 22 and is not due, 23 h is. A clock set
    // back before the last claim gives a negative count, so not due either.
    return std::chrono::duration_cast<std::chrono::hours>(elapsed).count() > hoursBetweenRewards;
}

void DailyRewardSystem::ShowReward(int day)
{
    // Clears the highlight of an earlier opening; a day outside the list opens the window with
    // none lit.
    for (const auto& highlight : DayRewardBg)
        setHighlight(highlight, false);
    setShown(DailyRewardUI, true);
    if (day >= 0 && static_cast<std::size_t>(day) < DayRewardBg.size())
        setHighlight(DayRewardBg[static_cast<std::size_t>(day)], true);
}

void DailyRewardSystem::ClaimReward()
{
    // Two presses in one frame reach here before the window has closed;
    // only the first claims.
    if (engine::Node* window = DailyRewardUI.get(); window && !window->activeSelf())
        return;
    auto& auth = *AuthController::instance;
    int amount = static_cast<int>(auth.auth->getLong(dayRewardKey(currentDay)));
    rewarded = amount;
    auth.user.chips = addChips(auth.user.chips, amount);
    auth.SaveData();
    auth.user.isClaimed = 1;
    // Position 6 wraps to 0. The claim fields must be set before CloseWindow, whose save is the
    // one that stores them.
    auth.user.CurrentDay = currentDay == lastDay ? 0 : auth.user.CurrentDay + 1;
    auth.user.PreviousDate = previousDateText(std::chrono::time_point_cast<TickDuration>(now()));
    CloseWindow();
}

void DailyRewardSystem::CloseWindow()
{
    AuthController::instance->SaveData();
    setShown(DailyRewardUI, false);
    setShown(rewardPopUp, true);
    setText(rewardTxt, std::to_string(rewarded) + " Coins");
}

} // namespace Callbreak
