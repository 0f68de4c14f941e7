/*
 * Gives scanHttpHead the bytes a connection may have sent so far and checks its verdict: wait for
 * more, a complete head, or not HTTP. For a complete head the size is checked too, and a WebSocket
 * key is expected just for an upgrade on the tunnel's path.
 */
#include "server/game/HttpHead.h"

#include <gtest/gtest.h>

#include "net/WebSocket.h"

namespace gameserver {
namespace {

using State = HttpHeadScan::State;

// What the HTTP port makes of a connection's first bytes as they come; the
// refusals reach clients as 400 (HttpPortTest).
TEST(HttpHead, IsJudgedAsItComesAndTellsATunnelUpgrade)
{
    const std::string upgrade = net::webSocketRequest("example", net::tunnelPath, "a2V5LW9mLXNpeHRlZW4=");
    struct Case {
        const char* what;
        std::string bytes;
        State state;
        bool tunnel = false;
    };
    // The TLS row passes its length because the bytes include a zero, where a plain literal would
    // end after three.
    const Case cases[] = {
        {"nothing yet", "", State::incomplete},
        {"part of a method", "GE", State::incomplete},
        {"part of a request line", "GET /hello HT", State::incomplete},
        {"a request line whose LF has not come", "GET /hello HTTP/1.1\r", State::incomplete},
        {"a request line and part of a header", "GET /hello HTTP/1.1\r\nHost: x", State::incomplete},
        {"a whole head", "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n", State::complete},
        {"a head and a body", "PUT /v1/x HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", State::complete},
        {"the tunnel's upgrade", upgrade, State::complete, true},
        {"an upgrade of another path", net::webSocketRequest("example", "/elsewhere", "a2V5"), State::complete},
        {"the tunnel's path without an upgrade", "GET /game-tunnel HTTP/1.1\r\nHost: x\r\n\r\n", State::complete},
        {"a TLS hello", std::string("\x16\x03\x01\x00\xc4\x01\x00", 7), State::notHttp},
        {"a control byte in the request line", std::string("GET /a\x01", 7), State::notHttp},
        {"a banner line", "SSH-2.0-OpenSSH_9.2p1\r\n", State::notHttp},
        {"a request line without a version", "GET /hello\r\nHost: x", State::notHttp},
        {"a header line without a colon", "GET /hello HTTP/1.1\r\nHost x\r\n", State::notHttp},
        {"a head past the limit", "GET /hello HTTP/1.1\r\nX-Long: " + std::string(9000, 'a'), State::notHttp},
    };
    for (const Case& c : cases) {
        const HttpHeadScan scan = scanHttpHead(c.bytes, net::maxHandshakeBytes, net::tunnelPath);
        EXPECT_EQ(scan.state, c.state) << c.what;
        EXPECT_EQ(scan.webSocketKey.has_value(), c.tunnel) << c.what;
        if (c.state == State::complete) {
            // The size runs through the blank line and leaves the body out: the PUT row is 43
            // bytes long, its head 41.
            EXPECT_EQ(scan.size, c.bytes.find("\r\n\r\n") + 4) << c.what;
        }
    }
    // The loop checks only that a key is present; this checks its text, which must come back as
    // sent, still encoded. An empty optional would compare unequal.
    EXPECT_EQ(scanHttpHead(upgrade, net::maxHandshakeBytes, net::tunnelPath).webSocketKey, "a2V5LW9mLXNpeHRlZW4=");
}

} // namespace
} // namespace gameserver
