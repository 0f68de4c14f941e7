// Game-server logins checked against real backend sessions.
#include "BackendLoginVerifier.h"
#include "backend/BackendProgram.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace serverapp {
namespace {

// Runs a whole backend on a SQLite file in a folder of its own and asks the login verifier about
// credentials that this backend has just issued. SetUp clears the folder and opens the backend,
// and guest() signs accounts in on the core directly, without HTTP. The verifier is a local of the
// test body, so it is gone before TearDown closes the backend.
class BackendLogins : public ::testing::Test {
protected:
    // The test's name keeps the fixture's tests apart. The seed can be the same in two runs, so
    // SetUp still has to clear the folder.
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                   ("logins-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<backendserver::BackendProgram> backend;

    void SetUp() override
    {
        std::filesystem::remove_all(folder);
        backendserver::ServerOptions options;
        options.dataDir = folder.string();
        options.database = "sqlite:" + (folder / "backend.db").string();
        options.idpKeyFile = (folder / "idp.key").string();
        backend = std::make_unique<backendserver::BackendProgram>(options);
        std::string error;
        ASSERT_TRUE(backend->open(error)) << error;
    }
    void TearDown() override
    {
        backend.reset();
        std::filesystem::remove_all(folder);
    }

    std::pair<std::string, std::string> guest()
    {
        auto reply = backend->backendCore()->signInAnonymously("", "127.0.0.1");
        EXPECT_TRUE(reply.ok()) << reply.body.dump();
        return {reply.body.at("uid").get<std::string>(), reply.body.at("token").get<std::string>()};
    }
};

TEST_F(BackendLogins, AcceptOnlyTheSessionTokenOfTheNamedAccount)
{
    auto [uid, token] = guest();
    auto [otherUid, otherToken] = guest();
    BackendLoginVerifier logins(*backend->backendCore());
    EXPECT_TRUE(logins.verify(uid, token));
    EXPECT_TRUE(logins.verify(otherUid, otherToken));
    // This token is valid for its own account, so only a check that ties token to uid can refuse
    // it.
    EXPECT_FALSE(logins.verify(uid, otherToken)) << "another account's token";
    EXPECT_FALSE(logins.verify(uid, "")) << "no password";
    EXPECT_FALSE(logins.verify(uid, token + "x")) << "an unknown token";
    EXPECT_FALSE(logins.verify("", token)) << "no user name";
}

} // namespace
} // namespace serverapp
