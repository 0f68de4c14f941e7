// callbreak-server as operators meet it: flags, refusal of a port in use,
// and acknowledged saves surviving kill -9 of the real program.
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "TestDatabase.h"
#include "backend/BackendProgram.h"
#include "backend/ServerOptions.h"

namespace backendserver {
namespace {

// Puts the program's name in front, as `main` would receive it, so the tests list only the real
// arguments. The vector is taken by value, so the insert changes a copy.
ParsedOptions parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "callbreak-server");
    return parseServerOptions(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ServerOptions, DefaultsAndFlags)
{
    // Only the data folder is given, so the database and key paths below must be derived from it.
    auto defaults = parse({"--data-dir", "/srv/cb"});
    ASSERT_FALSE(defaults.exitNow);
    EXPECT_EQ(defaults.options.httpPort, 8080);
    EXPECT_EQ(defaults.options.database, "sqlite:/srv/cb/backend.db");
    EXPECT_EQ(defaults.options.idpKeyFile, "/srv/cb/idp-signing.key");
    EXPECT_EQ(defaults.options.httpHost, "127.0.0.1");
    EXPECT_TRUE(defaults.options.standInProvider) << "local play signs in through the stand-in provider";

    // Anyone can name any account to the stand-in provider: listening beyond
    // loopback turns it off unless asked for.
    EXPECT_FALSE(parse({"--http-host", "0.0.0.0"}).options.standInProvider);
    // An explicit flag wins over the default that follows from the host, here and in the opposite
    // direction below.
    EXPECT_TRUE(parse({"--http-host", "0.0.0.0", "--idp", "on"}).options.standInProvider);
    EXPECT_FALSE(parse({"--idp", "off"}).options.standInProvider);

    EXPECT_EQ(defaults.options.newAccountsPerMinute, 10);
    EXPECT_EQ(defaults.options.analyticsBatchesPerMinute, 60);

    // Zero must be accepted for the port and for the account limit. The words after the flags are
    // not flags themselves and are collected, in order, as the operator command.
    auto chosen = parse({"--http-port", "0", "--db", "postgresql://db/cb", "--idp", "off", "--new-accounts-per-minute", "0",
                         "--analytics-per-minute", "5", "config", "set", "day1", "75"});
    ASSERT_FALSE(chosen.exitNow) << chosen.message;
    EXPECT_EQ(chosen.options.httpPort, 0);
    EXPECT_EQ(chosen.options.database, "postgresql://db/cb");
    EXPECT_FALSE(chosen.options.standInProvider);
    EXPECT_EQ(chosen.options.newAccountsPerMinute, 0);
    EXPECT_EQ(chosen.options.analyticsBatchesPerMinute, 5);
    EXPECT_EQ(chosen.options.command, (std::vector<std::string>{"config", "set", "day1", "75"}));

    auto help = parse({"--help"});
    EXPECT_TRUE(help.exitNow);
    EXPECT_EQ(help.exitCode, 0);
}

TEST(ServerOptions, BadFlagsExitWithAMessage)
{
    // The cases fail in different ways: an unknown flag, a missing value, a port above 65535, text
    // where a number or on/off belongs, a certificate without its key, unknown subcommands and a
    // negative limit.
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus", "1"}, {"--http-port"}, {"--http-port", "80000"}, {"--http-port", "eighty"},
        {"--idp", "maybe"}, {"--tls-cert", "c.pem"}, {"config", "drop"}, {"analytics", "now"},
        {"--new-accounts-per-minute", "-1"}, {"--analytics-per-minute", "many"},
    };
    for (const auto& arguments : cases) {
        auto parsed = parse(arguments);
        EXPECT_TRUE(parsed.exitNow) << arguments[0];
        EXPECT_NE(parsed.exitCode, 0) << arguments[0];
        EXPECT_NE(parsed.message.find("callbreak-server: "), std::string::npos) << arguments[0];
    }
}

class ServerProgram : public testing::Test {
protected:
    void SetUp() override { CALLBREAK_OPEN_TEST_DATABASE(database, testing_support::DatabaseKind::sqlite); }

