/*
 * Tests how a connection to the game server ends, is resumed or survives, and what the others in
 * the room notice of it. Most tests start a server with a chosen idle time and resume window, log
 * in alice and bob, disturb one of them and check both clients' events and the room extension's
 * journal. In the journal "dropped" marks a lost connection whose seat is held, "returned" a
 * player back in it and "left" a player gone for good. Raw sockets send what the client class
 * would not: broken frames, requests without a login, and a flood whose answers go unread. The
 * server must be started before any helper is used, and what it does on its own threads is waited
 * for rather than checked at once.
 */
#include "LoopbackServer.h"

#include "base/Log.h"
#include "net/wire/FrameCodec.h"

#include <gtest/gtest.h>

namespace {

using gameserver::testing::LoopbackServer;
using gameserver::testing::roomSettings;
using gameserver::testing::seatTogether;
using gameserver::testing::TcpRelay;
using gameserver::testing::TestClient;
using net::EventKind;
using namespace std::chrono_literals;

// Tests about other matters pass 60s and 10s, long enough that neither limit comes into play.
gameserver::ServerConfig configWith(std::chrono::milliseconds idleTimeout, std::chrono::milliseconds resumeWindow)
{
    gameserver::ServerConfig config = LoopbackServer::testConfig();
    config.idleTimeout = idleTimeout;
    config.resumeWindow = resumeWindow;
    return config;
}

// Holds the server of one test. The pointer is empty until startServer runs, and the other helpers
// use it without checking, so each test starts its server first, with its own limits.
class ConnectionLife : public ::testing::Test {
protected:
    void startServer(gameserver::ServerConfig config)
    {
        server = std::make_unique<LoopbackServer>(std::move(config));
        server->allowUsers({"alice", "bob"});
    }

    // Tests that cut the line pass a relay's port, so that this client alone goes through the
    // relay; the others leave the port at 0.
    bool logIn(TestClient& client, const std::string& name, std::uint16_t port = 0, net::ClientConfig config = {})
    {
        return server->logIn(client, name, port, config);
    }

    // alice creates a journal room and bob joins it; answers its id.
    static std::int32_t seatBoth(TestClient& alice, TestClient& bob) { return seatTogether(alice, bob, roomSettings("table", 4, "Journal")); }

    // Asks through onServer, as users() does, instead of reading the journal straight from the
    // test's thread. The line has to match what the extension wrote, for example "left bob".
    bool journalHas(const std::string& line)
    {
        return server->onServer([&](gameserver::GameServer&) { return server->journal().contains(line); });
    }

    std::size_t users()
    {
        return server->onServer([](gameserver::GameServer& game) { return game.userCount(); });
    }

    void expectANonReaderCutOffAndOthersServed();

    std::unique_ptr<LoopbackServer> server;
};

TEST_F(ConnectionLife, SilentUserIsRemovedAsIdleWhileKeepAlivesKeepAnotherIn)
{
    // Long enough that neither falls idle while both log in and sit down on
    // a slow machine; alice's keep-alives come far more often.
    startServer(configWith(2s, 10s));
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(logIn(alice, "alice"));
    ASSERT_TRUE(logIn(bob, "bob"));
    ASSERT_NE(seatBoth(alice, bob), 0);

    net::ParamObject keepAlive;
    keepAlive.PutInt("x", 0);
    auto lastKeepAlive = std::chrono::steady_clock::now();
    alice.waitUntil([&] {
        // One message every 50 ms against an idle time of 2 s gives alice about forty chances
        // before she would count as silent.
        if (std::chrono::steady_clock::now() - lastKeepAlive > 50ms) {
            alice.client.SendObjectMessage(keepAlive);
            lastKeepAlive = std::chrono::steady_clock::now();
        }
        // Bob's events are handled so that he can hear of his removal, but he sends nothing, which
        // is what makes him idle.
        bob.client.ProcessEvents();
        return bob.has(EventKind::ConnectionLost);
    });
    auto lost = bob.waitFor(EventKind::ConnectionLost);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->params.GetUtfString("reason"), "idle");
    EXPECT_FALSE(bob.client.IsConnected());
    // Bob's way out of the room is the `lost` itself: a `userLeft` of his
    // own ahead of it would have the client leave before it heard why.
    EXPECT_FALSE(bob.has(EventKind::UserExitRoom));
    // Alice shared the room with bob, so she is told that he left, while her own connection stays
    // up.
    EXPECT_TRUE(alice.waitFor(EventKind::UserExitRoom));
    EXPECT_TRUE(alice.client.IsConnected());
    EXPECT_FALSE(alice.has(EventKind::ConnectionLost));
}

