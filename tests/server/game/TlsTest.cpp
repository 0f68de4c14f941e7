#include "LoopbackServer.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>

namespace {

using gameserver::testing::LoopbackServer;
using gameserver::testing::roomSettings;
using gameserver::testing::TcpRelay;
using gameserver::testing::TestClient;
using net::EventKind;
using namespace std::chrono_literals;

// A self-signed certificate for 127.0.0.1 and its key, as PEM files in a
// fresh temporary folder that goes away with the object.
class TestCertificate {
public:
    TestCertificate()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "callbreak-tls-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
        X509* certificate = X509_new();
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("callbreak test"), -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        X509V3_CTX context;
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        X509_EXTENSION* alternativeNames = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
        X509_add_ext(certificate, alternativeNames, -1);
        X509_EXTENSION_free(alternativeNames);
        X509_sign(certificate, key, EVP_sha256());
        write(certificateFile(), [&](FILE* file) { PEM_write_X509(file, certificate); });
        write(keyFile(), [&](FILE* file) { PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr); });
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
    ~TestCertificate() { std::filesystem::remove_all(folder); }

    std::string certificateFile() const { return (folder / "certificate.pem").string(); }
    std::string keyFile() const { return (folder / "key.pem").string(); }

private:
    template <class Writer>
    static void write(const std::string& path, Writer writer)
    {
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        writer(file);
        std::fclose(file);
    }

    std::filesystem::path folder;
};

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
    TestCertificate stranger;
    TestClient alice;
    auto crypto = connectAndUpgrade(alice, trusting(stranger.certificateFile()));
    ASSERT_TRUE(crypto);
    EXPECT_EQ(crypto->params.GetBool("success"), false);
    EXPECT_EQ(crypto->params.GetUtfString("errorMessage").value_or("").rfind("TLS handshake failed", 0), 0u);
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
    config.retryInterval = 20ms;
    auto crypto = connectAndUpgrade(alice, config, relay.port());
    ASSERT_TRUE(crypto && crypto->params.GetBool("success") == true);
    alice.client.Login("alice", "token-alice");
    ASSERT_TRUE(alice.waitFor(EventKind::Login));

    relay.cut();
    ASSERT_TRUE(alice.waitFor(EventKind::ConnectionResume));
    alice.client.CreateRoom(roomSettings("after"));
    EXPECT_TRUE(alice.waitFor(EventKind::RoomJoin));
}

} // namespace
