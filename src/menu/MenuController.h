// The controller of the menu scene "Login": the header (greeting, chips,
// level, avatar, sound button), the main menu and its panels (profile,
// profile editor, tutorial, shop, leaderboard, lobby, play with friends),
// the alert panel the online flows and the shop talk through, the
// free-coins offer, the back key, linking a guest to a provider account and
// signing out. Every operation reads and writes the profile through the
// sign-in controller. The online controller of the scene reaches it as its
// OnlineMenu, and the menu reaches that controller as its OnlinePlay.
#pragma once

#include "account/AlertPanel.h"
#include "backend/BackendClient.h"
#include "engine/Controller.h"
#include "engine/NodeRef.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"
#include "online/OnlineMenu.h"

#include <functional>
#include <memory>
#include <string>

namespace Callbreak {

class MenuAds;
class OnlinePlay;

class MenuController : public engine::Controller, public OnlineMenu {
public:
    // --- Panels (scene data) -------------------------------------------------
    engine::NodeRef menuPanel;
    engine::NodeRef profilePanel;
    engine::NodeRef editProfilePanel;
    engine::NodeRef tutorialPanel;
    engine::NodeRef shopPanel;
    engine::NodeRef leaderboardPanel;
    engine::NodeRef lobbyPanel;
    engine::NodeRef dailyRewardPanel;
    // Closed whenever the menu or the profile opens.
    engine::NodeRef popUp;
    engine::NodeRef PlayWithFrdsPanel;
    engine::NodeRef CreateRoomPanel;
    engine::NodeRef JoinRoomPanel;

    // --- Header --------------------------------------------------------------
    engine::NodeRef playerNametxt;
    engine::NodeRef chipsTxt;
    engine::NodeRef levelTxt;
    engine::NodeRef avatarImage;
    engine::NodeRef audioImage;
    engine::SpritePtr mute;   // shown while muted
    engine::SpritePtr unMute; // shown while sound is on

    // --- Profile screen ------------------------------------------------------
    engine::NodeRef nameTxt;
    engine::NodeRef chipsProfileTxt;
    engine::NodeRef gamesTxt;
    engine::NodeRef winsTxt;
    engine::NodeRef rateTxt;
    engine::NodeRef earnTxt;
    engine::NodeRef levelProfileTxt;
    engine::NodeRef profileAvatarImage;
    // The account-link line.
    engine::NodeRef errorTxt;
    engine::NodeRef linkButton;

    // --- Profile editor ------------------------------------------------------
    engine::NodeRef inputField;
    // Child i is the choice of avatar i; its first child is the selection mark.
    engine::NodeRef avatars;

    // --- Play-with-friends tabs ----------------------------------------------
    engine::NodeRef CreateRoomToggle;
    engine::NodeRef JoinRoomToggle;

    // --- Alert panel: its second child is the content box animated on opening.
    engine::NodeRef alertPanel;
    engine::NodeRef alertTitle;
    engine::NodeRef alertMessage;
    engine::NodeRef alertClose;

    // --- Leaderboard: the list and how a row is made (a row holds the text
    // children "Rank", "Name" and "Xp").
    engine::NodeRef content;
    std::function<engine::Node&(engine::Node& list)> rowTemplate;

    // --- Free-coins offer ----------------------------------------------------
    engine::NodeRef freeCoinsTxt;
    engine::NodeRef coinValue1;
    engine::NodeRef coinValue2;
    engine::NodeRef AdLoading;
    engine::NodeRef AdShow;
    engine::NodeRef adnotAvailable;
    engine::NodeRef rewardPopUp;
    engine::NodeRef rewardCoinsTxt;
    engine::NodeRef noRewardPopUp;

    // --- Platform and neighbours (scene data) ---------------------------------
    OnlinePlay* loginController = nullptr;
    MenuAds* ads = nullptr;

    // --- Operations bound to the menu's buttons --------------------------------
    void OpenMenu();
    void OpenProfile();
    void EditProfile();
    void ChangeAvatarId(int i);
    void SaveProfile();
    void OpenTutorial();
    void OpenShop();
    void OpenLeaderboard();
    void OpenLobby();
    void CloseLobby();
    void Mute();
    void OpenPolicy();
    void OnSolo();
    void CloseAd();
    void PlayWithFriends();
    void PlayWithFriendsClose();
    void OpenCreateRoomPanel() override;
    void OpenJoinRoomPanel();
    void OnRoomCreateClick();
    void OnRoomJoinClick();
    void LinkWithGoogle();
    void SignOut();

    // --- Alert panel -----------------------------------------------------------
    void ShowAlert(const std::string& alertTitle, const std::string& alertMessage, bool showClose) override;
    void CloseAlert() override;

    // --- What the online flows ask of the menu -----------------------------------
    void PlayClick() override { click(); }
    // Shows an interstitial when one is loaded.
    void ShowInterstitial() override;
    void RequestSoloBanner() override;

    // --- Leaderboard -------------------------------------------------------------
    // Subscribes to the ten players with the most experience; each answer
    // rebuilds the list.
    void ShowLeaderboard();

    // --- Free-coins offer --------------------------------------------------------
    void IWantReward();
    void ShowReward();
    void CloseReward();
    void RewardCallBack(bool ans);
    // A wait routine for the rewarded advertisement runs.
    bool rewardWaitRunning() const { return static_cast<bool>(rewardWait); }

    // The header refresh when remote values arrive.
    void onDataLoaded();
    // The sound state as the menu knows it.
    bool muted() const { return isMute; }

    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

    // The win rate the profile shows: wins over games, times 100, in single
    // precision; 0 without games.
    static float winRate(int totalWins, int gamesPlayed);

private:
    void refreshHeader();
    void showAvatarMark(int i);
    void updateLinkLine();
    void handleBackKey();
    void click();
    void logEvent(const std::string& name);
    void checkInternet();
    // Solo play through the login controller (the solo banner, the table).
    void startSolo();
    void leaderboardAnswer(const backend::Outcome<nlohmann::json>& answer);
    void endLeaderboardSubscription();
    void switchTab(engine::Node* shown, engine::Node* hidden, engine::Node* shownToggle, engine::Node* hiddenToggle);
    engine::Routine waitForRewardAd();

    bool isMute = false;
    engine::RoutineHandle rewardWait;
    // The live leaderboard query while its panel is open; 0 when none.
    int leaderboardSubscription = 0;
    engine::Subscription dataLoadedListener;
    // Held by nothing else: an interstitial that closes after the menu is
    // gone finds it expired.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

} // namespace Callbreak