TEST_F(ConnectionLife, ConnectionThatNeverLogsInIsClosedAsIdle)
{
    // The idle time also covers a connection that has not logged in, so no session is needed for
    // the server to drop it.
    startServer(configWith(200ms, 10s));
    TestClient client;
    net::ClientConfig config;
    config.port = server->port();
    client.client.Connect(config);
    auto lost = client.waitFor(EventKind::ConnectionLost);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->params.GetUtfString("reason"), "idle");
    EXPECT_EQ(server->onServer([](gameserver::GameServer& game) { return game.connectionCount(); }), 0u);
}

TEST_F(ConnectionLife, OperatorKickAndBanReachTheClientWithTheirReasons)
{
    startServer(configWith(60s, 10s));
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(logIn(alice, "alice"));
    ASSERT_TRUE(logIn(bob, "bob"));

    EXPECT_TRUE(server->onServer([](gameserver::GameServer& game) { return game.kick("Callbreak", "alice"); }));
    auto kicked = alice.waitFor(EventKind::ConnectionLost);
    ASSERT_TRUE(kicked);
    EXPECT_EQ(kicked->params.GetUtfString("reason"), "kick");
    // The same kick answers false now, because alice is no longer on the server.
    EXPECT_FALSE(server->onServer([](gameserver::GameServer& game) { return game.kick("Callbreak", "alice"); }));

    server->onServer([](gameserver::GameServer& game) {
        game.ban("Callbreak", "bob");
        // ban() has no result to pass on, so the lambda answers a plain 0.
        return 0;
    });
    auto banned = bob.waitFor(EventKind::ConnectionLost);
    ASSERT_TRUE(banned);
    EXPECT_EQ(banned->params.GetUtfString("reason"), "ban");
    TestClient again;
    net::ClientConfig config;
    config.port = server->port();
    again.client.Connect(config);
    // The ban is on the user and not on the connection: connecting works, and the refusal comes
    // only at the login, even with bob's usual token.
    ASSERT_TRUE(again.waitFor(EventKind::Connection));
    again.client.Login("bob", "token-bob");
    auto refused = again.waitFor(EventKind::LoginError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->params.GetUtfString("errorMessage"), "The user is banned");
}

TEST_F(ConnectionLife, DisconnectIsAManualLossAndEndsTheSessionAtOnce)
{
    startServer(configWith(60s, 10s));
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(logIn(alice, "alice"));
    ASSERT_TRUE(logIn(bob, "bob"));
    ASSERT_NE(seatBoth(alice, bob), 0);
    bob.client.Disconnect();
    // Checked before any event is handled: the client counts as disconnected as soon as Disconnect
    // returns.
    EXPECT_FALSE(bob.client.IsConnected());
    auto lost = bob.waitFor(EventKind::ConnectionLost);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->params.GetUtfString("reason"), "manual");
    // Bob's own event is raised on his side and proves nothing about the server. Alice's does, so
    // the journal is read after it.
    EXPECT_TRUE(alice.waitFor(EventKind::UserExitRoom));
    EXPECT_TRUE(journalHas("left bob"));
    // A deliberate goodbye must not be held for the 10 s resume window, so the journal has "left"
    // and no "dropped".
    EXPECT_FALSE(journalHas("dropped bob"));
}

