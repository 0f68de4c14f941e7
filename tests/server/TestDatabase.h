// A fresh, empty database for one test: an SQLite file in a temporary
// folder, or a database of its own on the PostgreSQL server named by
// CALLBREAK_TEST_POSTGRES. Removed again when the test ends.
#pragma once

#include <memory>
#include <string>

namespace testing_support {

enum class DatabaseKind { sqlite, postgresql };

class TestDatabase {
public:
    // Null with `why` set when the kind cannot be had here (PostgreSQL
    // without CALLBREAK_TEST_POSTGRES); the caller skips with that text.
    // A set but unreachable server is a failure, reported through `why` too,
    // with `unavailable` left false.
    static std::unique_ptr<TestDatabase> create(DatabaseKind kind, std::string& why, bool& unavailable);
    ~TestDatabase();

    // The address for storage::openStore.
    const std::string& address() const { return storeAddress; }
    // A temporary folder of the test, removed with the database.
    const std::string& folder() const { return temporaryFolder; }

private:
    TestDatabase() = default;
    DatabaseKind kind = DatabaseKind::sqlite;
    std::string storeAddress;
    std::string temporaryFolder;
    std::string adminAddress;
    std::string databaseName;
};

const char* kindName(DatabaseKind kind);

} // namespace testing_support

// Opens a test database of `kind` into `database` or skips / fails the test.
#define CALLBREAK_OPEN_TEST_DATABASE(database, kind)                                                   \
    do {                                                                                               \
        std::string why_;                                                                              \
        bool unavailable_ = false;                                                                     \
        database = ::testing_support::TestDatabase::create(kind, why_, unavailable_);                  \
        if (!database && unavailable_)                                                                 \
            GTEST_SKIP() << why_;                                                                      \
        ASSERT_TRUE(database) << why_;                                                                 \
    } while (false)
