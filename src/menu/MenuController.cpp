// The menu scene's start, per-frame rules, panels, profile, sound, solo
// entry, friends tabs, linking and sign-out.
#include "menu/MenuController.h"

#include "account/AuthController.h"
#include "base/Log.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/WidgetSetters.h"
#include "menu/AudioController.h"
#include "menu/MenuAds.h"
#include "menu/OnlinePlay.h"
#include "online/Settings.h"

#include <cmath>
#include <sstream>

namespace Callbreak {

namespace {

using engine::setShown;
using engine::setText;

// A reference that leads to no node counts as hidden.
bool shown(const engine::NodeRef& node)
{
    engine::Node* target = node.get();
    return target != nullptr && target->activeSelf();
}

void setSprite(const engine::NodeRef& node, engine::SpritePtr sprite)
{
    if (engine::Node* target = node.get(); target && target->image)
        target->image->sprite = std::move(sprite);
}

void setPressable(engine::Node* node, bool pressable)
{
    if (node != nullptr && node->button)
        node->button->interactable = pressable;
}

// AuthController::instance must not be null here; onUpdate() tests it before its first use because
// signing out removes the controller while the menu still runs.
AuthController& signIn() { return *AuthController::instance; }

// Stands in when the scene was given no advertisements, so the methods here can call `ads` without
// a null test once onStart() has run.
NoMenuAds noAds;

} // namespace

void MenuController::onStart()
{
    if (ads == nullptr)
        ads = &noAds;
    auto& auth = signIn();
    engine().preferences().setInt(AuthController::loginPref, auth.loginType);
    // The listener captures `this`, so onDestroy() has to remove it before the menu is gone.
    dataLoadedListener = auth.onDataLoaded.addListener([this] { onDataLoaded(); });
    // The icon follows the shared player's state rather than the stored preference; with no player
    // it shows sound as on.
    isMute = AudioController::Instance != nullptr && AudioController::Instance->isMute;
    setSprite(audioImage, isMute ? mute : unMute);
    setText(playerNametxt, "Hi , N/A");
    setText(chipsTxt, "");
    setText(levelTxt, "");
    ads->RequestInterstitial();
    ads->DestroyBanner();
    // Comes after DestroyBanner(), because OpenMenu() requests the menu's banner and the reverse
    // order would remove it again. It also fills the header from the current user.
    OpenMenu();
    setShown(AdLoading, false);
}

void MenuController::onDestroy()
{
    dataLoadedListener.remove();
    endLeaderboardSubscription();
}

void MenuController::onDataLoaded()
{
    base::Log::write("data laoded");
    refreshHeader();
}

void MenuController::refreshHeader()
{
    const User& user = signIn().user;
    setText(playerNametxt, "Hi ," + user.name);
    setText(chipsTxt, std::to_string(user.chips));
    setText(levelTxt, std::to_string(user.level));
    setSprite(avatarImage, signIn().avatarFor(user.avatarId));
}

// Labels are rewritten from the user record every frame, so a change made anywhere, such as a new
// avatar, shows without a notification.
void MenuController::onUpdate()
{
    // Signed out in this frame: the start screen loads at its end.
    if (AuthController::instance == nullptr)
        return;
    refreshHeader();
    setText(nameTxt, signIn().user.name);
    updateLinkLine();
    if (engine().input().backPressed)
        handleBackKey();
}

void MenuController::updateLinkLine()
{
    auto& auth = signIn();
    // Without a backend there is no account, so `guest` is false, the link button is hidden and
    // the line is emptied.
    auto account = auth.auth != nullptr ? auth.auth->currentUser() : std::nullopt;
    bool guest = account && account->isAnonymous;
    setShown(linkButton, guest);
    if (!guest) {
        setText(errorTxt, "");
    } else if (auth.isAlreadyLinked) {
        // The provider account is someone else's: the next start signs in
        // with it.
        auth.loginType = 1;
        // Repeats each frame while the flag stays set; OpenProfile() and LinkWithGoogle() clear
        // it, which brings back the plain invitation.
        engine().preferences().setInt(AuthController::loginPref, 1);
        setText(errorTxt, "Account already linked.Try another or sign in.");
    } else {
        setText(errorTxt, "Link in with google to save your progress.");
    }
}

void MenuController::handleBackKey()
{
    // Panels are tested from the innermost outwards: editing steps back to the profile, the
    // profile back to the menu. The menu panel comes last because OpenProfile() and OpenTutorial()
    // leave it shown beneath; tested first, a back press on the profile would quit the game.
    if (shown(editProfilePanel)) {
        OpenProfile();
    } else if (shown(profilePanel) || shown(tutorialPanel) || shown(dailyRewardPanel) || shown(lobbyPanel)) {
        OpenMenu();
    } else if (shown(leaderboardPanel)) {
        OpenMenu();
    } else if (shown(menuPanel)) {
        base::Log::write("quit game");
        engine().quit();
    }
}

void MenuController::click()
{
    if (AudioController::Instance != nullptr)
        AudioController::Instance->PlaySfx(AudioController::clickSound);
}

void MenuController::logEvent(const std::string& name)
{
    // With no backend the event is dropped, so callers need no test of their own.
    if (backend::BackendClient* backend = signIn().auth)
        backend->logEvent(name);
}

void MenuController::checkInternet() { signIn().CheckIntenet(); }

// Serves both as the scene's first view and as the way back from other panels, so it also plays
// the click when the scene starts.
void MenuController::OpenMenu()
{
    checkInternet();
    ads->RequestMenuBanner();
    click();
    refreshHeader();
    setShown(menuPanel, true);
    for (const auto* panel : {&tutorialPanel, &profilePanel, &editProfilePanel, &shopPanel, &popUp, &leaderboardPanel})
        setShown(*panel, false);
    // The leaderboard listens only while it is open.
    endLeaderboardSubscription();
}

float MenuController::winRate(int totalWins, int gamesPlayed)
{
    // A new player has played no games, and the rate is then 0 instead of a division by zero.
    // Converting to float first keeps the fraction: 1 win in 8 games gives 12.5, which
    // OpenProfile() shows as 13%.
    if (gamesPlayed == 0)
        return 0;
    return static_cast<float>(totalWins) / static_cast<float>(gamesPlayed) * 100.0f;
}

void MenuController::OpenProfile()
{
    auto& auth = signIn();
    ads->DestroyBanner();
    // Drops the result of an earlier linking attempt, so updateLinkLine() goes back to the
    // invitation for a guest.
    auth.isAlreadyLinked = false;
    checkInternet();
    logEvent("Profile_Open");
    click();
    User& user = auth.user;
    setText(nameTxt, user.name);
    setText(chipsProfileTxt, std::to_string(user.chips));
    setText(winsTxt, std::to_string(user.totalWins));
    setText(earnTxt, std::to_string(user.chipsEarned));
    setText(gamesTxt, std::to_string(user.gamesPlayed));
    // Runs before the level is read, so whatever it changes in the user is already in the label.
    // `user` is a reference and sees the change.
    auth.CheckLevel();
    setText(levelProfileTxt, std::to_string(user.level));
    setSprite(profileAvatarImage, auth.avatarFor(user.avatarId));
    float rate = winRate(user.totalWins, user.gamesPlayed);
    std::ostringstream logged;
    logged << rate;
    base::Log::write("Win Rate ", logged.str());
    // Whole percent, halves away from zero.
    setText(rateTxt, std::to_string(std::lround(rate)) + "%");
    // The first child fades in over half a second while the second slides from -50 to its place at
    // 0. The child counts are tested, so a panel with fewer children opens without the missing
    // effect.
    if (engine::Node* panel = profilePanel.get()) {
        panel->setActive(true);
        auto& tweens = engine().tweens();
        if (panel->childCount() > 0)
            tweens.fade(panel->child(0), 1, 0.5f).from(0);
        if (panel->childCount() > 1)
            tweens.moveLocalY(panel->child(1), 0, 0.4f).from(-50);
    }
    for (const auto* panel : {&editProfilePanel, &shopPanel, &popUp, &tutorialPanel})
        setShown(*panel, false);
}

void MenuController::showAvatarMark(int i)
{
    engine::Node* choices = avatars.get();
    if (choices == nullptr)
        return;
    // A choice's first child is its mark. Setting all of them, not just the chosen one, clears the
    // previous mark: with i = 2 the third choice is marked and the others are cleared. A number
    // outside the list leaves none marked.
    for (std::size_t k = 0; k < choices->childCount(); ++k) {
        engine::Node& choice = choices->child(k);
        if (choice.childCount() > 0)
            choice.child(0).setActive(static_cast<int>(k) == i);
    }
}

void MenuController::EditProfile()
{
    checkInternet();
    click();
    // The field starts from the current name, so saving without typing keeps it.
    if (engine::Node* field = inputField.get(); field && field->inputField)
        field->inputField->setText(signIn().user.name);
    showAvatarMark(signIn().user.avatarId);
    setShown(profilePanel, false);
    setShown(editProfilePanel, true);
    setShown(shopPanel, false);
    setShown(tutorialPanel, false);
    logEvent("Edit_Profile");
}

void MenuController::ChangeAvatarId(int i)
{
    logEvent("Change_Avatar");
    click();
    showAvatarMark(i);
    // Changes the record in memory, and the header shows it on the next frame; it is SaveProfile()
    // that passes it on to be saved.
    signIn().user.avatarId = i;
}

void MenuController::SaveProfile()
{
    checkInternet();
    // The name goes into the record before SaveData() is called, so it is saved together with an
    // avatar chosen earlier. Without an input field the old name stays.
    if (engine::Node* field = inputField.get(); field && field->inputField)
        signIn().user.name = field->inputField->text();
    signIn().SaveData();
}

void MenuController::OpenTutorial()
{
    click();
    setShown(editProfilePanel, false);
    setShown(profilePanel, false);
    setShown(tutorialPanel, true);
}

void MenuController::OpenShop()
{
    checkInternet();
    click();
    for (const auto* panel : {&profilePanel, &editProfilePanel, &menuPanel})
        setShown(*panel, false);
    setShown(shopPanel, true);
}

void MenuController::OpenLeaderboard()
{
    checkInternet();
    click();
    for (const auto* panel : {&profilePanel, &editProfilePanel, &menuPanel, &shopPanel})
        setShown(*panel, false);
    setShown(leaderboardPanel, true);
    // Starts the listening that OpenMenu() ends on the way back and onDestroy() ends when the
    // scene goes.
    ShowLeaderboard();
}

void MenuController::OpenLobby()
{
    click();
    checkInternet();
    // The menu panel is left shown beneath, so CloseLobby() just has to hide the lobby again.
    setShown(lobbyPanel, true);
    logEvent("Lobby_Open");
}

void MenuController::CloseLobby() { setShown(lobbyPanel, false); }

void MenuController::Mute()
{
    logEvent("Mute");
    isMute = !isMute;
    setSprite(audioImage, isMute ? mute : unMute);
    // Stored as 1 or 0, the form AudioController::onStart() reads on the next run.
    engine().preferences().setInt(IsMuteKey, isMute ? 1 : 0);
    if (AudioController::Instance != nullptr)
        AudioController::Instance->UpdateMuteMusic(isMute);
    // Played after the switch has changed, so turning the sound on is confirmed by a click and
    // turning it off is silent.
    click();
}

void MenuController::OpenPolicy()
{
    click();
    engine().openPage(Settings::privacyPolicy);
    logEvent("Open_Policy");
}

void MenuController::OnSolo()
{
    bool loaded = ads->IsInterstitialLoaded();
    base::Log::write("Interstitial loaded: ", loaded ? "true" : "false");
    // A loaded interstitial comes first and solo play once it closes: the
    // next one may be loaded again by then, and a press that only showed it
    // would never reach the table.
    if (loaded) {
        // The advertisement may close after the menu has been destroyed. The weak pointer does not
        // keep `lifetime` alive, so once that is gone the callback does nothing instead of using a
        // dead `this`.
        ads->ShowInterstitial([this, alive = std::weak_ptr<int>(lifetime)] {
            if (!alive.expired())
                startSolo();
        });
        return;
    }
    startSolo();
}

void MenuController::startSolo()
{
    if (loginController != nullptr)
        loginController->OnSinglePlay();
}

// Shows an interstitial if one is ready and otherwise does nothing; the caller goes on at once in
// both cases, as CloseAd() does with its panel.
void MenuController::ShowInterstitial()
{
    if (ads->IsInterstitialLoaded())
        ads->ShowInterstitial([] {});
}

void MenuController::RequestSoloBanner() { ads->RequestSoloBanner(); }

void MenuController::CloseAd()
{
    ShowInterstitial();
    OpenCreateRoomPanel();
}

void MenuController::PlayWithFriends()
{
    if (engine::Node* panel = PlayWithFrdsPanel.get()) {
        panel->setActive(true);
        // Slides the panel's content from -100 to 70 in 0.3 seconds; the create tab below is
        // opened at the same time, so the panel starts on it whichever tab was used last.
        if (panel->childCount() > 0)
            engine().tweens().moveLocalY(panel->child(0), 70, 0.3f).from(-100);
    }
    OpenCreateRoomPanel();
    logEvent("Play_With_Friends_Opened");
}

void MenuController::PlayWithFriendsClose()
{
    setShown(PlayWithFrdsPanel, false);
    logEvent("Play_With_Friends_closed");
}

void MenuController::switchTab(engine::Node* opened, engine::Node* closed, engine::Node* openedToggle,
                               engine::Node* closedToggle)
{
    // The open tab's toggle is disabled, so it cannot be pressed again to replay the opening; the
    // other one becomes the way back.
    setPressable(openedToggle, false);
    setPressable(closedToggle, true);
    auto& tweens = engine().tweens();
    if (opened != nullptr) {
        opened->setActive(true);
        // The fade below works on a canvas group, so the node is given one first.
        opened->addCanvasGroup();
        // Both tweens name their start value, so the tab opens alike whatever position and alpha
        // its last closing left: from -200 to 0, and from clear to opaque.
        tweens.moveAnchoredY(*opened, 0, 0.5f).from(-200);
        tweens.fadeGroup(*opened, 1, 0.8f).from(0);
    }
    if (closed != nullptr) {
        // Hidden at once rather than after its tweens, so the two tabs are not shown over each
        // other.
        closed->setActive(false);
        closed->addCanvasGroup();
        tweens.moveAnchoredY(*closed, -200, 0.2f);
        tweens.fadeGroup(*closed, 0, 0.3f);
    }
}

void MenuController::OpenCreateRoomPanel()
{
    // The two open methods pass the same four nodes in opposite order, which keeps one tab open
    // and the other closed.
    switchTab(CreateRoomPanel.get(), JoinRoomPanel.get(), CreateRoomToggle.get(), JoinRoomToggle.get());
    logEvent("Room_Create_Panel_Opened");
}

void MenuController::OpenJoinRoomPanel()
{
    switchTab(JoinRoomPanel.get(), CreateRoomPanel.get(), JoinRoomToggle.get(), CreateRoomToggle.get());
    logEvent("Join_Room_Panel_Opened");
}

void MenuController::OnRoomCreateClick()
{
    if (loginController != nullptr)
        loginController->OnRoomCreateClick();
}

void MenuController::OnRoomJoinClick()
{
    if (loginController != nullptr)
        loginController->OnRoomJoinClick();
}

void MenuController::LinkWithGoogle()
{
    click();
    // Cleared before the new attempt, so a message from the last one does not stay on screen while
    // this one runs.
    signIn().isAlreadyLinked = false;
    checkInternet();
    signIn().SignInGoogle();
    logEvent("Link_With_Google");
}

void MenuController::SignOut()
{
    auto& auth = signIn();
    // Both pointers are copied out first, because `auth` refers to a controller that
    // destroyImmediate() removes below and must not be used after that.
    backend::BackendClient* backend = auth.auth;
    services::AccountSignIn* provider = auth.platform.accountSignIn;
    // Forgets the remembered way of signing in, so the next start does not find one stored.
    engine().preferences().deleteKey(AuthController::loginPref);
    engine().destroyImmediate(auth.node());
    engine().loadScene(0);
    // Logged while the account is still signed in, before the backend's signOut() below.
    if (backend != nullptr)
        backend->logEvent("Sign_Out");
    auto account = backend != nullptr ? backend->currentUser() : std::nullopt;
    if (account && !account->isAnonymous) {
        if (provider != nullptr)
            provider->signOut();
        // Left signed in, the backend would hand this account back to the
        // next guest sign-in; a guest keeps the session, so that the same
        // guest account returns.
        backend->signOut();
    }
}

void MenuController::ShowAlert(const std::string& title, const std::string& message, bool showClose)
{
    setText(alertTitle, title);
    setText(alertMessage, message);
    engine::Node* panel = alertPanel.get();
    // Without a panel the texts are still set, but nothing is shown or animated.
    if (panel == nullptr)
        return;
    panel->setActive(true);
    if (engine::Node* close = alertClose.get()) {
        // With `showClose` false the button is both hidden and made unpressable, so the alert
        // stays until CloseAlert() is called from elsewhere.
        close->setActive(showClose);
        setPressable(close, showClose);
    }
    // The second child is the message box: it grows from 0.4 to full size while sliding from -100
    // to 0. The first child is left unanimated.
    if (panel->childCount() > 1) {
        engine::Node& box = panel->child(1);
        auto& tweens = engine().tweens();
        tweens.scale(box, 1, 0.2f).from(0.4f);
        tweens.moveAnchoredY(box, 0, 0.3f).from(-100);
    }
}

void MenuController::CloseAlert() { setShown(alertPanel, false); }

} // namespace Callbreak