TEST_F(ConnectionLife, DroppedClientResumesItsSessionWithinTheWindow)
{
    startServer(configWith(60s, 10s));
    // Bob alone goes through the relay, so cutting it breaks his connection and leaves alice's
    // whole.
    TcpRelay relay(server->port());
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(logIn(alice, "alice"));
    net::ClientConfig config;
    // A retry every 20 ms brings bob back long before the server's window of 10 s ends.
    config.retryInterval = 20ms;
    ASSERT_TRUE(logIn(bob, "bob", relay.port(), config));
    std::int32_t roomId = seatBoth(alice, bob);
    ASSERT_NE(roomId, 0);

    relay.cut();
    EXPECT_TRUE(bob.waitFor(EventKind::ConnectionRetry));
    EXPECT_TRUE(bob.waitFor(EventKind::ConnectionResume));
    EXPECT_TRUE(bob.client.IsConnected());
    ASSERT_TRUE(bob.client.LastJoinedRoom());
    EXPECT_EQ(bob.client.LastJoinedRoom()->id, roomId);
    // Bob joined second, and the resumed session still has him in seat 2.
    EXPECT_EQ(bob.client.MyPlayerId(roomId), 2);
    EXPECT_TRUE(journalHas("dropped bob"));
    EXPECT_TRUE(journalHas("bob is away")) << "the extension reads the dropped state";
    EXPECT_TRUE(journalHas("returned bob"));
    EXPECT_TRUE(journalHas("bob is connected"));

    // The room carries on, both ways, on the new connection.
    bob.client.SendExtensionRequest("ping", {});
    EXPECT_TRUE(alice.waitUntil([&] { return journalHas("request bob ping seat 2"); }));
    // The drop and the return stay between bob, the server and the extension; alice is never told
    // that he left.
    EXPECT_FALSE(alice.has(EventKind::UserExitRoom));
    EXPECT_FALSE(bob.has(EventKind::ConnectionLost));
}

TEST_F(ConnectionLife, RequestsMadeWhileReconnectingGoOutAfterTheResume)
{
    startServer(configWith(60s, 10s));
    TcpRelay relay(server->port());
    TestClient bob;
    net::ClientConfig config;
    config.retryInterval = 20ms;
    ASSERT_TRUE(logIn(bob, "bob", relay.port(), config));
    bob.client.CreateRoom(roomSettings("table"));
    ASSERT_TRUE(bob.waitFor(EventKind::RoomJoin));

    relay.cut();
    // The client must have noticed the loss before the request is made, or the request would go
    // out on the old connection.
    ASSERT_TRUE(bob.waitFor(EventKind::ConnectionRetry));
    bob.client.SendExtensionRequest("meanwhile", {});
    auto answered = bob.waitFor(EventKind::ExtensionResponse);
    ASSERT_TRUE(answered);
    // The answer carries the command name back, which shows that it belongs to the request made
    // during the gap.
    EXPECT_EQ(answered->params.GetUtfString("cmd"), "meanwhile");
    EXPECT_TRUE(bob.has(EventKind::ConnectionResume));
}

TEST_F(ConnectionLife, DroppedClientPastTheWindowIsGoneAndTheExtensionTold)
{
    startServer(configWith(60s, 300ms));
    TcpRelay relay(server->port());
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(logIn(alice, "alice"));
    net::ClientConfig config;
    config.retryInterval = 20ms;
    // The client gives up after 200 ms and the server after 300 ms, so both sides of the loss can
    // be seen within one short test.
    config.retryWindow = 200ms;
    ASSERT_TRUE(logIn(bob, "bob", relay.port(), config));
    ASSERT_NE(seatBoth(alice, bob), 0);

    // Comes before the cut, so that no retry can slip through while the relay still listens.
    relay.stopListening();
    relay.cut();
    EXPECT_TRUE(bob.waitFor(EventKind::ConnectionRetry));
    auto lost = bob.waitFor(EventKind::ConnectionLost);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->params.GetUtfString("reason"), "unknown");
    EXPECT_FALSE(bob.client.IsConnected());

    // Alice hears of the departure when the server's own window has run out, which may be later
    // than bob's loss.
    auto left = alice.waitFor(EventKind::UserExitRoom);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->user->name, "bob");
    EXPECT_TRUE(journalHas("dropped bob"));
    EXPECT_TRUE(journalHas("left bob"));
    EXPECT_EQ(users(), 1u);
}

