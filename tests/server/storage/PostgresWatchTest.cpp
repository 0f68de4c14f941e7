// Processes on one PostgreSQL database hear of each other's profile writes,
// and of the moments they may have missed some.
#include "storage/PostgresWatch.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include <pqxx/pqxx>

#include "TestDatabase.h"

namespace storage {
namespace {

// Checks how profile writes travel between processes, first as plain notice strings and then
// through two stores on one PostgreSQL database. The string test packs writes with
// profileWriteNotices and unpacks them with writesInNotice, under the sender's name and under
// another. The database test writes through one store while the other watches, and a listener
// gathers what the watch reports. The listener guards its state with a mutex and wakes the test
// thread on each report, so the test moves on by waiting for conditions.
TEST(ProfileWriteNotices, StayUnderThePayloadLimitAndCarryEveryWrite)
{
    std::vector<ProfileWrite> writes;
    // Each uid has at least 28 characters, so 600 of them pass 16,000 bytes and cannot fit in one
    // notice. Every third write has no xp and the rest run through negative and positive values: 1
    // gives -299, 3 gives none, 599 gives 299.
    for (int i = 0; i < 600; ++i)
        writes.push_back(ProfileWrite{"player-" + std::to_string(i) + std::string(20, 'x'), "{}",
                                      i % 3 == 0 ? std::nullopt : std::optional<std::int64_t>(i - 300)});
    std::vector<const ProfileWrite*> group;
    for (const auto& write : writes)
        group.push_back(&write);

    auto notices = profileWriteNotices("me", group);
    ASSERT_GT(notices.size(), 1u);
    std::vector<WrittenProfile> heard;
    for (const auto& notice : notices) {
        // PostgreSQL, as configured by default, refuses a NOTIFY payload of 8000 bytes or more.
        EXPECT_LT(notice.size(), 8000u);
        EXPECT_TRUE(writesInNotice(notice, "me").empty()) << "a process ignores its own notices";
        for (auto& write : writesInNotice(notice, "another"))
            heard.push_back(write);
    }
    ASSERT_EQ(heard.size(), writes.size());
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(heard[i], (WrittenProfile{writes[i].uid, writes[i].xp}));
    EXPECT_TRUE(writesInNotice("not json", "me").empty());
    // Valid JSON with a number as the sender must also give an empty list, not an exception.
    EXPECT_TRUE(writesInNotice(R"({"from":1,"writes":[["u",1]]})", "me").empty());
}

class RecordingListener final : public ProfileWriteListener {
public:
    void profilesWritten(const std::vector<WrittenProfile>& writes) override
    {
        std::lock_guard lock(mutex);
        heard.insert(heard.end(), writes.begin(), writes.end());
        changed.notify_all();
    }
    void writesMayHaveBeenMissed() override
    {
        std::lock_guard lock(mutex);
        ++missed;
        changed.notify_all();
    }
    // The condition runs with the mutex held, so it may read heard and missed. After 20 seconds
    // the wait gives up and returns false, so a lost notice fails the test instead of hanging it.
    bool waitUntil(const std::function<bool()>& condition)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), condition);
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<WrittenProfile> heard;
    int missed = 0;
};

class PostgresWatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        CALLBREAK_OPEN_TEST_DATABASE(database, testing_support::DatabaseKind::postgresql);
        Status status;
        writer = openStore(database->address(), status);
        ASSERT_TRUE(writer) << status.message;
        watcher = openStore(database->address(), status);
        ASSERT_TRUE(watcher) << status.message;
    }

    std::unique_ptr<testing_support::TestDatabase> database;
    std::unique_ptr<Store> writer;
    std::unique_ptr<Store> watcher;
};

TEST_F(PostgresWatchTest, AnotherProcessHearsCommittedWritesButNotItsOwnAndListensAgainAfterALostConnection)
{
    // Declared before the watch, so it is destroyed after it.
    RecordingListener listener;
    auto watch = watcher->watchOtherProcesses(listener);
    ASSERT_TRUE(watch);
    // PostgreSQL delivers a notice only to sessions already listening, so the first write must
    // wait for this report.
    ASSERT_TRUE(listener.waitUntil([&] { return listener.missed == 1; })) << "listening has begun";

    ASSERT_TRUE(writer->putProfile("u1", R"({"xp":5})", 5).ok());
    ASSERT_TRUE(listener.waitUntil([&] { return listener.heard.size() == 1; }));
    EXPECT_EQ(listener.heard[0], (WrittenProfile{"u1", 5}));

    // Its own write is not heard: the other's later one comes next.
    ASSERT_TRUE(watcher->putProfile("own", R"({"xp":1})", 1).ok());
    ASSERT_TRUE(writer->putProfile("u2", R"({"name":"no xp"})", std::nullopt).ok());
    ASSERT_TRUE(listener.waitUntil([&] { return listener.heard.size() == 2; }));
    EXPECT_EQ(listener.heard[1], (WrittenProfile{"u2", std::nullopt}));

    // The listening connection is cut: the watch says so once it listens again.
    {
        pqxx::connection admin(database->address());
        pqxx::nontransaction work(admin);
        // An idle session still shows its last statement here, which finds the listening one. This
        // query begins with SELECT, so it does not match itself.
        auto cut = work.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                             "WHERE datname = current_database() AND query ILIKE 'LISTEN%'");
        ASSERT_EQ(cut.size(), 1u);
    }
    ASSERT_TRUE(listener.waitUntil([&] { return listener.missed == 2; }));
    ASSERT_TRUE(writer->putProfile("u3", R"({"xp":9})", 9).ok());
    ASSERT_TRUE(listener.waitUntil([&] { return listener.heard.size() == 3; }));
    EXPECT_EQ(listener.heard[2], (WrittenProfile{"u3", 9}));
}

} // namespace
} // namespace storage
