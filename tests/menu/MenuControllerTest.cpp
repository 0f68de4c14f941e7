// The menu scene as a player meets it: the header, the profile and its
// editor, the sound button, the back key, solo play, the friends tabs, the
// leaderboard, the free-coins offer, the shop and signing out.
#include "MenuFixture.h"

#include "account/PreferenceKeys.h"
#include "online/Settings.h"

namespace Callbreak::testing {
namespace {

// The menu is driven by its buttons and the back key, and the results are read from labels,
// visible panels, preferences, the log and the backend. The fixture enters the menu and closes the
// daily reward, so its tests start from the bare menu; the provider account test signs in by its
// own route instead. Nodes are named by path, both for pressing and for reading. What the screen
// shows is mostly checked directly or after a few frames, while stored profiles and counted events
// arrive later and are polled for with waitFor. Win rates and back key cases come from tables,
// with a fresh menu for each row.
class MenuControllerTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        enterMenu();
        // An open daily reward holds the back key, as a test below shows, and would spoil the back
        // key cases.
        closeDailyReward();
    }
    // Presses the device's back key in the next frame.
    void back()
    {
        // The key is only queued here; the frame that follows handles it.
        engine().pushInput({engine::InputEvent::Type::Back});
        frames(1);
    }
    bool waitForStored(const std::function<bool(const nlohmann::json&)>& holds)
    {
        // The profile is fetched anew on each try. One that is not stored yet counts as "not yet",
        // so `holds` is never given an empty value.
        return waitFor([&] {
            auto stored = backend.storedProfile(user().userId);
            return stored && holds(*stored);
        });
    }
};

TEST_F(MenuControllerTest, TheHeaderGreetsThePlayerWithoutASpaceAfterTheComma)
{
    EXPECT_EQ(text("Header/Greeting"), "Hi ," + user().name);
    EXPECT_EQ(text("Header/ChipsBox/Chips"), "10000");
    EXPECT_EQ(text("Header/Level"), "1");
    // The fallback of -1 tells a missing key from the stored 0 of a guest.
    EXPECT_EQ(engine().preferences().getInt(LoginTypeKey, -1), 0);
    // Changed in memory alone: the header picks up the new balance within a frame, without a save.
    user().chips = 123;
    frames(1);
    EXPECT_EQ(text("Header/ChipsBox/Chips"), "123");
    EXPECT_EQ(ads.banner, "menu");
}

struct WinRateCase {
    const char* name;
    int wins;
    int games;
    const char* shown;
    // GoogleTest finds this by its name and prints the case's name in messages instead of its raw
    // bytes.
    friend void PrintTo(const WinRateCase& c, std::ostream* out) { *out << c.name; }
};

class WinRate : public MenuControllerTest, public ::testing::WithParamInterface<WinRateCase> {};

TEST_P(WinRate, IsShownInWholePercent)
{
    // Set before the press, so the panel opens with these figures.
    user().totalWins = GetParam().wins;
    user().gamesPlayed = GetParam().games;
    press("MenuPanel/Profile");
    EXPECT_EQ(text("ProfilePanel/Content/WinRateRow/WinRate"), GetParam().shown);
    EXPECT_EQ(text("ProfilePanel/Content/GamesRow/Games"), std::to_string(GetParam().games));
}