TEST_F(ConnectionLife, KilledClientLogsInAgainIntoItsSeat)
{
    startServer(configWith(60s, 10s));
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(logIn(alice, "alice"));
    ASSERT_TRUE(logIn(bob, "bob"));
    std::int32_t roomId = seatBoth(alice, bob);
    // Bob's first entrance must be among alice's events before they are counted; otherwise it
    // would look like a second one below.
    ASSERT_TRUE(alice.waitFor(EventKind::UserEnterRoom));
    const std::size_t seenByAlice = alice.events.size();

    bob.client.KillConnection();
    auto lost = bob.waitFor(EventKind::ConnectionLost);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->params.GetUtfString("reason"), "unknown");
    // A killed connection is final for this client object: it makes no attempt to resume, unlike
    // one whose line was cut.
    EXPECT_FALSE(bob.has(EventKind::ConnectionRetry));
    // Waits until the server has noticed the loss, so that the new login meets a dropped session
    // and not a live one.
    ASSERT_TRUE(alice.waitUntil([&] { return journalHas("dropped bob"); }));

    // The rejoin path: a new connection, login, join the same room by id.
    TestClient rejoined;
    ASSERT_TRUE(logIn(rejoined, "bob"));
    rejoined.client.JoinRoom(roomId);
    auto joined = rejoined.waitFor(EventKind::RoomJoin);
    ASSERT_TRUE(joined);
    // The seat was held under bob's name, so joining by room id gives him seat 2 again.
    EXPECT_EQ(joined->params.GetInt("playerId"), 2);
    EXPECT_TRUE(journalHas("returned bob"));
    // Gives a wrong enter or leave message time to arrive before the absence of both is checked.
    alice.pumpBriefly();
    for (std::size_t i = seenByAlice; i < alice.events.size(); ++i) {
        EXPECT_NE(alice.events[i].kind, EventKind::UserExitRoom);
        EXPECT_NE(alice.events[i].kind, EventKind::UserEnterRoom);
    }
}

// A raw socket for frames no client of ours would send.
class RawPeer {
public:
    // The socket is built on `io`, so `io` has to stay declared before it.
    explicit RawPeer(std::uint16_t port) : socket(io) { socket.connect({asio::ip::make_address("127.0.0.1"), port}); }
    // Throws std::system_error when the connection is gone; the test that keeps sending refused
    // requests takes this as its sign.
    void write(const std::string& bytes) { asio::write(socket, asio::buffer(bytes)); }
    // True when the server closed the connection (read ends) in time.
    bool closedByServer()
    {
        std::error_code error;
        char sink[256];
        socket.non_blocking(false);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            socket.read_some(asio::buffer(sink), error);
            // Both endings count as a close: end of file for an orderly one, and a reset, which
            // TCP may send when the server closes with bytes of ours still unread.
            if (error)
                return error == asio::error::eof || error == asio::error::connection_reset;
        }
        return false;
    }

private:
    asio::io_context io;
    asio::ip::tcp::socket socket;
};

// Writes the length as four bytes, highest first, as the frames carry it. For 1025, which is
// 0x401, the bytes are 0, 0, 4 and 1.
std::string header(std::uint32_t length)
{
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8), static_cast<char>(length)};
}

