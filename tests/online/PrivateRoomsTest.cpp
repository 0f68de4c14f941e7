// The private rooms of the menu: the waiting alerts, the join code checked
// before connecting, the room-opening wait that cannot hold the player, and
// the waiting room's seat row, log, ready marks, start and owner changes as
// the room's messages arrive.
#include "OnlineFixture.h"

#include <variant>

namespace Callbreak::testing {
namespace {

using net::EventKind;

// Tests that call startServer run against a real game server over the network. The others have no
// client at all and hand the menu messages built by the helpers below, so what a client would
// supply, such as the own login name, is empty in them.
class PrivateRoomsTest : public OnlineFixture {
protected:
    // The menu is in its private room's waiting room (as after the room
    // joined), with the login names "me-login" and display name "Me".
    void inWaitingRoom()
    {
        loadMenu();
        frames(1);
        account.profile.name = "Me";
        account.profile.userId = "me-login";
        Settings::roomType = Settings::privateRoomType;
        Settings::isPrivateRoom = true;
        room().OpenFriendsRoomPanel(4711);
    }
    void message(const std::string& command, const net::ParamObject& params)
    {
        // The handler takes two levels: "cmd" names the message and "params" nests its own
        // parameters. It is called directly, so a test can check the result on its next line
        // without pumping the network.
        net::Event event{};
        event.kind = EventKind::ExtensionResponse;
        event.params.PutUtfString("cmd", command);
        event.params.PutParamObject("params", params);
        login().OnExtensionResponse(event);
    }
    // A message's parameters, key by key.
    using Value = std::variant<bool, int, std::string>;
    // The type held by each value picks the Put call, so a key is stored with the type it was
    // written with. Pass text as std::string: under older library rules a bare literal converts to
    // bool in this variant and would be stored by PutBool.
    static net::ParamObject params(std::initializer_list<std::pair<std::string, Value>> entries)
    {
        net::ParamObject p;
        for (const auto& [key, value] : entries) {
            if (const bool* flag = std::get_if<bool>(&value))
                p.PutBool(key, *flag);
            else if (const int* number = std::get_if<int>(&value))
                p.PutInt(key, *number);
            else
                p.PutUtfString(key, std::get<std::string>(value));
        }
        return p;
    }
    static net::ParamObject joined(const std::string& name, int seat, const std::string& owner, int avatar = 2)
    {
        // The two flags are false here, which is the plain case of a waiting room with nobody
        // ready. A test that needs another case puts the key again on the returned object.
        return params({{"gameAlreadyStarted", false}, {"enteredPlayerUsername", name}, {"enterPlayerAvatarId", avatar},
                       {"playerId", seat}, {"roomOwner", owner}, {"alreadyReadyPlayerExists", false}});
    }
    static net::ParamObject left(const std::string& name, const std::string& loginName, int seat, bool ownerLeft,
                                 const std::string& newOwner = "", bool gameStarted = false)
    {
        // The defaults describe a plain exit, with no new owner and no match begun. An empty
        // changedOwner is not neutral in a test without a client, because it equals the empty own
        // login name.
        return params({{"leftPlayerName", name}, {"leftPlayerLoginName", loginName}, {"leftPlayerIndex", seat},
                       {"roomOwnerLeft", ownerLeft}, {"changedOwner", newOwner}, {"gameStarted", gameStarted}});
    }
    static net::ParamObject ready(const std::string& name, int seat)
    {
        return params({{"readyUserName", name}, {"readyPlayerId", seat}});
    }
    static net::ParamObject startAnswer(bool allReady) { return params({{"allPlayersAreReady", allReady}}); }
    // The start button stands for ownership: it is shown to the player who owns the room, so this
    // is how a test sees an owner change arrive.
    bool startShown() { return widget("StartButton").activeSelf(); }
};

TEST_F(PrivateRoomsTest, CreatingAndJoiningShowTheirWaitingAlertsWithoutAClose)
{
    startServer();
    signInPlayer(0);
    loadMenu();
    frames(1);
    login().OnRoomCreateClick();
    EXPECT_TRUE(login().creatingRoom);
    // The last field of an Alert is whether the player can close it. It is false for both waits
    // here and true for the errors and notices in the tests below.
    EXPECT_EQ(menu.alerts.at(0), (Alert{"Get ready to invite friends", "Hold on tight while you room is getting cooked...", false}));
    EXPECT_EQ(Settings::roomType, 100);
    EXPECT_EQ(account.events.at(0), (std::pair<std::string, nlohmann::json>{"Room_Select", {{"id", 100}}}));

    login().reset(); // the creating attempt ends; a join may start
    // The code has to be a number, or the join would be refused before its waiting alert is shown.
    room().joinRoomCodeText->inputField->setText("77");
    login().OnRoomJoinClick();
    EXPECT_FALSE(login().creatingRoom);
    EXPECT_EQ(menu.alerts.at(1), (Alert{"Joining the room!!", "Hold on tight as we take you to your requested room.....", false}));
}

TEST_F(PrivateRoomsTest, AJoinCodeThatIsNoRoomIdIsRefusedWithoutConnecting)
{
    loadMenu();
    frames(1);
    // The three ways to fail the check are no text, a letter after valid digits, and a number too
    // large for a 32-bit int, whose limit is 2147483647.
    for (const char* code : {"", "12a", "99999999999"}) {
        SCOPED_TRACE(code);
        // Both recorders start empty for each code, so the single error event and the last alert
        // belong to this code and not to the one before.
        menu = RecordingMenu{};
        account.events.clear();
        room().joinRoomCodeText->inputField->setText(code);
        login().OnRoomJoinClick();
        // With no client made, the refusal can only have come from the local check of the code.
        EXPECT_EQ(login().client, nullptr);
        EXPECT_EQ(*menu.last(), (Alert{"Room Join Error", "Failed to join the room, please check the room code and try again", true}));
        EXPECT_EQ(account.count("Private_Room_Join_Error"), 1);
        EXPECT_EQ(room().joinCode(), "");
    }
}

TEST_F(PrivateRoomsTest, ARoomThatDoesNotExistIsAJoinErrorAndADisconnect)
{
    startServer();
    signInPlayer(0);
    loadMenu();
    frames(1);
    // This code is a valid number and passes the local check, so the refusal has to come from the
    // server.
    room().joinRoomCodeText->inputField->setText("987654");
    login().OnRoomJoinClick();
    ASSERT_TRUE(pumpUntil([&] { return account.count("Private_Room_Join_Error") == 1; }));
    EXPECT_EQ(*menu.last(), (Alert{"Room Join Error", "Failed to join the room, please check the room code and try again", true}));
    // The disconnect comes back as a manual loss, which frees the button.
    EXPECT_TRUE(pumpUntil([&] { return widget("LoginButton").button->interactable; }));
    // The client object is still held after the loss; only its connection is gone. This is read
    // after the button is free again, since that shows the loss has been handled.
    EXPECT_FALSE(login().client->IsConnected());
}

TEST_F(PrivateRoomsTest, AWaitingAlertGivesWayToOneWithACloseWhenNoRoomOpens)
{
    struct Case {
        const char* what;
        int maxRooms;         // 0: the server refuses the room at once
        double secondsWaited; // fake time run before looking
        bool replaced;
    };
    // The last two rows stand on either side of the 15 second limit: at 14 s the waiting alert is
    // still up, at 15.5 s it has been replaced. The refused creation is replaced within half a
    // second, without waiting for the limit.
    const Case cases[] = {
        {"creation refused", 0, 0.5, true},
        {"no answer yet", 8, 14, false},
        {"no answer in 15 s", 8, 15.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gameserver::GameServiceOptions options;
        options.config.maxRoomsPerUser = static_cast<std::size_t>(c.maxRooms);
        startServer(options);
        // One fixture serves all three cases, so the recorders are made new before each sign-in.
        // Otherwise an alert of an earlier case could be taken for this one's.
        menu = RecordingMenu{};
        account = RecordingAccount{};
        signInPlayer(0);
        loadMenu();
        frames(1);
        if (c.maxRooms > 0) {
            // A room that exists but never announces a seat: no extension.
            auto owner = otherPlayer();
            owner->client.CreateRoom(gameserver::testing::roomSettings("5ow_100", 4, ""));
            auto made = owner->waitFor(EventKind::RoomJoin);
            room().joinRoomCodeText->inputField->setText(std::to_string(made->room->id));
            login().OnRoomJoinClick();
            // The join itself succeeds and sets this flag, so the fake time below runs while the
            // player is in a room that stays silent.
            ASSERT_TRUE(pumpUntil([&] { return Settings::isPrivateRoom; }));
        } else {
            login().OnRoomCreateClick();
            // Here the wait ends at the login, because no room will ever open; the refusal arrives
            // during the fake time that follows.
            ASSERT_TRUE(pumpUntil([&] { return login().client && login().client->MySelf(); }));
        }
        runWithNetwork(c.secondsWaited);
        const Alert gaveWay{"ALERT!!", "Could not open the room. Try again.", true};
        // Comparing the equality with the flag checks both directions in one line: the alert must
        // be there when replaced is true and must not be there when it is false.
        EXPECT_EQ(*menu.last() == gaveWay, c.replaced);
        if (c.replaced) {
            EXPECT_TRUE(pumpUntil([&] { return !login().client->IsConnected(); }));
        }
        // The stored client is let go before the server it talks to is destroyed.
        ConnectionHolder::SetConnection(engine, nullptr);
        server.reset();
        // The flag is static and outlives the pass. The third case waits for it to become true,
        // and a value left by the second would end that wait before the join had happened.
        Settings::isPrivateRoom = false;
    }
}

TEST_F(PrivateRoomsTest, SeatsFillFromTheJoinedMessagesOnceEachWithTheirAnimation)
{
    inWaitingRoom();
    EXPECT_TRUE(widget("FriendsRoomPanel").activeSelf());
    EXPECT_EQ(textOf("RoomCode"), "4711");
    EXPECT_EQ(account.count("Private_Room_Lobby"), 1);
    // No alert was really shown in this test, so the open state is set by hand to see the first
    // joined message close it.
    menu.alertOpen = true;
    message("privateRoomJoined", joined("Me", 0, "me-login"));
    EXPECT_FALSE(menu.alertOpen) << "the waiting alert stays";
    // The own login name is the client's user's; there is no client here,
    // so the owner test says no: the server's side is in the match test.
    message("privateRoomJoined", joined("Asha", 1, "me-login", 5));
    EXPECT_TRUE(seat(1).activeSelf());
    EXPECT_EQ(seatName(1), "Asha");
    EXPECT_EQ(textOf("JoinedLog"), "Me just joined...\nAsha just joined...\n");
    EXPECT_EQ(login().EnteredPlayerList, (std::vector<std::string>{"Me", "Asha"}));
    // The event is counted per message received, one for each of the two players so far.
    EXPECT_EQ(account.count("Joined_Private_Room"), 2);

    // Again for a seat already shown: no line, no change of name, but the
    // animation plays again.
    message("privateRoomJoined", joined("Someone", 1, "x"));
    EXPECT_EQ(seatName(1), "Asha");
    EXPECT_EQ(textOf("JoinedLog"), "Me just joined...\nAsha just joined...\n");
    // A tenth of a second is part of the way through the animation, so the scaled child is still
    // below full size. Had the repeated message not restarted it, nothing would be seen to grow
    // here.
    run(0.1);
    EXPECT_LT(seat(1).child(1).localScale.x, 1.0f);

    // A seat the row does not have shows nothing.
    message("privateRoomJoined", joined("Far", 9, "x"));
    // The list takes a name from each message, whatever the row shows: Me, Asha, Someone for the
    // seat already taken and Far for seat 9 make four.
    EXPECT_EQ(login().EnteredPlayerList.size(), 4u);
}

TEST_F(PrivateRoomsTest, ReadyMarksAppearOnceAndTheOwnReadyStopsThePulse)
{
    inWaitingRoom();
    message("privateRoomJoined", joined("Me", 0, "x"));
    message("privateRoomJoined", joined("Asha", 1, "x"));
    const net::ParamObject asha = ready("Asha", 1);
    message("privatePlayerReady", asha);
    EXPECT_TRUE(readyMarkShown(1));
    // Another player's ready leaves the own button usable and its pulse running; only the own
    // ready ends both.
    EXPECT_TRUE(widget("ReadyButton").button->interactable);
    EXPECT_TRUE(engine.tweens().playingCount(FriendsRoomView::readyPulseId) > 0);
    message("privatePlayerReady", asha);
    // The second, identical message leaves the mark as it was but is still counted, so both events
    // stand at two.
    EXPECT_EQ(account.count("Private_Player_Ready"), 2);
    EXPECT_EQ(account.count("Private_Player_Clicked_Ready"), 2);

    message("privatePlayerReady", ready("Me", 0));
    EXPECT_TRUE(readyMarkShown(0));
    EXPECT_FALSE(widget("ReadyButton").button->interactable);
    EXPECT_FALSE(engine.tweens().playingCount(FriendsRoomView::readyPulseId) > 0);

    // A late joiner sees the ready mark of a player already ready.
    net::ParamObject late = joined("Bina", 2, "x");
    late.PutBool("alreadyReadyPlayerExists", true);
    // The flag and the id work as a pair: the flag says that a ready player exists and the id says
    // which seat gets the mark. The helper sets only the flag, to false.
    late.PutInt("alreadyReadyPlayerId", 2);
    message("privateRoomJoined", late);
    EXPECT_TRUE(readyMarkShown(2));
}

TEST_F(PrivateRoomsTest, TheStartIsRefusedUntilAllAreReadyThenTheTableLoadsFree)
{
    inWaitingRoom();
    account.profile.chips = 40;
    message("privateRoomReady", startAnswer(false));
    EXPECT_EQ(*menu.last(), (Alert{"ALERT!!!!", "Can't start the game, some players in the room are not ready.", true}));
    EXPECT_FALSE(inTable());
    message("privateRoomReady", startAnswer(true));
    frames(1);
    EXPECT_TRUE(inTable());
    // The 40 chips are saved unchanged, which is what makes the private table free.
    EXPECT_EQ(account.savedChips, std::vector<int>{40});
    EXPECT_TRUE(Settings::isPrivateRoom);
}

TEST_F(PrivateRoomsTest, OthersLeavingEmptyTheirSeatsAndLogOnce)
{
    inWaitingRoom();
    message("privateRoomJoined", joined("Me", 0, "x"));
    message("privateRoomJoined", joined("Asha", 1, "x"));
    message("privatePlayerLeft", left("Asha", "asha-login", 1, false));
    EXPECT_FALSE(seat(1).activeSelf());
    EXPECT_EQ(seatName(1), "");
    EXPECT_EQ(textOf("JoinedLog"), "Me just joined...\nAsha just joined...\nAsha left the room...\n");
    message("privatePlayerLeft", left("Asha", "asha-login", 1, false));
    EXPECT_EQ(textOf("JoinedLog"), "Me just joined...\nAsha just joined...\nAsha left the room...\n");
    // The repeated message finds the seat already empty and adds no log line, yet its event is
    // counted again.
    EXPECT_EQ(account.count("Left_Private_Room"), 2);
    // A player who is not the owner leaves without any alert to the others.
    EXPECT_TRUE(menu.alerts.empty());
}

TEST_F(PrivateRoomsTest, TheOwnerLeavingTellsTheOthersAndNamesTheNewOwner)
{
    inWaitingRoom();
    message("privateRoomJoined", joined("Me", 0, "x"));
    message("privateRoomJoined", joined("Boss", 1, "boss-login"));
    // No client here: the own login name is empty, so the new owner named
    // "" is this player.
    message("privatePlayerLeft", left("Boss", "boss-login", 1, true, ""));
    EXPECT_EQ(*menu.last(), (Alert{"ROOM OWNER EXITED", "The owner of the room has left, changing the room owner.", true}));
    EXPECT_TRUE(startShown());
    EXPECT_FALSE(seat(1).activeSelf());
}

TEST_F(PrivateRoomsTest, TheOwnExitClosesTheWaitingRoomUnlessTheMatchHadStarted)
{
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "started" : "waiting");
        menu = RecordingMenu{};
        // The menu is loaded again in each pass, because the first exit closed the panel and
        // cleared the private flag.
        inWaitingRoom();
        message("privateRoomJoined", joined("Me", 0, "x"));
        message("privatePlayerLeft", left("Me", "me-login", 0, false, "", started));
        // The exact size also shows that closing the waiting room adds no alert of its own: one
        // alert while waiting, none once the match had started.
        EXPECT_EQ(menu.alerts.size(), started ? 0u : 1u);
        if (!started) {
            EXPECT_EQ(*menu.last(), (Alert{"ALERT!!!!", "You exited the room.", true}));
        }
        EXPECT_FALSE(widget("FriendsRoomPanel").activeSelf());
        EXPECT_FALSE(Settings::isPrivateRoom);
        EXPECT_EQ(textOf("JoinedLog"), "");
        EXPECT_FALSE(seat(0).activeSelf());
    }
}

TEST_F(PrivateRoomsTest, ARoomAlreadyPlayingIsLeftWithItsAlert)
{
    inWaitingRoom();
    net::ParamObject playing = joined("Me", 0, "x");
    playing.PutBool("gameAlreadyStarted", true);
    message("privateRoomJoined", playing);
    EXPECT_EQ(*menu.last(), (Alert{"Cannot Join Room!!", "The room you requested to join is already in a game.", true}));
    EXPECT_FALSE(Settings::isPrivateRoom);
    // The refusal comes before the seating, so the own seat is never left showing.
    EXPECT_FALSE(seat(0).activeSelf());
}

TEST_F(PrivateRoomsTest, ClosingTheWaitingRoomResetsItAndLeavesTheRoom)
{
    inWaitingRoom();
    message("privateRoomJoined", joined("Me", 0, "x"));
    // A code left from an earlier join must not survive the closing, so the field is filled first
    // to give the reset something to clear.
    room().joinRoomCodeText->inputField->setText("55");
    room().CloseFriendsRoomPanel();
    EXPECT_EQ(account.count("Friends_Room_Panel_Closed"), 1);
    EXPECT_FALSE(widget("FriendsRoomPanel").activeSelf());
    EXPECT_EQ(room().joinCode(), "");
    EXPECT_GE(menu.createTabs, 1);
    EXPECT_FALSE(seat(0).activeSelf());
    EXPECT_FALSE(Settings::isPrivateRoom);
}

} // namespace
} // namespace Callbreak::testing
