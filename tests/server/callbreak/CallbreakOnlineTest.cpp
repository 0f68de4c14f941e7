// Whole matches through real sockets: net::Client users in a Callbreak room
// on a loopback server, filled by computer players, each table answering
// its turns with a legal card; refused moves; a player who leaves mid-round
// and comes back with "rejoin"; a private room of two friends; what the
// room list shows a quick-matching client.
#include "CallbreakRoomFixture.h"

#include "LoopbackServer.h"
#include "rules/CardRules.h"

#include <set>

namespace callbreaktest {
namespace {

using gameserver::testing::LoopbackServer;
using gameserver::testing::TestClient;
using net::EventKind;

// One player's table, as far as a test needs one: keeps its hand from
// "mycards" and the moves, bids at once, and plays a legal card on its turn.
struct Table {
    std::string name;
    std::unique_ptr<TestClient> connection = std::make_unique<TestClient>();
    std::int32_t playerId = 0;
    std::vector<int> hand;
    std::vector<std::vector<int>> dealt;
    // Empty until the first card of a trick has been seen, which means that this table may lead
    // any card the rules allow.
    std::optional<int> ledSuit;
    int cardsInTrick = 0;
    std::vector<std::string> commands;
    std::vector<std::string> refusals;
    int scores = 0;
    // Index of the first event not handled yet. The events stay in the connection's list because
    // tests search it later, so each pump has to continue from here.
    std::size_t seen = 0;
    // False while the table does not know the trick under way: after
    // leaving, and after a rejoin until the trick ends.
    bool playing = true;
    // Works once: the next turn first sends a card that cannot be held and then a legal one.
    bool tryIllegalFirst = false;

    void send(const std::string& command, ParamObject params = {}) { connection->client.SendExtensionRequest(command, params); }

    // Handles what arrived since the last call.
    void pump()
    {
        connection->client.ProcessEvents();
        auto& events = connection->events;
        for (; seen < events.size(); ++seen) {
            // Other kinds, such as joining a room, are skipped but still counted as seen. The
            // tests read those through waitFor.
            if (events[seen].kind != EventKind::ExtensionResponse)
                continue;
            // A room's message arrives wrapped: its name is in "cmd" and its own values are in the
            // nested "params".
            const std::string command = events[seen].params.GetUtfString("cmd").value_or("");
            const ParamObject params = events[seen].params.GetParamObject("params").value_or(ParamObject{});
            commands.push_back(command);
            handle(command, params);
        }
    }

    void handle(const std::string& command, const ParamObject& params)
    {
        if (command == "mycards") {
            // A new deal replaces the hand and lets the table play again, whatever it missed
            // before. The bid goes out at once and may be ahead of its turn; the room keeps it
            // until then.
            hand = params.GetIntArray("cards").value_or(std::vector<int>{});
            dealt.push_back(hand);
            playing = true;
            ParamObject bid;
            bid.PutInt("bet", 3);
            bid.PutInt("id", playerId);
            send("bet", bid);
        } else if (command == "rejoin") {
            // The answer gives the cards still held, but this table does not work out the led suit
            // from it. It therefore sits out until "handWinner" clears the trick, and the seat's
            // deadline plays for it if a turn comes first.
            hand = params.GetIntArray("cards").value_or(std::vector<int>{});
            playing = false;
        } else if (command == "move" || command == "autoMove") {
            const int card = params.GetInt("card").value_or(-1);
            // Only the first card of a trick sets the suit. A table that comes back after two
            // cards would take the third for the lead, which is why it must not play before the
            // next trick.
            if (cardsInTrick++ == 0)
                ledSuit = Callbreak::suitOf(card);
            // A card leaves the hand when the room announces it and not when it is sent. A refused
            // card therefore stays, and one played at the deadline goes as well.
            if (params.GetInt("t") == playerId)
                std::erase(hand, card);
        } else if (command == "handWinner") {
            ledSuit.reset();
            cardsInTrick = 0;
            // After the last trick the hand is empty, and the table waits for the next "mycards"
            // before it answers a turn.
            playing = !hand.empty();
        } else if (command == "setTurn" && params.GetInt("turnId") == playerId && playing) {
            if (tryIllegalFirst) {
                tryIllegalFirst = false;
                ParamObject wrong;
                // Cards are numbered 0 to 51, so 52 is in nobody's hand.
                wrong.PutInt("index", 52);
                send("move", wrong);
            }
            const std::vector<int> legal = Callbreak::legalCards(hand, ledSuit);
            // Kept among the refusals so that a test can see it, and so that front() is not called
            // on an empty list.
            if (legal.empty()) {
                refusals.push_back("a turn with no card to play");
                return;
            }
            ParamObject card;
            card.PutInt("index", legal.front());
            card.PutInt("id", playerId);
            send("move", card);
        } else if (command == "moveRefused") {
            refusals.push_back(params.GetUtfString("reason").value_or("?"));
        } else if (command == "updateScore") {
            ++scores;
        }
    }
};

class OnlineMatch : public ::testing::Test {
protected:
    // The lambda reads settings through this, so settings has to be declared before server:
    // members are built in that order. They are destroyed in reverse, so the tables' connections
    // go before the server.
    OnlineMatch()
        : server(LoopbackServer::testConfig(), [this](gameserver::GameServer& game) { callbreakroom::registerCallbreak(game, settings, nullptr); })
    {
    }

