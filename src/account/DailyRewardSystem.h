// The daily reward of the menu scene: a cycle of seven days with rising
// chip amounts, offered once at least 23 hours have passed since the last
// claim. Its state lives in the profile (PreviousDate, isClaimed,
// CurrentDay); the amounts are the remote values "day1" to "day7".
#pragma once

#include "engine/Controller.h"
#include "engine/NodeRef.h"

#include <chrono>
#include <functional>
#include <vector>

namespace Callbreak {

class DailyRewardSystem : public engine::Controller {
public:
    // --- Scene data: the window, and per day (seven, in day order) its
    // highlight picture, coin picture, claimed mark and amount label.
    engine::NodeRef DailyRewardUI;
    std::vector<engine::NodeRef> DayRewardBg;
    std::vector<engine::NodeRef> coinImgs;
    std::vector<engine::NodeRef> claimedImg;
    std::vector<engine::NodeRef> coinTxts;
    engine::NodeRef rewardPopUp;
    engine::NodeRef rewardTxt;

    // --- State ---------------------------------------------------------------
    std::chrono::system_clock::time_point currentDate;
    bool isClaimed = false;
    int currentDay = 0;
    int rewarded = 0;
    // The device's clock; tests give their own.
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };

    // The due check, run once when the menu scene starts.
    void onStart() override { onDataLoaded(); }
    void onDataLoaded();
    // The window's claim button.
    void ClaimReward();
    // Stores the profile, closes the window and shows the reward pop-up.
    void CloseWindow();
    // Opens the window with day position `day` highlighted.
    void ShowReward(int day);
    // True when the reward is due: never claimed, or claimed more than 22
    // whole hours ago.
    bool GetTimeDifference();
};

// The remote key of a cycle position: "day1" for 0 up to "day7" for 6.
std::string dayRewardKey(int position);

} // namespace Callbreak
