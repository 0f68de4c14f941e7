/*
 * Checks how command-line words become the game server's options, and that a service given such
 * options can open its ports. The parser returns one result holding the options, the words it did
 * not take and an error text, where empty text means success; the flag tests read those parts and
 * start no server. The last test goes round the parser, fills in the options by hand and starts a
 * service on loopback.
 */
#include "server/game/GameService.h"

#include <gtest/gtest.h>

namespace {

using gameserver::parseGameServerFlags;

TEST(GameServiceFlags, DefaultsServeTheCallbreakZoneOn9933)
{
    auto parsed = parseGameServerFlags({});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.config.port, 9933);
    EXPECT_TRUE(parsed.options.tunnel);
    ASSERT_EQ(parsed.options.config.zones.size(), 1u);
    EXPECT_EQ(parsed.options.config.zones[0].name, "Callbreak");
    EXPECT_FALSE(parsed.options.acceptAnyLogin);
}

TEST(GameServiceFlags, ReadsItsFlagsAndLeavesOthersInOrder)
{
    EXPECT_FALSE(parseGameServerFlags({"--no-tunnel"}).options.tunnel);
    auto parsed = parseGameServerFlags({"--http-port", "8080", "--port", "1234", "--idle-timeout", "2.5", "--resume-window", "0",
                                        "--tls-cert", "c.pem", "--tls-key", "k.pem", "--zone", "Test", "--accept-any-login",
                                        "--connection-threads", "4", "--max-connections-per-address", "0", "--max-unsent-bytes", "5000",
                                        "--max-unsent-bytes-total", "90000"});
    EXPECT_EQ(parsed.error, "");
    const auto& config = parsed.options.config;
    EXPECT_EQ(config.port, 1234);
    // Durations are given in seconds, fractions allowed, and compared here in milliseconds: 2.5
    // becomes 2500.
    EXPECT_EQ(config.idleTimeout, std::chrono::milliseconds(2500));
    EXPECT_EQ(config.resumeWindow, std::chrono::milliseconds(0));
    EXPECT_EQ(config.tlsCertificateFile, "c.pem");
    EXPECT_EQ(config.tlsKeyFile, "k.pem");
    // The named zone takes the first place, where Callbreak stands by default.
    EXPECT_EQ(config.zones[0].name, "Test");
    EXPECT_TRUE(parsed.options.acceptAnyLogin);
    EXPECT_EQ(config.connectionThreads, 4u);
    EXPECT_EQ(config.maxConnectionsPerAddress, 0u);
    EXPECT_EQ(config.frameLimits.maxUnsentBytes, 5000u);
    EXPECT_EQ(config.maxUnsentBytesTotal, 90000u);
    // An unknown flag is no error: it comes back together with the word after it, in the order
    // given.
    EXPECT_EQ(parsed.rest, (std::vector<std::string>{"--http-port", "8080"}));
}

TEST(GameServiceFlags, BadValuesAreErrors)
{
    struct Case {
        std::vector<std::string_view> arguments;
        const char* error;
    };
    // Text that does not parse is quoted back, while a duration out of range gets the limits
    // instead. So abc is not a number, but nan and inf get the range message. A port of 99999, too
    // large for 16 bits, is reported like 12ab.
    const Case cases[] = {
        {{"--port"}, "--port needs a value"},
        {{"--port", "99999"}, "--port: not a number: 99999"},
        {{"--port", "12ab"}, "--port: not a number: 12ab"},
        // Each value that is not a finite number of seconds in range,
        // for each duration flag.
        {{"--idle-timeout", "-1"}, "--idle-timeout must be from 0 to 31536000 seconds"},
        {{"--idle-timeout", "nan"}, "--idle-timeout must be from 0 to 31536000 seconds"},
        {{"--idle-timeout", "inf"}, "--idle-timeout must be from 0 to 31536000 seconds"},
        {{"--idle-timeout", "1e300"}, "--idle-timeout must be from 0 to 31536000 seconds"},
        {{"--idle-timeout", "31536000.5"}, "--idle-timeout must be from 0 to 31536000 seconds"},
        {{"--resume-window", "-inf"}, "--resume-window must be from 0 to 31536000 seconds"},
        {{"--resume-window", "-nan"}, "--resume-window must be from 0 to 31536000 seconds"},
        {{"--resume-window", "1e19"}, "--resume-window must be from 0 to 31536000 seconds"},
        {{"--resume-window", "abc"}, "--resume-window: not a number: abc"},
        {{"--tls-cert"}, "--tls-cert needs a value"},
        {{"--connection-threads", "65"}, "--connection-threads must be 64 or fewer"},
    };
    // The last argument labels a failure, so each row needs at least one: back() on an empty
    // vector is undefined.
    for (const Case& bad : cases)
        EXPECT_EQ(parseGameServerFlags(bad.arguments).error, bad.error) << bad.arguments.back();
}

TEST(GameServiceFlags, TheLongestDurationIsAYear)
{
    // 31536000 is 365 * 24 * 3600, and the bound itself is allowed. 0.0004 seconds is 0.4 ms,
    // which becomes 0 without an error.
    auto parsed = parseGameServerFlags({"--idle-timeout", "31536000", "--resume-window", "0.0004"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.config.idleTimeout, std::chrono::hours(365 * 24));
    EXPECT_EQ(parsed.options.config.resumeWindow, std::chrono::milliseconds(0));
}

TEST(GameService, StartsOnAnEphemeralPort)
{
    asio::io_context io;
    gameserver::GameServiceOptions options;
    // Port 0 lets the system pick a free port, so the test cannot collide with a server already
    // running.
    options.config.port = 0;
    options.config.bindAddress = "127.0.0.1";
    options.config.httpPort = 0;
    gameserver::GameService service(io, options);
    EXPECT_EQ(service.start(), "");
    // The picked ports can be read as soon as start() returns; the test never runs io.
    EXPECT_NE(service.server().port(), 0);
    EXPECT_NE(service.server().httpPort(), 0);
    service.stop();
}

} // namespace