    static callbreakroom::CallbreakSettings fastSettings()
    {
        callbreakroom::CallbreakSettings fast;
        // The waits that only pace a match are cut to almost nothing. The bid and turn deadlines
        // keep their defaults, so a table that answers promptly is not overtaken by them.
        fast.fillWait = 100ms;
        fast.computerThink = 0ms;
        fast.trickPause = 0ms;
        fast.roundPause = 0ms;
        return fast;
    }

    // Logs a new player in and blocks until it is in a room: a new one when joinRoom is 0,
    // otherwise the given one. The token must be known to the verifier before the login. The
    // returned reference stays valid when more players are added, because the list holds pointers
    // to the tables.
    Table& seat(const std::string& name, std::int32_t joinRoom = 0, const std::string& roomName = "")
    {
        tables.push_back(std::make_unique<Table>());
        Table& table = *tables.back();
        table.name = name;
        server.verifier().allow(name, "token-" + name);
        EXPECT_TRUE(table.connection->logIn(server.port(), name, "token-" + name));
        // The part behind the underscore is the table type. The default name has 0, a quick room;
        // the tests of private rooms pass names ending in _100.
        if (joinRoom == 0)
            table.connection->client.CreateRoom(callbreakRoomSettings(roomName.empty() ? "9" + name + "_0" : roomName));
        else
            table.connection->client.JoinRoom(joinRoom);
        auto joined = table.connection->waitFor(EventKind::RoomJoin);
        EXPECT_TRUE(joined);
        // EXPECT_TRUE does not end the function, so the result must be tested again before it is
        // read.
        if (joined) {
            table.playerId = joined->params.GetInt("playerId").value_or(0);
            // Always the room joined last. A test with a second room has to copy the first id
            // before it seats anyone there.
            this->roomId = joined->room->id;
        }
        return table;
    }
    // Every table says "ready" once all are in: the fill wait starts then.
    void allReady()
    {
        for (auto& table : tables) {
            ParamObject hello;
            hello.PutUtfString("name", "Name of " + table->name);
            hello.PutUtfString("url", "");
            hello.PutInt("avatarId", 2);
            table->send("ready", hello);
        }
    }