// The percentage is rounded to the nearest whole number: 1 of 3 is 33.3 and shows 33%, 2 of 3 is
// 66.7 and shows 67%. No games must give 0% and not a division by zero.
INSTANTIATE_TEST_SUITE_P(Rates, WinRate,
                         ::testing::Values(WinRateCase{"NoGames", 0, 0, "0%"}, WinRateCase{"OneInThree", 1, 3, "33%"},
                                           WinRateCase{"TwoInThree", 2, 3, "67%"},
                                           WinRateCase{"ThreeInThree", 3, 3, "100%"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(MenuControllerTest, TheProfileRecomputesTheLevelAndOpensWithItsTweens)
{
    // Only the experience is changed; the level of 6 must come from opening the profile, as a new
    // player's header shows 1.
    user().xp = 5000;
    press("MenuPanel/Profile");
    EXPECT_TRUE(shown("ProfilePanel"));
    EXPECT_EQ(text("ProfilePanel/Content/LevelRow/Level"), "6");
    EXPECT_TRUE(log.contains("Win Rate 0"));
    EXPECT_EQ(ads.banner, "");
    // The backdrop fades in, the content slides up into place.
    EXPECT_LT(node("ProfilePanel/Backdrop").image->color.a, 0.5f);
    // The fade was read before this, while still under half. These frames outlast both tweens,
    // which must then stand exactly at their end values.
    frames(40);
    EXPECT_FLOAT_EQ(node("ProfilePanel/Backdrop").image->color.a, 1);
    EXPECT_FLOAT_EQ(node("ProfilePanel/Content").localPosition.y, 0);
}

TEST_F(MenuControllerTest, AnAvatarChosenWithoutSavingStaysInMemoryUntilTheNextSave)
{
    press("MenuPanel/Profile");
    press("ProfilePanel/Content/EditProfile");
    EXPECT_TRUE(shown("EditProfilePanel"));
    EXPECT_FALSE(shown("ProfilePanel"));
    EXPECT_TRUE(shown("EditProfilePanel/Content/Avatars/Avatar0/Selected"));
    press("EditProfilePanel/Content/Avatars/Avatar5");
    EXPECT_TRUE(shown("EditProfilePanel/Content/Avatars/Avatar5/Selected"));
    EXPECT_FALSE(shown("EditProfilePanel/Content/Avatars/Avatar0/Selected"));
    // The choice reaches the user in memory at once, while the stored profile below still holds
    // avatar 0 after going back.
    EXPECT_EQ(user().avatarId, 5);
    press("EditProfilePanel/Content/Back");
    EXPECT_TRUE(shown("ProfilePanel"));
    frames(5);
    EXPECT_EQ((*backend.storedProfile(user().userId))["avatarId"], 0);

    // Saving stores the name and the avatar together.
    press("ProfilePanel/Content/EditProfile");
    auto& field = *node("EditProfilePanel/Content/NameField").inputField;
    EXPECT_EQ(field.text(), user().name);
    field.setText("A name far too long for it");
    // The field shortens the text as it is set, here to 14 characters, so the saved name is
    // already the short one.
    EXPECT_EQ(field.text(), "A name far too");
    press("EditProfilePanel/Content/Save");
    EXPECT_TRUE(shown("ProfilePanel"));
    // Both values are tested in one stored profile, so a save of just the name or just the avatar
    // does not pass.
    ASSERT_TRUE(waitForStored([](const nlohmann::json& stored) {
        return stored["name"] == "A name far too" && stored["avatarId"] == 5;
    }));
}

TEST_F(MenuControllerTest, TheSoundButtonStoresTheChoiceAndClicksOnlyWhenSoundComesBack)
{
    auto* audio = AudioController::Instance;
    frames(60); // the clicks of the way here have ended
    press("Header/Sound");
    // One press has to change the menu's state, the audio controller, the stored preference and
    // the speaker's picture together.
    EXPECT_TRUE(menu().muted());
    EXPECT_TRUE(audio->isMute);
    EXPECT_EQ(engine().preferences().getInt(IsMuteKey), 1);
    EXPECT_EQ(node("Header/Sound/Speaker").image->sprite, menu().mute);
    // A click still sounding from earlier would fail this check, hence the wait at the start.
    EXPECT_FALSE(audio->_sfxSource->isPlaying());
    press("Header/Sound");
    EXPECT_FALSE(audio->isMute);
    EXPECT_EQ(engine().preferences().getInt(IsMuteKey), 0);
    EXPECT_EQ(node("Header/Sound/Speaker").image->sprite, menu().unMute);
    EXPECT_TRUE(audio->_sfxSource->isPlaying());
}

// What the back key does with these panels open.
struct BackKeyCase {
    const char* name;
    // Paths pressed in this order from the bare menu; an empty list tries the key on the menu
    // itself.
    std::vector<const char*> presses;
    bool quits;
    // Null in this field or the next skips that check, for cases where nothing closes or nothing
    // needs to be open.
    const char* closed; // hidden afterwards
    const char* open;   // shown afterwards
    friend void PrintTo(const BackKeyCase& c, std::ostream* out) { *out << c.name; }
};

class BackKey : public MenuControllerTest, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(BackKey, FollowsThePanelsInOrder)
{
    for (const char* name : GetParam().presses)
        press(name);
    back();
    EXPECT_EQ(engine().quitRequested(), GetParam().quits);
    // Quitting and its log line go together: neither may appear without the other.
    EXPECT_EQ(log.contains("quit game"), GetParam().quits);
    if (GetParam().closed != nullptr) {
        EXPECT_FALSE(shown(GetParam().closed)) << GetParam().closed;
    }
    if (GetParam().open != nullptr) {
        EXPECT_TRUE(shown(GetParam().open)) << GetParam().open;
    }
}

// Some rows say that the key changes nothing. Opening the shop had already hidden the menu panel,
// so a hidden menu and a visible shop mean that the shop stayed. The friends panel does not hold
// the key: the game quits as from the bare menu.
INSTANTIATE_TEST_SUITE_P(
    Panels, BackKey,
    ::testing::Values(
        BackKeyCase{"EditorToProfile", {"MenuPanel/Profile", "ProfilePanel/Content/EditProfile"}, false, "EditProfilePanel", "ProfilePanel"},
        BackKeyCase{"ProfileToMenu", {"MenuPanel/Profile"}, false, "ProfilePanel", "MenuPanel"},
        BackKeyCase{"TutorialToMenu", {"MenuPanel/HowToPlay"}, false, "TutorialPanel", "MenuPanel"},
        BackKeyCase{"LeaderboardToMenu", {"MenuPanel/Leaderboard"}, false, "LeaderboardPanel", "MenuPanel"},
        BackKeyCase{"LobbyStaysOverTheMenu", {"MenuPanel/Online"}, false, nullptr, "LobbyPanel"},
        BackKeyCase{"BareMenuQuits", {}, true, nullptr, nullptr},
        BackKeyCase{"FriendsOverTheMenuQuits", {"MenuPanel/Friends"}, true, nullptr, nullptr},
        BackKeyCase{"ShopDoesNothing", {"MenuPanel/Shop"}, false, "MenuPanel", "ShopPanel"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(MenuControllerTest, TheDailyRewardStaysOpenOnTheBackKey)
{
    // Opened by hand, since the fixture has closed it.
    node("DailyRewardPanel").setActive(true);
    back();
    EXPECT_TRUE(shown("DailyRewardPanel"));
    EXPECT_FALSE(engine().quitRequested());
}

TEST_F(MenuControllerTest, SoloShowsALoadedInterstitialFirstAndStartsWhenItCloses)
{
    // The setting is static and may be left over from another test. Starting from false shows that
    // the solo button sets it, and when.
    Settings::isSinglePlayer = false;
    ads.interstitialLoaded = true;
    press("MenuPanel/Solo");
    EXPECT_EQ(ads.interstitialsShown, 1);
    frames(2);
    // Login is the scene the menu runs in, so the game has not moved on while the advertisement is
    // up.
    EXPECT_EQ(engine().activeSceneName(), "Login");
    EXPECT_FALSE(Settings::isSinglePlayer);

    ads.interstitialClosed();
    // The new scene is active after a frame, not necessarily within the callback.
    frames(1);
    EXPECT_EQ(engine().activeSceneName(), "GamePlay");
    EXPECT_TRUE(Settings::isSinglePlayer);
    EXPECT_EQ(ads.banner, "solo");
    ASSERT_TRUE(waitFor([this] { return backend.eventCount("Single_Player") == 1; }));
}

TEST_F(MenuControllerTest, ATableTheChipsDoNotCoverOpensTheCoinPopUpAndNoConnection)
{
    // Lowered from the 10000 a new player has to less than the first table asks. The lobby still
    // opens; the refusal comes when the table is pressed.
    user().chips = 249;
    press("MenuPanel/Online");
    EXPECT_TRUE(shown("LobbyPanel"));
    press("LobbyPanel/Panel/Tables/Content/Table0");
    EXPECT_TRUE(shown("CoinPopUp"));
    EXPECT_FALSE(shown("AlertPanel"));
    press("CoinPopUp/Panel/Close");
    EXPECT_FALSE(shown("CoinPopUp"));
}

TEST_F(MenuControllerTest, TheFriendsTabsSwitchAndCannotBePressedWhileOpen)
{
    press("MenuPanel/Friends");
    EXPECT_TRUE(shown("PlayWithFriendsPanel/Panel/CreateRoomPanel"));
    EXPECT_FALSE(shown("PlayWithFriendsPanel/Panel/JoinRoomPanel"));
    // The tab of the open panel is the disabled one, and the two swap when the other tab is
    // pressed.
    EXPECT_FALSE(node("PlayWithFriendsPanel/Panel/CreateRoomTab").button->interactable);
    EXPECT_TRUE(node("PlayWithFriendsPanel/Panel/JoinRoomTab").button->interactable);
    press("PlayWithFriendsPanel/Panel/JoinRoomTab");
    EXPECT_TRUE(shown("PlayWithFriendsPanel/Panel/JoinRoomPanel"));
    EXPECT_FALSE(shown("PlayWithFriendsPanel/Panel/CreateRoomPanel"));
    EXPECT_TRUE(node("PlayWithFriendsPanel/Panel/CreateRoomTab").button->interactable);
    press("PlayWithFriendsPanel/Panel/Close");
    EXPECT_FALSE(shown("PlayWithFriendsPanel"));
    // The events arrive in their own time, so all three counts are awaited together. The names
    // must match exactly, down to the small "closed".
    ASSERT_TRUE(waitFor([this] {
        return backend.eventCount("Play_With_Friends_Opened") == 1 && backend.eventCount("Join_Room_Panel_Opened") == 1 &&
               backend.eventCount("Play_With_Friends_closed") == 1;
    }));
}

TEST_F(MenuControllerTest, ACoinPackBoughtInTheShopIsCreditedAndAnnounced)
{
    // Taken before the purchase, so the check below measures the amount added.
    int chips = user().chips;
    press("MenuPanel/Shop");
    EXPECT_TRUE(shown("ShopPanel"));
    EXPECT_FALSE(shown("MenuPanel"));
    // The shop groups thousands with a comma; the message after the purchase writes the same
    // number without one.
    EXPECT_EQ(text("ShopPanel/Content/Pack1/Coins"), "5,000 coins");
    press("ShopPanel/Content/Pack1/Buy");
    // The pack's button leads to a dialog, and the purchase is confirmed there.
    press("PurchaseDialog/Panel/Buy");
    EXPECT_TRUE(shown("AlertPanel"));
    EXPECT_EQ(text("AlertPanel/Box/Title"), "Coins Added!!!");
    EXPECT_EQ(text("AlertPanel/Box/Message"), "5000 coins have been added to your account.");
    EXPECT_EQ(user().chips, chips + 5000);
    press("AlertPanel/Box/Close");
    press("ShopPanel/Content/Back");
    EXPECT_TRUE(shown("MenuPanel"));
}

TEST_F(MenuControllerTest, ThePolicyButtonOpensThePrivacyPage)
{
    // Set before the press, and the same text has to turn up in the log.
    Settings::privacyPolicy = "https://callbreak.example/privacy";
    press("MenuPanel/Privacy");
    EXPECT_TRUE(log.contains("open page: https://callbreak.example/privacy"));
}

TEST_F(MenuControllerTest, SigningOutShowsTheSignInButtonsAgain)
{
    press("MenuPanel/Profile");
    // A save still on its way when the sign-in controller goes is dropped.
    auth().SaveData();
    press("ProfilePanel/Content/SignOut");
    frames(2);
    EXPECT_EQ(engine().activeSceneIndex(), 0);
    // The key itself must be gone; a stored 0 would still mean a guest login.
    EXPECT_FALSE(engine().preferences().hasKey(LoginTypeKey));
    ASSERT_TRUE(waitFor([this] { return shown("Guest") && shown("Google"); }));
    EXPECT_FALSE(shown("Loading"));
    // A guest keeps the account on the provider's side: nothing to sign out of.
    EXPECT_EQ(accountSignIn.signOuts, 0);
    // The backend's user stays as well, unlike after signing out of a provider account.
    EXPECT_TRUE(backend.client().currentUser().has_value());
    // Gives the answer to the dropped save time to arrive after its controller has gone.
    frames(30);
}

TEST_F(MenuControllerTest, TheSocialSdkReportsTheActivationOnceAndStopsTimeWhileItCovers)
{
    EXPECT_EQ(social->activations(), 1);
    social->cover();
    // A time scale of 0 halts game time while the SDK's view lies on top; uncovering must bring
    // back 1.
    EXPECT_FLOAT_EQ(engine().time().timeScale, 0);
    social->uncover();
    EXPECT_FLOAT_EQ(engine().time().timeScale, 1);
    // Back at the start screen after signing out: no second activation.
    press("MenuPanel/Profile");
    press("ProfilePanel/Content/SignOut");
    // Lets the start screen come up again, where a second activation would be counted.
    frames(3);
    EXPECT_EQ(social->activations(), 1);
}

// A player who signed in with a provider account before.
class MenuProviderAccountTest : public MenuFixture {};

TEST_F(MenuProviderAccountTest, SigningOutLeavesTheProviderAndTheBackend)
{
    // Stored before the start scene loads, so the scene begins the provider sign-in by itself and
    // no button is pressed.
    engine().preferences().setInt(LoginTypeKey, 1);
    ASSERT_TRUE(engine().loadScene(scenes::startScene));
    ASSERT_TRUE(waitFor([this] { return accountSignIn.waiting(); }));
    // The test plays the provider and answers with a token the test backend issued, so the sign-in
    // there can complete.
    accountSignIn.succeed(backend.idTokenFor("asha@example.org", "Asha"), "Asha");
    ASSERT_TRUE(waitFor([this] { return engine().activeSceneName() == scenes::menuScene; }));
    frames(2);
    closeDailyReward();
    press("MenuPanel/Profile");
    // There is nothing left to link for an account that already belongs to a provider.
    EXPECT_FALSE(shown("ProfilePanel/Content/LinkWithGoogle"));
    EXPECT_EQ(text("ProfilePanel/Content/LinkLine"), "");
    press("ProfilePanel/Content/SignOut");
    frames(2);
    // Both sides are left here, whereas a guest signing out leaves this count at 0 and keeps the
    // backend's user.
    EXPECT_EQ(accountSignIn.signOuts, 1);
    EXPECT_FALSE(backend.client().currentUser().has_value());
    ASSERT_TRUE(waitFor([this] { return shown("Guest"); }));
}

} // namespace
} // namespace Callbreak::testing
