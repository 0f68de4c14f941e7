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

    StalledPeer()
    {
        asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
        peer.connect(acceptor.local_endpoint());
        ours = std::make_shared<net::FrameConnection>(acceptor.accept(), net::FrameLimits{});
        ours->start([](net::ParamObject) {}, [this](std::string_view) { closed = true; });
    }

    static net::ParamObject bulky()
    {
        net::ParamObject message;
        message.PutUtfString("s", std::string(60000, 'x'));
        return message;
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
