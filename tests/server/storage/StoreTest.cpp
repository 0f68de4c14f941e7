// The storage contract, run against both adapters.
#include "storage/Store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include "TestDatabase.h"

namespace storage {
namespace {

using testing_support::DatabaseKind;

// Runs one set of expectations on accounts, sessions, profiles, config values and events against a
// store opened on a fresh test database, once for each database kind. The fixture keeps the
// database apart from the store, so a test can drop the store, open another on the same address
// and see what was really saved. Refusals are checked by status code, and lookups that find
// nothing are told apart from failures by an empty value. A last test outside the fixture asks
// SQLite for its plan of the leaderboard query.
class StoreTest : public testing::TestWithParam<DatabaseKind> {
protected:
    void SetUp() override
    {
        CALLBREAK_OPEN_TEST_DATABASE(database, GetParam());
        store = reopen();
        ASSERT_TRUE(store);
    }

    // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
    // function that returns one. A failed opening is reported here, and SetUp then stops on the
    // null store.
    std::unique_ptr<Store> reopen()
    {
        Status status;
        auto opened = openStore(database->address(), status);
        EXPECT_TRUE(status.ok()) << status.message;
        return opened;
    }

    // Declared before the store, so the store is closed before the database object is destroyed.
    std::unique_ptr<testing_support::TestDatabase> database;
    std::unique_ptr<Store> store;
};

TEST_P(StoreTest, AccountsByUidAndProviderWithUniqueness)
{
    Account guest{"g1", true, "", "", ""};
    Account named{"n1", false, "sub:asha", "Asha", "https://p/a.png"};
    ASSERT_TRUE(store->createAccount(guest).ok());
    ASSERT_TRUE(store->createAccount(named).ok());
    EXPECT_EQ(store->accountByUid("g1").value, guest);
    EXPECT_EQ(store->accountByProvider("sub:asha").value, named);
    EXPECT_FALSE(store->accountByUid("nobody").value.has_value());
    EXPECT_FALSE(store->accountByProvider("sub:nobody").value.has_value());

    // The two conflicts have different causes: the first repeats a uid, the second brings a new
    // uid with a provider subject that another account holds.
    EXPECT_EQ(store->createAccount(Account{"g1", true, "", "", ""}).code, Status::Code::conflict);
    EXPECT_EQ(store->createAccount(Account{"n2", false, "sub:asha", "", ""}).code, Status::Code::conflict);
    // Many guests have no subject; "no subject" is not a taken value.
    EXPECT_TRUE(store->createAccount(Account{"g2", true, "", "", ""}).ok());
}

TEST_P(StoreTest, LinkingAttachesOnceAndRefusesTakenIdentities)
{
    ASSERT_TRUE(store->createAccount(Account{"g1", true, "", "", ""}).ok());
    ASSERT_TRUE(store->createAccount(Account{"g2", true, "", "", ""}).ok());

    ASSERT_TRUE(store->linkProvider("g1", "sub:bo", "Bo", "https://p/b.png").ok());
    // Linking keeps the uid and fills in subject, name and picture, and the account stops being
    // anonymous.
    EXPECT_EQ(store->accountByUid("g1").value, (Account{"g1", false, "sub:bo", "Bo", "https://p/b.png"}));
    EXPECT_EQ(store->accountByProvider("sub:bo").value->uid, "g1");
    EXPECT_TRUE(store->linkProvider("g1", "sub:bo", "Bo", "https://p/b.png").ok()) << "linking again is harmless";

    // Three refusals with the same code: the subject belongs to g1, g1 already has another
    // subject, and the uid does not exist.
    EXPECT_EQ(store->linkProvider("g2", "sub:bo", "Bo", "").code, Status::Code::conflict);
    EXPECT_EQ(store->linkProvider("g1", "sub:other", "X", "").code, Status::Code::conflict);
    EXPECT_EQ(store->linkProvider("missing", "sub:new", "X", "").code, Status::Code::conflict);
    // A refused link must leave the account as it was.
    EXPECT_TRUE(store->accountByUid("g2").value->isAnonymous);
}

TEST_P(StoreTest, SessionsByHash)
{
    ASSERT_TRUE(store->addSession("hash-a", Session{"g1", 1'900'000'000}).ok());
    auto found = store->sessionByHash("hash-a");
    ASSERT_TRUE(found.ok());
    ASSERT_TRUE(found.value.has_value());
    EXPECT_EQ(found.value->uid, "g1");
    EXPECT_EQ(found.value->expiresAt, 1'900'000'000);
    // The hash alone is the key, so another uid does not make the session new.
    EXPECT_EQ(store->addSession("hash-a", Session{"g2", 1}).code, Status::Code::conflict);
    ASSERT_TRUE(store->removeSession("hash-a").ok());
    EXPECT_FALSE(store->sessionByHash("hash-a").value.has_value());

    ASSERT_TRUE(store->addSession("old", Session{"g1", 100}).ok());
    ASSERT_TRUE(store->addSession("new", Session{"g1", 200}).ok());
    // The limit is inclusive: a session that expires at 100 is removed at 100, while the one at
    // 200 stays.
    ASSERT_TRUE(store->removeExpiredSessions(100).ok());
    EXPECT_FALSE(store->sessionByHash("old").value.has_value());
    EXPECT_TRUE(store->sessionByHash("new").value.has_value());
}

TEST_P(StoreTest, ProfilesAreReplacedWholeAndSurviveReopening)
{
    EXPECT_FALSE(store->profile("u1").value.has_value());
    ASSERT_TRUE(store->putProfile("u1", R"({"name":"A","xp":5,"extra":true})", 5).ok());
    ASSERT_TRUE(store->putProfile("u1", R"({"name":"B","xp":7})", 7).ok());
    // The first store is closed before the next one opens, so the profile must come from the
    // database and not from memory.
    store.reset();
    store = reopen();
    auto stored = store->profile("u1");
    ASSERT_TRUE(stored.ok());
    ASSERT_TRUE(stored.value.has_value());
    // Compared as parsed JSON, so spacing and key order do not matter. The first document's
    // "extra" must be gone, which a merge of the two would have kept.
    EXPECT_EQ(nlohmann::json::parse(*stored.value), nlohmann::json::parse(R"({"name":"B","xp":7})"));
}

TEST_P(StoreTest, ConcurrentSavesAllLandAndSurviveReopening)
{
    // Enough writers at once that saves share transactions, several of
    // them to the same profile.
    constexpr int writers = 16;
    // 16 threads with 40 rounds of two saves make 1280 saves in all.
    constexpr int savesEach = 40;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < writers; ++t) {
        // The thread number is captured by value, because the loop changes it while the threads
        // run.
        threads.emplace_back([&, t] {
            for (int i = 1; i <= savesEach; ++i) {
                std::string uid = "u" + std::to_string(t);
                // Each writer has its own range of xp, rising with every save: writer 0 goes from
                // 1 to 40 and writer 15 from 15001 to 15040. The final xp therefore shows whether
                // a writer's last save won.
                if (!store->putProfile(uid, nlohmann::json{{"name", uid}, {"xp", t * 1000 + i}}.dump(), t * 1000 + i).ok())
                    ++failures;
                // The threads race on this one profile, so no particular winner is expected later,
                // only that a document is there.
                if (!store->putProfile("shared", nlohmann::json{{"by", t}}.dump(), std::nullopt).ok())
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    store.reset();
    store = reopen();
    for (int t = 0; t < writers; ++t) {
        auto stored = store->profile("u" + std::to_string(t));
        ASSERT_TRUE(stored.value.has_value());
        EXPECT_EQ(nlohmann::json::parse(*stored.value)["xp"], t * 1000 + savesEach) << "the last save of each writer";
    }
    EXPECT_TRUE(store->profile("shared").value.has_value());
    auto top = store->topByXp(3);
    ASSERT_TRUE(top.ok());
    ASSERT_EQ(top.value.size(), 3u);
    // The result runs from lowest to highest, so the best of three is last: u15 with 15040. The
    // shared profile has no xp and ranks below every writer.
    EXPECT_EQ(top.value[2].uid, "u" + std::to_string(writers - 1));
}

TEST_P(StoreTest, TopByXpEqualsThePlainSortAfterRandomWrites)
{
    // The fixed seed gives the same sequence in every run, so a failure can be repeated.
    std::mt19937 random(11);
    std::map<std::string, std::optional<std::int64_t>> expected;
    for (int write = 0; write < 300; ++write) {
        // With 300 writes over 60 uids many profiles are overwritten, so an entry must move when
        // its xp changes, or when it gains or loses one.
        std::string uid = "u" + std::to_string(random() % 60);
        std::optional<std::int64_t> xp;
        // A draw that is a multiple of ten leaves the xp out; the others give -100 to 299.
        if (random() % 10 != 0)
            xp = static_cast<std::int64_t>(random() % 400) - 100; // ties and negatives
        nlohmann::json document = {{"name", uid}};
        if (xp)
            document["xp"] = *xp;
        ASSERT_TRUE(store->putProfile(uid, document.dump(), xp).ok());
        expected[uid] = xp;

        // Compares after writes 24, 49 and so on up to 299, which makes twelve checks on growing
        // data.
        if (write % 25 != 24)
            continue;
        // Pairs compare by xp first and then by uid, so equal xp is settled by uid, the order the
        // store must also follow.
        std::vector<std::pair<std::optional<std::int64_t>, std::string>> sorted;
        for (const auto& [key, value] : expected)
            sorted.emplace_back(value, key); // nullopt sorts first
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::string> wanted;
        // Takes the last ten in ascending order, or the whole list when it is shorter; going back
        // a fixed ten would then step before its beginning.
        for (auto it = sorted.end() - std::min<std::ptrdiff_t>(10, std::ssize(sorted)); it != sorted.end(); ++it)
            wanted.push_back(it->second);

        auto top = store->topByXp(10);
        ASSERT_TRUE(top.ok()) << top.status.message;
        std::vector<std::string> got;
        for (const auto& entry : top.value)
            got.push_back(entry.uid);
        ASSERT_EQ(got, wanted) << "after write " << write;
    }
}

TEST_P(StoreTest, ProfilesWithoutXpComeLowestAndFewerThanLimitAreAllReturned)
{
    ASSERT_TRUE(store->putProfile("a", R"({"xp":10})", 10).ok());
    ASSERT_TRUE(store->putProfile("b", R"({"name":"no xp"})", std::nullopt).ok());
    ASSERT_TRUE(store->putProfile("c", R"({"xp":-3})", -3).ok());
    auto top = store->topByXp(10);
    ASSERT_TRUE(top.ok());
    std::vector<std::string> got;
    for (const auto& entry : top.value)
        got.push_back(entry.uid);
    // Lowest first: b has no xp, c has -3 and a has 10. A limit of 10 with three profiles returns
    // just those three.
    EXPECT_EQ(got, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(nlohmann::json::parse(top.value[2].document), nlohmann::json::parse(R"({"xp":10})"));
}

TEST_P(StoreTest, ConfigValuesAreSetAndOverwritten)
{
    ASSERT_TRUE(store->setConfig("day1", "50").ok());
    ASSERT_TRUE(store->setConfig("config_sign_up_coins", "10000").ok());
    ASSERT_TRUE(store->setConfig("day1", "75").ok());
    auto values = store->config();
    ASSERT_TRUE(values.ok());
    // The values come back sorted by key, not in the order they were set, and day1 appears once
    // with its later value.
    EXPECT_EQ(values.value, (std::vector<std::pair<std::string, std::string>>{{"config_sign_up_coins", "10000"},
                                                                               {"day1", "75"}}));
}

TEST_P(StoreTest, EventsAreCountedByName)
{
    ASSERT_TRUE(store->addEvents("u1", {{"Mute", "{}"}, {"Game_Complete", R"({"score":3})"}}).ok());
    ASSERT_TRUE(store->addEvents("u2", {{"Mute", "{}"}}).ok());
    // An empty batch succeeds and adds nothing to the counts.
    ASSERT_TRUE(store->addEvents("u2", {}).ok());
    auto counts = store->eventCounts();
    ASSERT_TRUE(counts.ok());
    EXPECT_EQ(counts.value,
              (std::vector<std::pair<std::string, std::int64_t>>{{"Game_Complete", 1}, {"Mute", 2}}));
}

TEST_P(StoreTest, ValuesThatLookLikeSqlAreStoredAsText)
{
    // The quote would end a string literal if the uid were pasted into the statement. Passed as a
    // value it is plain text, so the profile is found under the same uid and the table still
    // answers.
    std::string uid = "x'); DROP TABLE profiles; --";
    ASSERT_TRUE(store->putProfile(uid, R"({"name":"'; DELETE FROM accounts; --"})", std::nullopt).ok());
    EXPECT_TRUE(store->profile(uid).value.has_value());
    EXPECT_EQ(store->topByXp(10).value.size(), 1u);
}

// The suffix from kindName tells in a test's name which database it ran on.
INSTANTIATE_TEST_SUITE_P(Adapters, StoreTest, testing::Values(DatabaseKind::sqlite, DatabaseKind::postgresql),
                         [](const auto& parameter) { return std::string(testing_support::kindName(parameter.param)); });

} // namespace
} // namespace storage

namespace storage {
namespace {

// The leaderboard must walk the xp index and stop after the limit, never sort
// every profile; SQLite says how it runs the adapter's statement.
TEST(SqliteStore, LeaderboardQueryWalksTheXpIndex)
{
    std::unique_ptr<testing_support::TestDatabase> database;
    CALLBREAK_OPEN_TEST_DATABASE(database, testing_support::DatabaseKind::sqlite);
    Status status;
    // The store lives only for this statement, so it is closed again before the plain connection
    // opens the file.
    ASSERT_TRUE(openStore(database->address(), status)) << status.message;
    sqlite3* connection = nullptr;
    // sqlite3_open takes a file name, so the first seven characters of the address are cut off.
    ASSERT_EQ(sqlite3_open(database->address().substr(7).c_str(), &connection), SQLITE_OK);
    sqlite3_stmt* plan = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(connection,
                                 "EXPLAIN QUERY PLAN SELECT uid, document FROM profiles ORDER BY xp DESC, uid DESC LIMIT 10",
                                 -1, &plan, nullptr),
              SQLITE_OK);
    // Column 3 of each plan row holds the readable description of one step.
    std::string steps;
    while (sqlite3_step(plan) == SQLITE_ROW)
        steps += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)) + std::string("\n");
    // The statement must be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(plan);
    sqlite3_close(connection);
    EXPECT_NE(steps.find("profiles_by_xp"), std::string::npos) << steps;
    // SQLite names a temporary B-tree in the plan when it has to sort rows itself, so its absence
    // shows that the index supplies the order.
    EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
}

} // namespace
} // namespace storage