    ServerOptions optionsOnFreePort()
    {
        // The folder's `c_str()` has to stay valid only until `parse` returns, which it does
        // within this one expression.
        auto parsed = parse({"--data-dir", database->folder().c_str(), "--http-host", "127.0.0.1", "--http-port", "0",
                             "--http-threads", "8"});
        return parsed.options;
    }

    std::unique_ptr<testing_support::TestDatabase> database;
};

TEST_F(ServerProgram, APortInUseAndAnUnusableDatabaseAreReported)
{
    BackendProgram first(optionsOnFreePort());
    std::string error;
    ASSERT_TRUE(first.open(error)) << error;
    ASSERT_TRUE(first.startHttp(error)) << error;

    auto options = optionsOnFreePort();
    // Takes the port the system really gave the first program, which is still running and holding
    // it.
    options.httpPort = first.httpPort();
    BackendProgram second(options);
    // Opening succeeds although both use the same database file, so the failure that follows comes
    // from the port alone.
    ASSERT_TRUE(second.open(error)) << error;
    EXPECT_FALSE(second.startHttp(error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;

    auto unusable = optionsOnFreePort();
    // The folder in this path does not exist; the other address names a kind of database that is
    // not supported. Both must fail at `open`, before any port is involved.
    unusable.database = "sqlite:" + database->folder() + "/missing-folder/backend.db";
    EXPECT_FALSE(BackendProgram(unusable).open(error));
    unusable.database = "mysql://nope";
    EXPECT_FALSE(BackendProgram(unusable).open(error));
}

TEST_F(ServerProgram, OperatorCommandsSetAndListRemoteValuesAndCountEvents)
{
    // Each call builds a new program on the same data folder, so whatever a later command shows
    // must have gone through the database. `out` is replaced each time and holds normal output
    // followed by errors.
    auto run = [&](std::vector<std::string> command, std::string& out) {
        auto options = optionsOnFreePort();
        options.command = std::move(command);
        BackendProgram program(options);
        std::string error;
        EXPECT_TRUE(program.open(error)) << error;
        std::ostringstream output;
        std::ostringstream errors;
        int code = program.runCommand(output, errors);
        out = output.str() + errors.str();
        return code;
    };
    std::string out;
    EXPECT_EQ(run({"config", "set", "day1", "75"}, out), 0);
    EXPECT_EQ(run({"config", "set", "motd", "Hello there"}, out), 0);
    // A key with a space is refused with exit code 2, and the listing below shows that nothing was
    // stored for it.
    EXPECT_EQ(run({"config", "set", "bad key", "1"}, out), 2);
    EXPECT_EQ(run({"config", "list"}, out), 0);
    // Each line is a key, a tab and the value as JSON: 75 is valid JSON and stays a number, while
    // the greeting is not and was stored as a string, hence the quotes.
    EXPECT_EQ(out, "day1\t75\nmotd\t\"Hello there\"\n");

    storage::Status status;
    // Opens the file that the program derives from its data folder, so events can be added without
    // running a service.
    auto store = storage::openStore("sqlite:" + database->folder() + "/backend.db", status);
    ASSERT_TRUE(store) << status.message;
    ASSERT_TRUE(store->addEvents("u", {{"Mute", "{}"}, {"Mute", "{}"}, {"Sign_Out", "{}"}}).ok());
    EXPECT_EQ(run({"analytics"}, out), 0);
    EXPECT_EQ(out, "Mute\t2\nSign_Out\t1\n");
}

// Starts the real program on a free port; returns its pid and port.
std::pair<pid_t, int> startProgram(const std::string& dataDir)
{
    int output[2];
    if (pipe(output) != 0)
        return {-1, 0};
    pid_t child = fork();
    if (child == 0) {
        // Sends the program's standard output into the pipe, where the parent reads the port.
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        execl(CALLBREAK_SERVER_PROGRAM, CALLBREAK_SERVER_PROGRAM, "--data-dir", dataDir.c_str(), "--http-host",
              "127.0.0.1", "--http-port", "0", "--http-threads", "8", "--port", "0", static_cast<char*>(nullptr));
        // Reached only if `execl` fails. `_exit` skips the exit handlers and buffered output that
        // the child copied from the test process.
        _exit(127);
    }
    // The parent must give up its own copy of the write end; otherwise `fgets` would never see the
    // end of the pipe if the child died without printing.
    close(output[1]);
    FILE* lines = fdopen(output[0], "r");
    char line[256] = {};
    int port = 0;
    if (fgets(line, sizeof line, lines) != nullptr) {
        const char* colon = strrchr(line, ':');
        port = colon ? atoi(colon + 1) : 0;
    }
    fclose(lines);
    return {child, port};
}

TEST_F(ServerProgram, SavesAcknowledgedInGroupsSurviveKillNine)
{
    auto [pid, port] = startProgram(database->folder());
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0);
    // Many clients save at once, so that saves share commits; the program
    // is killed while they are at it.
    struct Player {
        std::string uid;
        httplib::Headers auth;
        std::atomic<int> acknowledged{0};
    };
    // Held by pointer because an atomic member makes `Player` impossible to move, and because the
    // saver threads need addresses that stay put.
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < 16; ++i) {
        httplib::Client client("127.0.0.1", port);
        auto signIn = client.Post("/v1/auth/anonymous", "", "application/json");
        ASSERT_TRUE(signIn);
        auto account = nlohmann::json::parse(signIn->body);
        players.push_back(std::make_unique<Player>());
        players.back()->uid = account["uid"];
        players.back()->auth = {{"Authorization", "Bearer " + account["token"].get<std::string>()}};
    }
    std::atomic<int> totalAcknowledged{0};
    std::vector<std::thread> savers;
    for (auto& player : players) {
        // The pointer is copied into the lambda, since `player` refers to another element on the
        // next pass.
        savers.emplace_back([&, p = player.get()] {
            httplib::Client client("127.0.0.1", port);
            // The score goes up by one with each save, so the stored score alone tells how many of
            // a player's saves were kept.
            for (int xp = 1;; ++xp) {
                auto put = client.Put(("/v1/db/Users/" + p->uid).c_str(), p->auth,
                                      nlohmann::json{{"name", "kept"}, {"xp", xp}}.dump(), "application/json");
                // The only way out of the loop: the saver goes on until the killed program stops
                // answering.
                if (!put || put->status != 200)
                    return;
                // Recorded only after a 200, so it never runs ahead of what the server has
                // confirmed.
                p->acknowledged = xp;
                ++totalAcknowledged;
            }
        });
    }
    // With 16 savers this is about 125 saves each on average, so the kill falls in the middle of
    // steady traffic.
    while (totalAcknowledged < 2000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // SIGKILL cannot be caught, so no shutdown code gets to run. Waiting for the process makes
    // sure it is gone before another opens the same database.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    for (auto& saver : savers)
        saver.join();

    // Same data folder, new port. The tokens from before the kill are used again, so the sessions
    // must have survived as well.
    auto [again, newPort] = startProgram(database->folder());
    ASSERT_GT(newPort, 0);
    httplib::Client restarted("127.0.0.1", newPort);
    for (auto& player : players) {
        auto read = restarted.Get(("/v1/db/Users/" + player->uid).c_str(), player->auth);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->status, 200);
        auto stored = nlohmann::json::parse(read->body);
        // The one save that was under way may have landed too.
        EXPECT_GE(stored.value("xp", 0), player->acknowledged.load()) << "no acknowledged save is lost";
        // Each saver has one request open at a time. With 130 acknowledged, the stored score may
        // be 130 or 131, but never 132.
        EXPECT_LE(stored.value("xp", 0), player->acknowledged.load() + 1);
    }
    kill(again, SIGTERM);
    int status = 0;
    // The status tells a normal exit from death by the signal: the program has to handle SIGTERM
    // and return 0 itself.
    waitpid(again, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "SIGTERM stops the server cleanly";
}

} // namespace
} // namespace backendserver
