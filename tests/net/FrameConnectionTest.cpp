// The framed connection's life at its edges: a peer that stops reading.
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

} // namespace
