// The embedded backend: the same calls on a local file, no server needed;
// the guest and the profile are still there after the game starts again.
#include "backend/embedded/EmbeddedBackend.h"

#include <gtest/gtest.h>

#include <thread>

#include "TestDatabase.h"

namespace backend {
namespace {

// Returns false after 20 seconds without success. Completions are handed out before each test of
// the condition, as the callbacks are what make it true.
bool pumpUntil(BackendClient& client, const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        client.processCompletions();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(EmbeddedBackend, GuestProfileAndLeaderboardSurviveARestart)
{
    // Only the folder of this test database is used; the embedded backend keeps its own files in
    // it.
    std::unique_ptr<testing_support::TestDatabase> folder;
    CALLBREAK_OPEN_TEST_DATABASE(folder, testing_support::DatabaseKind::sqlite);
    std::string error;
    std::string uid;
    {
        // Gives null on failure and puts the reason in `error`.
        auto client = createEmbeddedBackend(folder->folder(), error);
        ASSERT_TRUE(client) << error;
        std::optional<Outcome<CurrentUser>> signedIn;
        client->signInAnonymously([&](const auto& result) { signedIn = result; });
        ASSERT_TRUE(pumpUntil(*client, [&] { return signedIn.has_value(); }));
        ASSERT_TRUE(signedIn->ok());
        uid = signedIn->value.uid;
        std::optional<Outcome<bool>> saved;
        client->database().child("Users").child(uid).setRawJson(R"({"name":"G-1001","xp":300})",
                                                                 [&](const auto& result) { saved = result; });
        ASSERT_TRUE(pumpUntil(*client, [&] { return saved.has_value(); }));
        ASSERT_TRUE(saved->ok());
    }

    auto again = createEmbeddedBackend(folder->folder(), error);
    ASSERT_TRUE(again) << error;
    std::optional<Outcome<CurrentUser>> resumed;
    again->signInAnonymously([&](const auto& result) { resumed = result; });
    ASSERT_TRUE(pumpUntil(*again, [&] { return resumed.has_value(); }));
    // The same anonymous sign-in now resumes the stored guest where it would otherwise create a
    // new one.
    EXPECT_EQ(resumed->value.uid, uid);

    std::optional<nlohmann::json> leaders;
    int subscription = again->database().child("Users").orderByChild("xp").limitToLast(10).subscribeValueChanged(
        [&](const auto& answer) { leaders = answer.value; });
    ASSERT_TRUE(pumpUntil(*again, [&] { return leaders.has_value(); }));
    // The saved profile is the only user, so the limit of ten still gives one entry, with the uid
    // as its key.
    ASSERT_EQ(leaders->size(), 1u);
    EXPECT_EQ((*leaders)[0]["key"], uid);
    EXPECT_EQ((*leaders)[0]["value"]["xp"], 300);
    // The listener writes to `leaders`, which is destroyed before the client, so the subscription
    // is ended while both exist.
    again->unsubscribe(subscription);
}

TEST(EmbeddedBackend, AnUnusableFolderIsReported)
{
    std::string error;
    // Linux lets nobody create folders under /proc, so this fails even when the tests run as root.
    EXPECT_FALSE(createEmbeddedBackend("/proc/no-such-place/callbreak", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace backend
