// The framed connection's life at its edges: a peer that stops reading, and
// an owner that stops reading to answer from another thread.
#include "net/FrameConnection.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A connected pair on loopback: `ours` wrapped in a FrameConnection, the
// peer a plain socket that never reads.
struct StalledPeer {
    asio::io_context io;
    asio::ip::tcp::socket peer{io};
    std::shared_ptr<net::FrameConnection> ours;
    bool closed = false;

    explicit StalledPeer(net::FrameLimits limits = {}, std::shared_ptr<net::UnsentBudget> budget = nullptr)
    {
        asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
        peer.connect(acceptor.local_endpoint());
        ours = std::make_shared<net::FrameConnection>(acceptor.accept(), limits);
        ours->shareUnsentBudget(std::move(budget));
        ours->start([](net::ParamObject) {}, [this](std::string_view) { closed = true; });
    }

    static net::ParamObject bulky()
    {
        net::ParamObject message;
        message.PutUtfString("s", std::string(60000, 'x'));
        return message;
    }
    static std::size_t bulkyBytes() { return net::encodeFrame(bulky()).size(); }

    // Sends bulky frames, with the loop not running so that none is written,
    // until the connection is cut off; how many it queued before that.
    std::size_t framesQueuedBeforeTheCut(std::size_t most)
    {
        std::size_t sent = 0;
        while (ours->isOpen() && sent <= most) {
            ours->send(bulky());
            ++sent;
        }
        return ours->isOpen() ? sent : sent - 1;
    }
};

TEST(FrameConnection, OverflowReportsTheCloseLaterNotInsideTheSend)
{
    StalledPeer pair;
    // With the loop not running nothing is written, so the queue overflows.
    for (int i = 0; i < 100 && pair.ours->isOpen(); ++i) {
        pair.ours->send(StalledPeer::bulky());
        ASSERT_FALSE(pair.closed) << "the close handler ran inside send()";
    }
    EXPECT_FALSE(pair.ours->isOpen());
    pair.io.run_for(1s);
    EXPECT_TRUE(pair.closed);
}

// A game client's backlog is small: the default cut comes long before the
// megabytes a few hundred stalled players would hold between them.
TEST(FrameConnection, APeerIsCutOffOnceItLeavesTheLimitUnread)
{
    struct Case {
        net::FrameLimits limits;
        std::size_t cutPast;
    };
    const Case cases[] = {{net::FrameLimits{}, 1024 * 1024}, {net::FrameLimits{.maxUnsentBytes = 200 * 1000}, 200 * 1000}};
    const std::size_t frame = StalledPeer::bulkyBytes();
    for (const Case& test : cases) {
        StalledPeer pair(test.limits);
        const std::size_t queued = pair.framesQueuedBeforeTheCut(200);
        EXPECT_LE(queued * frame, test.cutPast);
        EXPECT_GT((queued + 1) * frame, test.cutPast);
    }
}

TEST(FrameConnection, PeersOverTheSharedBudgetAreCutOffWhileThoseThatReadGoOn)
{
    const std::size_t frame = StalledPeer::bulkyBytes();
    auto budget = std::make_shared<net::UnsentBudget>(5 * frame);
    StalledPeer first({}, budget);
    for (int i = 0; i < 5; ++i)
        first.ours->send(StalledPeer::bulky());
    EXPECT_EQ(budget->held(), 5 * frame);
    // Over the total now, but one frame each is what a reading peer holds.
    StalledPeer reader({}, budget);
    reader.ours->send(StalledPeer::bulky());
    EXPECT_TRUE(reader.ours->isOpen());
    // The first holds more than a frame: given more, it is cut off and its
    // queue leaves the budget.
    first.ours->send(StalledPeer::bulky());
    EXPECT_FALSE(first.ours->isOpen());
    EXPECT_EQ(budget->held(), frame);
    // Once its frame is read the reader holds nothing.
    std::string taken(frame, '\0');
    asio::async_read(reader.peer, asio::buffer(taken), [](const std::error_code&, std::size_t) {});
    reader.io.run_for(200ms);
    EXPECT_EQ(budget->held(), 0u);
    EXPECT_TRUE(reader.ours->isOpen());
}

TEST(FrameConnection, CloseAfterSendingEndsAPeerThatNeverReads)
{
    StalledPeer pair;
    for (int i = 0; i < 40; ++i)
        pair.ours->send(StalledPeer::bulky());
    pair.ours->closeAfterSending();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (pair.ours->isOpen() && std::chrono::steady_clock::now() < deadline)
        pair.io.run_for(100ms);
    EXPECT_FALSE(pair.ours->isOpen());
}

// A reader that pauses after every frame named "pause"; the peer writes
// several frames at once, so the rest are already read when it pauses.
struct PausingReader {
    asio::io_context io;
    asio::ip::tcp::socket peer{io};
    std::shared_ptr<net::FrameConnection> ours;
    std::vector<std::string> handled;
    std::string closedWith;

    PausingReader()
    {
        asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
        peer.connect(acceptor.local_endpoint());
        ours = std::make_shared<net::FrameConnection>(acceptor.accept(), net::FrameLimits{});
        ours->start(
            [this](net::ParamObject message) {
                handled.push_back(message.GetUtfString("name").value_or(""));
                if (handled.back() == "pause")
                    ours->pauseReading();
            },
            [this](std::string_view reason) { closedWith = reason; });
    }

    void write(std::initializer_list<const char*> names)
    {
        std::string bytes;
        for (const char* name : names) {
            net::ParamObject message;
            message.PutUtfString("name", name);
            bytes += net::encodeFrame(message);
        }
        asio::write(peer, asio::buffer(bytes));
    }

    // A paused reader leaves the context without work, which stops it.
    void runAWhile()
    {
        io.restart();
        io.run_for(200ms);
    }
};

TEST(FrameConnection, PausedReadingKeepsWhatFollowsUntilResumed)
{
    PausingReader reader;
    reader.write({"pause", "a", "b"});
    reader.runAWhile();
    EXPECT_EQ(reader.handled, (std::vector<std::string>{"pause"}));
    reader.ours->resumeReading();
    reader.write({"c"});
    reader.runAWhile();
    EXPECT_EQ(reader.handled, (std::vector<std::string>{"pause", "a", "b", "c"}));
    EXPECT_EQ(reader.closedWith, "");
}

TEST(FrameConnection, PlainBytesBetweenAPauseAndTheUpgradeCloseTheConnection)
{
    PausingReader reader;
    reader.write({"pause", "sneaked in"});
    reader.runAWhile();
    asio::ssl::context tls(asio::ssl::context::tls_server);
    bool handshakeReported = false;
    reader.ours->startTls(tls, asio::ssl::stream_base::server, [&](const std::error_code&) { handshakeReported = true; });
    reader.runAWhile();
    EXPECT_EQ(reader.closedWith, "bytes came before the encryption upgrade");
    EXPECT_FALSE(reader.ours->isOpen());
    EXPECT_FALSE(handshakeReported);
}

} // namespace
