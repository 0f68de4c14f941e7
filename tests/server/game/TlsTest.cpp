/*
 * Exercises the TLS upgrade of a live connection: the client connects in plain, asks for
 * encryption, and logs in afterwards. The fixture starts a server with or without a certificate,
 * and a shared helper carries a client up to its CryptoInit event. That event reports success or
 * failure, so each test checks its parameters and then whether the connection can still be used.
 */
#include "LoopbackServer.h"

#include <gtest/gtest.h>

namespace {

using gameserver::testing::LoopbackServer;
using gameserver::testing::roomSettings;
using gameserver::testing::TcpRelay;
using gameserver::testing::TestCertificate;
using gameserver::testing::TestClient;
using net::EventKind;
using namespace std::chrono_literals;

class Tls : public ::testing::Test {
protected:
    void startServer(bool withTls)
    {
        gameserver::ServerConfig config = LoopbackServer::testConfig();
        if (withTls) {
            config.tlsCertificateFile = certificate.certificateFile();
            config.tlsKeyFile = certificate.keyFile();
        }
        server = std::make_unique<LoopbackServer>(config);
        server->verifier().allow("alice", "token-alice");
    }

    // An empty result means no connection or no CryptoInit in time; a refused upgrade still
    // returns its event. Port 0 means the server's own port.
    std::optional<net::Event> connectAndUpgrade(TestClient& client, net::ClientConfig config, std::uint16_t port = 0)
    {
        config.port = port ? port : server->port();
        client.client.Connect(config);
        auto connected = client.waitFor(EventKind::Connection);
        if (!connected || !connected->params.GetBool("success").value_or(false))
            return std::nullopt;
        client.client.InitCrypto();
        return client.waitFor(EventKind::CryptoInit);
    }

    net::ClientConfig trusting(const std::string& caFile)
    {
        net::ClientConfig config;
        config.tlsCaFile = caFile;
        return config;
    }

    // Declared before the server, so the PEM files are removed only after the server is gone.
    TestCertificate certificate;
    std::unique_ptr<LoopbackServer> server;
};

TEST_F(Tls, UpgradedConnectionCarriesTheSession)
{
    startServer(true);
    TestClient alice;
    auto crypto = connectAndUpgrade(alice, trusting(certificate.certificateFile()));
    ASSERT_TRUE(crypto);
    EXPECT_EQ(crypto->params.GetBool("success"), true) << crypto->params.GetUtfString("errorMessage").value_or("");

    alice.client.Login("alice", "token-alice");
    ASSERT_TRUE(alice.waitFor(EventKind::Login));
    alice.client.CreateRoom(roomSettings("table"));
    ASSERT_TRUE(alice.waitFor(EventKind::RoomJoin));
    alice.client.SendExtensionRequest("secret", {});
    EXPECT_TRUE(alice.waitFor(EventKind::ExtensionResponse));
}

TEST_F(Tls, UntrustedCertificateFailsTheUpgradeWithAMessage)
{
    startServer(true);
    // Has the same subject name as the server's certificate but another key, so trusting it must
    // not be enough.
    TestCertificate stranger;
    TestClient alice;
    auto crypto = connectAndUpgrade(alice, trusting(stranger.certificateFile()));
    ASSERT_TRUE(crypto);
    EXPECT_EQ(crypto->params.GetBool("success"), false);
    // Only the start of the message is fixed; rfind with position 0 answers 0 exactly when the
    // text begins with it.
    EXPECT_EQ(crypto->params.GetUtfString("errorMessage").value_or("").rfind("TLS handshake failed", 0), 0u);
    // A failed handshake costs the connection, unlike a server that declines the upgrade, where
    // the plain connection goes on.
    EXPECT_TRUE(alice.waitFor(EventKind::ConnectionLost));
    EXPECT_FALSE(alice.client.IsConnected());
}

TEST_F(Tls, ServerWithoutCertificateRefusesTheUpgradeAndStaysUsable)
{
    startServer(false);
    TestClient alice;
    auto crypto = connectAndUpgrade(alice, {});
    ASSERT_TRUE(crypto);
    EXPECT_EQ(crypto->params.GetBool("success"), false);
    EXPECT_EQ(crypto->params.GetUtfString("errorMessage"), "Encryption is not available on this server");
    alice.client.Login("alice", "token-alice");
    EXPECT_TRUE(alice.waitFor(EventKind::Login));
}

TEST_F(Tls, ResumeAfterADropUpgradesTheNewConnectionFirst)
{
    startServer(true);
    TcpRelay relay(server->port());
    TestClient alice;
    net::ClientConfig config = trusting(certificate.certificateFile());
    // A short retry interval keeps the wait for the resume brief.
    config.retryInterval = 20ms;
    auto crypto = connectAndUpgrade(alice, config, relay.port());
    ASSERT_TRUE(crypto && crypto->params.GetBool("success") == true);
    alice.client.Login("alice", "token-alice");
    ASSERT_TRUE(alice.waitFor(EventKind::Login));

    relay.cut();
    ASSERT_TRUE(alice.waitFor(EventKind::ConnectionResume));
    // The test calls neither InitCrypto nor Login again, so creating a room shows that the session
    // itself came back.
    alice.client.CreateRoom(roomSettings("after"));
    EXPECT_TRUE(alice.waitFor(EventKind::RoomJoin));
}

} // namespace
