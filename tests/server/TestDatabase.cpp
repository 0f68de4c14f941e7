// Per-test databases: temporary SQLite files, or PostgreSQL databases
// created and dropped on the test cluster.
#include "TestDatabase.h"

#include <pqxx/pqxx>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace testing_support {
namespace {

// Creates and removes the storage behind one test. TestDatabase::create makes a temporary folder
// for either kind, then either names an SQLite file inside it or creates a uniquely named
// PostgreSQL database through an admin connection. The destructor undoes whatever the filled-in
// fields record, so it also cleans up when create gives up halfway and returns null.
std::string makeTemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "callbreak-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so on success `pattern` itself holds the new folder's
    // path.
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

// Replaces the database name of a "postgresql://host:port/name?options"
// address, keeping the options.
std::string withDatabase(const std::string& address, const std::string& name)
{
    auto scheme = address.find("://");
    auto slash = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    auto query = address.find('?');
    std::string head = address.substr(0, slash == std::string::npos ? std::min(query, address.size()) : slash);
    std::string tail = query == std::string::npos ? std::string() : address.substr(query);
    return head + "/" + name + tail;
}

} // namespace

const char* kindName(DatabaseKind kind) { return kind == DatabaseKind::sqlite ? "sqlite" : "postgresql"; }

std::unique_ptr<TestDatabase> TestDatabase::create(DatabaseKind kind, std::string& why, bool& unavailable)
{
    std::unique_ptr<TestDatabase> database(new TestDatabase);
    database->kind = kind;
    database->temporaryFolder = makeTemporaryFolder();
    if (database->temporaryFolder.empty()) {
        why = "cannot create a temporary folder";
        return nullptr;
    }
    if (kind == DatabaseKind::sqlite) {
        database->storeAddress = "sqlite:" + database->temporaryFolder + "/backend.db";
        return database;
    }
    const char* server = std::getenv("CALLBREAK_TEST_POSTGRES");
    if (server == nullptr || *server == '\0') {
        why = "CALLBREAK_TEST_POSTGRES is not set: PostgreSQL tests skipped (scripts/test starts a server and sets it)";
        // Only ever set to true here, so the caller must pass it in as false to tell a skip from a
        // failure.
        unavailable = true;
        return nullptr;
    }
    std::random_device entropy;
    // Process id and random number together keep test processes sharing one server from colliding.
    database->databaseName = "callbreak_test_" + std::to_string(getpid()) + "_" + std::to_string(entropy());
    database->adminAddress = server;
    try {
        pqxx::connection admin(database->adminAddress);
        // PostgreSQL refuses CREATE DATABASE inside a transaction block, hence nontransaction; the
        // same holds for the drop.
        pqxx::nontransaction work(admin);
        work.exec("CREATE DATABASE " + work.quote_name(database->databaseName));
    } catch (const std::exception& error) {
        why = std::string("CALLBREAK_TEST_POSTGRES is set but the server cannot be used: ") + error.what();
        // An empty name tells the destructor that there is no database to drop.
        database->databaseName.clear();
        return nullptr;
    }
    database->storeAddress = withDatabase(database->adminAddress, database->databaseName);
    return database;
}

TestDatabase::~TestDatabase()
{
    if (!databaseName.empty()) {
        try {
            // Connects to the admin address because a session cannot drop the database it is
            // connected to. FORCE ends sessions still open on it, which would otherwise make the
            // drop fail.
            pqxx::connection admin(adminAddress);
            pqxx::nontransaction work(admin);
            work.exec("DROP DATABASE IF EXISTS " + work.quote_name(databaseName) + " WITH (FORCE)");
        } catch (const std::exception&) {
            // The throwaway cluster goes away with the test run anyway.
        }
    }
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    if (!temporaryFolder.empty())
        std::filesystem::remove_all(temporaryFolder, ignored);
}

} // namespace testing_support