TEST_F(ConnectionLife, BadFramesCloseOnlyTheirConnection)
{
    gameserver::ServerConfig config = configWith(60s, 10s);
    // The limits are set low so that short inputs can pass them by a little: 1025 bytes against
    // 1024, and 20 levels against 8.
    config.frameLimits = {1024, 8};
    startServer(config);
    TestClient alice;
    ASSERT_TRUE(logIn(alice, "alice"));
    alice.client.CreateRoom(roomSettings("table"));
    ASSERT_TRUE(alice.waitFor(EventKind::RoomJoin));

    std::string deep = std::string("\x81\xa1o", 3);
    std::string nested;
    // Twenty levels of three bytes and one closing byte make 61 bytes, far below the size limit,
    // so only the depth can be the reason for the refusal.
    for (int level = 0; level < 20; ++level)
        nested += deep;
    nested += std::string("\x80", 1);
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    // The "huge length" case sends the four header bytes and no body, so the server has to refuse
    // on the announced length without waiting for the rest.
    const Case cases[] = {
        {"oversized", header(1025) + std::string(1025, '\0'), "the frame is larger than the limit"},
        {"huge length", header(0xffffffff), "the frame is larger than the limit"},
        {"not MessagePack", header(3) + "\xc1\xc1\xc1", "the body is not MessagePack"},
        {"not a map", header(1) + "\x01", "the body is not a map"},
        {"deeply nested", header(static_cast<std::uint32_t>(nested.size())) + nested, "objects nest deeper than the limit"},
    };
    for (const Case& bad : cases) {
        // A fresh capture for each case, so that the line found below was logged for this frame
        // and not for an earlier one.
        base::LogCapture log;
        RawPeer peer(server->port());
        peer.write(bad.bytes);
        EXPECT_TRUE(peer.closedByServer()) << bad.name;
        // Polls, since the line is logged on the server's side and may come after the peer has
        // seen its connection close.
        EXPECT_TRUE(alice.waitUntil([&] {
            const auto lines = log.lines();
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(bad.logged) != std::string::npos; });
        })) << bad.name;

        // Everyone else is still served.
        alice.client.SendExtensionRequest(bad.name, {});
        // Each case uses its own name as the command, so an answer to an earlier case cannot pass
        // for this one.
        EXPECT_TRUE(alice.waitFor(EventKind::ExtensionResponse, [&](const net::Event& event) { return event.params.GetUtfString("cmd") == bad.name; }));
    }
    EXPECT_EQ(users(), 1u);
}

TEST_F(ConnectionLife, TextThatIsNotUtf8IsNeitherStoredNorRelayed)
{
    startServer(configWith(60s, 10s));
    TestClient alice, bob;
    ASSERT_TRUE(logIn(alice, "alice"));
    net::ClientConfig quickRetry;
    // Each refused message costs bob his connection, and a short retry keeps the four returns
    // quick.
    quickRetry.retryInterval = 20ms;
    ASSERT_TRUE(logIn(bob, "bob", 0, quickRetry));
    ASSERT_NE(seatBoth(alice, bob), 0);
    ASSERT_TRUE(alice.waitFor(EventKind::UserEnterRoom));
    // Taken after bob's entrance, so that alice's later events should hold nothing but what bob
    // sends from here on.
    const std::size_t seenBefore = alice.events.size();
    const std::string bad = "\xa3\xff\xfe\xfd";
    net::ParamObject badValue, badKey;
    // The same text is tried as a value and as a key, since a check of the values alone would let
    // the key through.
    badValue.PutUtfString("note", bad);
    badKey.PutInt(bad, 1);
    struct Case {
        const char* name;
        std::function<void()> send;
    };
    const Case cases[] = {
        {"a room name", [&] { bob.client.CreateRoom(roomSettings(bad)); }},
        {"an object message's value", [&] { bob.client.SendObjectMessage(badValue); }},
        {"an object message's key", [&] { bob.client.SendObjectMessage(badKey); }},
        {"an extension request's value", [&] { bob.client.SendExtensionRequest("echoRoom", badValue); }},
    };
    for (const Case& c : cases) {
        base::LogCapture log;
        c.send();
        EXPECT_TRUE(alice.waitUntil([&] {
            const auto lines = log.lines();
            return std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.find("is not UTF-8") != std::string::npos; });
        })) << c.name;
        // bob's client comes back on a new connection and resumes.
        ASSERT_TRUE(bob.waitFor(EventKind::ConnectionResume)) << c.name;
    }
    // bob's next message reaches alice first: nothing of the refused ones
    // was relayed before it.
    net::ParamObject after;
    after.PutInt("after", 1);
    bob.client.SendObjectMessage(after);
    ASSERT_TRUE(alice.waitFor(EventKind::ObjectMessage));
    std::vector<EventKind> kinds;
    for (std::size_t i = seenBefore; i < alice.events.size(); ++i)
        kinds.push_back(alice.events[i].kind);
    // The single entry also rules out enter and leave events: bob's four reconnections went
    // unnoticed by alice.
    EXPECT_EQ(kinds, std::vector<EventKind>{EventKind::ObjectMessage});
    EXPECT_TRUE(alice.events.back().params.GetParamObject("message")->ContainsKey("after"));
    EXPECT_FALSE(journalHas("request bob echoRoom"));
    // One room is the table itself, so the room with the bad name was never created.
    EXPECT_EQ(server->onServer([](gameserver::GameServer& game) { return game.roomCount(); }), 1u);
}