    // Drives all tables from this one thread until the condition holds. It is checked before the
    // first pump, so a condition already met returns at once. The bound is real time and turns a
    // match that hangs into a failed test.
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto bound = std::chrono::steady_clock::now() + 60s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > bound)
                return false;
            for (auto& table : tables)
                table->pump();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Tests that need other times change this before they seat the first player.
    callbreakroom::CallbreakSettings settings = fastSettings();
    LoopbackServer server;
    std::vector<std::unique_ptr<Table>> tables;
    std::int32_t roomId = 0;
};

TEST_F(OnlineMatch, TwoPlayersAndComputerPlayersPlayFiveRoundsInOrder)
{
    Table& alice = seat("alice");
    alice.tryIllegalFirst = true;
    Table& bob = seat("bob", roomId);
    allReady();
    EXPECT_EQ(alice.playerId, 1);
    EXPECT_EQ(bob.playerId, 2);
    ASSERT_TRUE(pumpUntil([&] { return alice.scores == 5 && bob.scores == 5; })) << alice.scores << " " << bob.scores << " " << alice.commands.size() << " " << bob.commands.size() << " " << (alice.refusals.empty() ? "" : alice.refusals.back()) << (alice.commands.empty() ? "" : alice.commands.back());
    // There is exactly one refusal, so the legal card sent right after it was taken in the same
    // turn: a refused card does not cost the turn.
    EXPECT_EQ(alice.refusals, std::vector<std::string>{"cardNotHeld"});
    for (Table* table : {&alice, &bob}) {
        ASSERT_EQ(table->dealt.size(), 5U);
        EXPECT_TRUE(table->hand.empty()) << table->name << " played every card it was dealt";
        // The number of "match" messages before it can vary, so the start is searched for and the
        // two messages behind it are checked by position.
        const auto first = std::find(table->commands.begin(), table->commands.end(), "matchready");
        ASSERT_NE(first, table->commands.end());
        EXPECT_EQ(*(first + 1), "start");
        EXPECT_EQ(*(first + 2), "mycards");
    }
    for (std::size_t round = 0; round < 5; ++round) {
        // Two hands of 13 with no card in common give 26. A shared card would be stored once and
        // lower the number.
        std::set<int> both(alice.dealt[round].begin(), alice.dealt[round].end());
        both.insert(bob.dealt[round].begin(), bob.dealt[round].end());
        EXPECT_EQ(both.size(), 26U) << "each table gets its own 13 cards only";
    }
}

TEST_F(OnlineMatch, APlayerWhoLeavesMidRoundComesBackToItsSeat)
{
    settings.turnDeadline = 200ms; // the held seat's turns pass sooner
    Table& alice = seat("alice");
    Table& bob = seat("bob", roomId);
    allReady();
    ASSERT_TRUE(pumpUntil([&] { return std::count(bob.commands.begin(), bob.commands.end(), "handWinner") >= 2; }));
    bob.connection->client.Disconnect();
    // The old table stays in the list and is still pumped, so it is told not to answer turns. It
    // is kept because its first deal is compared with the "rejoin" answer later.
    bob.playing = false;
    ASSERT_TRUE(pumpUntil([&] { return std::count(alice.commands.begin(), alice.commands.end(), "handWinner") >= 4; }))
        << "the match goes on, the held seat played at its deadline";

    Table& back = *tables.emplace_back(std::make_unique<Table>());
    back.name = "bob";
    // The turns that reach it before its "rejoin" answer are the held seat's.
    back.playing = false;
    ASSERT_TRUE(back.connection->logIn(server.port(), "bob", "token-bob"));
    // The stranger tries while bob's seat is empty, so the refusal shows that a held seat does not
    // count as a free one.
    TestClient stranger;
    server.verifier().allow("carol", "token-carol");
    ASSERT_TRUE(stranger.logIn(server.port(), "carol", "token-carol"));
    stranger.client.JoinRoom(roomId);
    auto refused = stranger.waitFor(EventKind::RoomJoinError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->params.GetUtfString("errorMessage"), "The match has already started");

    back.connection->client.JoinRoom(roomId);
    auto joined = back.connection->waitFor(EventKind::RoomJoin);
    ASSERT_TRUE(joined);
    back.playerId = joined->params.GetInt("playerId").value_or(0);
    EXPECT_EQ(back.playerId, 2);
    ParamObject rejoin;
    rejoin.PutInt("id", back.playerId);
    back.send("rejoin", rejoin);
    ASSERT_TRUE(pumpUntil([&] { return std::count(back.commands.begin(), back.commands.end(), "rejoin") == 1; }));
    // The wait above has already seen this message, so the search finds it. The whole event is
    // needed because the table's own list keeps only names.
    const auto answer = std::find_if(back.connection->events.begin(), back.connection->events.end(), [](const net::Event& event) {
        return event.kind == EventKind::ExtensionResponse && event.params.GetUtfString("cmd") == "rejoin";
    });
    const ParamObject state = answer->params.GetParamObject("params").value();
    EXPECT_EQ(state.GetInt("round"), 1);
    EXPECT_EQ(state.GetIntArray("cardsRecieved"), bob.dealt.front()) << "the dealt hand, to rebuild the table";
    // At least two tricks were over before bob left, so the hand must be smaller than the one
    // dealt.
    EXPECT_LT(state.GetIntArray("cards")->size(), 13U);
    // Bob came back in round 1, before any score was sent, so the new connection hears all five.
    ASSERT_TRUE(pumpUntil([&] { return alice.scores == 5 && back.scores == 5; })) << "the returned player plays the match out";
    EXPECT_TRUE(back.refusals.empty()) << back.refusals.front();
}

TEST_F(OnlineMatch, TheRoomOfALonePlayerWhoLeftWaitsForItsReturn)
{
    // Short enough to keep the test quick, long enough that the match
    // cannot end while alice logs in again.
    settings.turnDeadline = 200ms;
    // With nobody connected, both bids and turns of the seat pass only at their deadlines, so both
    // are shortened.
    settings.bidDeadline = 200ms;
    Table& alice = seat("alice");
    allReady();
    ASSERT_TRUE(pumpUntil([&] { return std::count(alice.commands.begin(), alice.commands.end(), "handWinner") >= 1; }));
    alice.connection->client.Disconnect();

    Table& back = *tables.emplace_back(std::make_unique<Table>());
    back.name = "alice";
    ASSERT_TRUE(back.connection->logIn(server.port(), "alice", "token-alice"));
    back.connection->client.JoinRoom(roomId);
    auto joined = back.connection->waitFor(EventKind::RoomJoin);
    ASSERT_TRUE(joined) << "the empty room of a running match is still there";
    back.playerId = joined->params.GetInt("playerId").value_or(0);
    EXPECT_EQ(back.playerId, 1);
    ParamObject rejoin;
    rejoin.PutInt("id", back.playerId);
    back.send("rejoin", rejoin);
    // A match sends five scores. Hearing all of them means that alice was back before the end of
    // the first round and that the match went on from where it was.
    ASSERT_TRUE(pumpUntil([&] { return back.scores == 5; }));
    EXPECT_EQ(std::count(back.commands.begin(), back.commands.end(), "rejoin"), 1);
}

TEST_F(OnlineMatch, TwoFriendsInAPrivateRoomAndTheOwnerWhoLeaves)
{
    Table& alice = seat("alice", 0, "5al_100");
    // The room's id is the code a friend joins with, copied before the next seat call sets roomId
    // again.
    const std::int32_t code = roomId;
    Table& bob = seat("bob", code);
    // Reads as "not found": the search result differs from end() only when the room is listed, and
    // that must be false.
    EXPECT_FALSE(bob.connection->client.RoomList().end() !=
                 std::find_if(bob.connection->client.RoomList().begin(), bob.connection->client.RoomList().end(),
                              [&](const net::RoomInfo& listed) { return listed.id == code; }))
        << "a private room is joined by its code, never found in the list";
    for (Table* table : {&alice, &bob}) {
        ParamObject entered;
        entered.PutUtfString("enteredPlayerUserName", "Name of " + table->name);
        entered.PutUtfString("enteredPlayerAvatarUrl", "");
        entered.PutInt("enteredPlayerAvatarId", 3);
        table->send("privateRoomJoinHandler", entered);
    }
    auto received = [&](Table& table, const std::string& command) {
        return std::count(table.commands.begin(), table.commands.end(), command);
    };
    // Each of the two must hear of both entries before the test goes on, or a late one could mix
    // with the messages checked next.
    ASSERT_TRUE(pumpUntil([&] { return received(alice, "privateRoomJoined") >= 2 && received(bob, "privateRoomJoined") >= 2; }));
    ParamObject readiness;
    readiness.PutUtfString("name", "Name of alice");
    readiness.PutUtfString("url", "");
    readiness.PutInt("avatarId", 3);
    alice.send("privatePlayerReady", readiness);
    alice.send("privateRoomReady");
    ASSERT_TRUE(pumpUntil([&] { return received(alice, "privateRoomReady") == 1 && received(bob, "privatePlayerReady") == 1; }));
    // Searches from the newest event backwards, since the same command may have come several
    // times. With no match it answers an empty object, whose missing values fail the comparison.
    auto last = [](Table& table, const std::string& command) {
        for (auto each = table.connection->events.rbegin(); each != table.connection->events.rend(); ++each)
            if (each->kind == EventKind::ExtensionResponse && each->params.GetUtfString("cmd") == command)
                return each->params.GetParamObject("params").value_or(ParamObject{});
        return ParamObject{};
    };
    EXPECT_EQ(last(alice, "privateRoomReady").GetBool("allPlayersAreReady"), false) << "bob is not ready";

    // This leaves before any match has started, so the seat is given up and not held, and the
    // other player becomes the owner. "changedOwner" carries the login name, not the shown one,
    // and the index is alice's player number 1 less one.
    alice.connection->client.LeaveRoom();
    ASSERT_TRUE(pumpUntil([&] { return received(bob, "privatePlayerLeft") == 1; }));
    const ParamObject left = last(bob, "privatePlayerLeft");
    EXPECT_EQ(left.GetBool("roomOwnerLeft"), true);
    EXPECT_EQ(left.GetUtfString("changedOwner"), "bob");
    EXPECT_EQ(left.GetInt("leftPlayerIndex"), 0);

    readiness.PutUtfString("name", "Name of bob");
    bob.send("privatePlayerReady", readiness);
    bob.send("privateRoomReady");
    // Bob's first "privateRoomReady" must be the answer to his own request. If alice's earlier
    // answer had reached him too, this wait would end at once with the old false.
    ASSERT_TRUE(pumpUntil([&] { return received(bob, "privateRoomReady") == 1; }));
    EXPECT_EQ(last(bob, "privateRoomReady").GetBool("allPlayersAreReady"), true) << "the new owner starts";
    // Sent without a name: the "Name of bob" checked below has to come from the private room's
    // earlier messages. The empty seats are then filled as in a quick room.
    bob.send("ready");
    ASSERT_TRUE(pumpUntil([&] { return bob.scores == 5; }));
    EXPECT_EQ(last(bob, "match").GetUtfString("mainPlayerName"), "Name of bob");
    EXPECT_EQ(last(bob, "match").GetInt("playerIndex"), bob.playerId - 1);
}

TEST_F(OnlineMatch, TheRoomListShowsOnlyQuickRoomsStillWaitingForPlayers)
{
    // An hour rules out that computer players fill the room, so only four ready people can start
    // it.
    settings.fillWait = 1h; // the quick room waits until the test says
    Table& waiting = seat("alice");
    const std::int32_t quickRoom = roomId;
    seat("dave", 0, "7da_100");
    TestClient looker;
    server.verifier().allow("erin", "token-erin");
    ASSERT_TRUE(looker.logIn(server.port(), "erin", "token-erin"));
    // Reads the list afresh on each call, because the client changes it as the server's news
    // arrives.
    auto listedIds = [&] {
        std::vector<std::int32_t> ids;
        for (const net::RoomInfo& listed : looker.client.RoomList())
            ids.push_back(listed.id);
        return ids;
    };
    EXPECT_EQ(listedIds(), std::vector<std::int32_t>{quickRoom});

    // Full and started: gone from the list, and a stranger cannot join.
    for (const std::string name : {"bob", "carol", "frank"})
        seat(name, quickRoom);
    // Dave says "ready" too, but in the private room, where the long wait keeps a match from
    // starting.
    allReady();
    ASSERT_TRUE(pumpUntil([&] { return std::count(waiting.commands.begin(), waiting.commands.end(), "matchready") == 1; }));
    // The removal reaches the looker as a separate message, perhaps after "matchready" has reached
    // alice, so it is waited for and not checked at once.
    ASSERT_TRUE(looker.waitUntil([&] { return listedIds().empty(); }));
    // The id is still known to the client although the list no longer shows it, so the refusal has
    // to come from the server.
    looker.client.JoinRoom(quickRoom);
    auto refused = looker.waitFor(EventKind::RoomJoinError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->params.GetUtfString("errorMessage"), "The match has already started");
}

} // namespace
} // namespace callbreaktest