// alice is in a room; bob logs in by hand, then asks for echoes and never
// reads them. The server must cut bob off and go on serving alice.
void ConnectionLife::expectANonReaderCutOffAndOthersServed()
{
    TestClient alice;
    ASSERT_TRUE(logIn(alice, "alice"));
    alice.client.CreateRoom(roomSettings("table"));
    ASSERT_TRUE(alice.waitFor(EventKind::RoomJoin));

    asio::io_context io;
    // A raw socket, because a client of ours would read the answers and so never fall behind.
    asio::ip::tcp::socket bob(io);
    bob.connect({asio::ip::make_address("127.0.0.1"), server->port()});
    net::ParamObject login = net::protocol::message("login");
    login.PutUtfString("zone", "Callbreak");
    login.PutUtfString("user", "bob");
    login.PutUtfString("password", "token-bob");
    net::ParamObject create = net::protocol::message("createRoom");
    create.PutParamObject("room", net::protocol::toParamObject(roomSettings("flood")));
    net::ParamObject params;
    // Every echo returns about 16,000 bytes. If all 4000 requests were answered, that would be
    // some 64 MB waiting for a reader that never comes.
    params.PutUtfString("s", std::string(16000, 'f'));
    net::ParamObject echo = net::protocol::message("ext");
    echo.PutUtfString("cmd", "echo");
    echo.PutParamObject("params", params);
    const std::string echoFrame = net::encodeFrame(echo);
    std::error_code error;
    // Logging in and creating the room go first, in this order, because the echoes are answered by
    // the extension of the room bob is in. No reply is read here either.
    asio::write(bob, asio::buffer(net::encodeFrame(login) + net::encodeFrame(create)), error);
    // The form with an error code does not throw; the first failed write shows that the server
    // closed the connection and ends the loop.
    for (int i = 0; i < 4000 && !error; ++i)
        asio::write(bob, asio::buffer(echoFrame), error);
    EXPECT_TRUE(error) << "the server never cut the flooding peer off";

    alice.client.SendExtensionRequest("still", {});
    // Alice's request is made after the flood, so an answer shows that the server is still working
    // for her.
    EXPECT_TRUE(alice.waitFor(EventKind::ExtensionResponse));
    // The cut is made on bob's connection thread and reaches the game
    // thread a moment later.
    EXPECT_TRUE(alice.waitUntil([&] { return server->onServer([](gameserver::GameServer& game) { return game.connectionCount(); }) == 1u; }));
}

TEST_F(ConnectionLife, PeerThatStopsReadingIsCutOffAndOthersAreServed)
{
    // Leaves the limits on unsent bytes as the test configuration has them, in contrast to the
    // next test.
    startServer(configWith(60s, 10s));
    expectANonReaderCutOffAndOthersServed();
}

// Each peer may leave far more unread than bob's whole flood; the bound on
// all peers together still cuts him off.
TEST_F(ConnectionLife, PeersTogetherLeaveNoMoreThanTheTotalUnread)
{
    gameserver::ServerConfig config = configWith(60s, 10s);
    // This is 1 GiB for one peer, well above the flood's 64 MB, so the limit for a single peer
    // cannot be what cuts bob off.
    config.frameLimits.maxUnsentBytes = 1024 * 1024 * 1024;
    // 512 KiB for all peers together is 524,288 bytes, passed when about 33 echoes of 16,000 bytes
    // are waiting.
    config.maxUnsentBytesTotal = 512 * 1024;
    startServer(config);
    expectANonReaderCutOffAndOthersServed();
}

TEST_F(ConnectionLife, RefusedRequestsDoNotKeepAConnectionThatNeverLogsIn)
{
    startServer(configWith(200ms, 10s));
    RawPeer peer(server->port());
    // A valid frame, encoded once, that needs a login to succeed. Bytes arrive all the time, yet
    // they must not count as signs of life.
    const std::string join = net::encodeFrame(net::protocol::message("joinRoom"));
    // Ten times the idle time, a request every 50 ms, each refused for want
    // of a login: the server must close the connection while they still come.
    bool closedMeanwhile = false;
    // Forty rounds of 50 ms make 2 s against an idle time of 200 ms. Several rounds are needed
    // after the close as well, because the first write to a closed connection may still succeed
    // before the reset comes back.
    for (int i = 0; i < 40 && !closedMeanwhile; ++i) {
        asio::io_context pause;
        // Waiting on the timer directly blocks this thread for 50 ms; the io_context never has to
        // run.
        asio::steady_timer(pause, 50ms).wait();
        try {
            peer.write(join);
        } catch (const std::system_error&) {
            closedMeanwhile = true;
        }
    }
    EXPECT_TRUE(closedMeanwhile);
}

TEST_F(ConnectionLife, UnknownRequestTypeDoesNotEndTheConnection)
{
    startServer(configWith(60s, 10s));
    RawPeer peer(server->port());
    // The frame is well formed and only its type is unknown, which sets it apart from the bad
    // frames that cost a peer its connection.
    net::ParamObject strange = net::protocol::message("teleport");
    peer.write(net::encodeFrame(strange));
    net::ParamObject login = net::protocol::message("login");
    login.PutUtfString("zone", "Callbreak");
    login.PutUtfString("user", "alice");
    login.PutUtfString("password", "token-alice");
    // Sent on the same socket after the strange request, so the login can succeed only if the
    // connection outlived it.
    peer.write(net::encodeFrame(login));
    // Never connects; it only lends its waitUntil to poll the user count.
    TestClient watcher;
    ASSERT_TRUE(watcher.waitUntil([&] { return users() == 1; }));
}

} // namespace

namespace {

TEST_F(ConnectionLife, MessageOverTheFrameLimitIsDroppedNotFatal)
{
    gameserver::ServerConfig config = configWith(60s, 10s);
    config.frameLimits.maxBodyBytes = 2048;
    startServer(config);
    net::ClientConfig clientConfig;
    // The client gets the same limit as the server, so both ends agree on what fits.
    clientConfig.limits.maxBodyBytes = 2048;
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(logIn(alice, "alice", 0, clientConfig));
    ASSERT_TRUE(logIn(bob, "bob", 0, clientConfig));
    ASSERT_NE(seatBoth(alice, bob), 0);

    // The message fits; forwarded, with its sender added, it does not.
    net::ParamObject big;
    big.PutUtfString("s", std::string(1990, 'a'));
    // Guards the test's own premise: with 40 bytes to spare for the wrapping, alice's message
    // stays within 2048 and is not stopped before it reaches the server.
    ASSERT_LE(net::encodeBody(big).size() + 40, 2048u);
    base::LogCapture log;
    alice.client.SendObjectMessage(big);
    net::ParamObject small;
    small.PutInt("x", 0);
    // Sent second on the same connection, so that its arrival shows the large one was passed over
    // and both connections still work.
    alice.client.SendObjectMessage(small);
    auto received = bob.waitFor(EventKind::ObjectMessage);
    ASSERT_TRUE(received);
    // The first object message bob receives has to be the small one; had the large one been
    // forwarded, it would have come before.
    EXPECT_EQ(received->params.GetParamObject("message"), small);
    EXPECT_TRUE(bob.client.IsConnected());
    // Read once, without polling: the server dealt with the large message before the small one,
    // which bob already has.
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.find("over the limit and was not sent") != std::string::npos; }));
}

} // namespace
