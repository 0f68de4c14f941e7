// The storage adapter on one SQLite file in WAL mode.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "storage/GroupCommit.h"
#include "storage/Store.h"

struct sqlite3;

namespace storage {

class SqliteStore final : public Store {
public:
    // Opens (creating when missing) the file at `path` and its schema.
    static std::unique_ptr<SqliteStore> open(const std::string& path, Status& status);
    ~SqliteStore() override;

    Status createAccount(const Account& account) override;
    Result<std::optional<Account>> accountByUid(const std::string& uid) override;
    Result<std::optional<Account>> accountByProvider(const std::string& subject) override;
    Status linkProvider(const std::string& uid, const std::string& subject, const std::string& displayName,
                        const std::string& photoUrl) override;
    Status addSession(const std::string& tokenHash, const Session& session) override;
    Result<std::optional<Session>> sessionByHash(const std::string& tokenHash) override;
    Status removeSession(const std::string& tokenHash) override;
    Status removeExpiredSessions(std::int64_t now) override;
    Status putProfile(const std::string& uid, const std::string& document, std::optional<std::int64_t> xp) override;
    Result<std::optional<std::string>> profile(const std::string& uid) override;
    Result<std::vector<ProfileEntry>> topByXp(int limit) override;
    // One process per SQLite database: there are no others to hear.
    std::unique_ptr<ProfileWatch> watchOtherProcesses(ProfileWriteListener&) override { return nullptr; }
    Status setConfig(const std::string& key, const std::string& value) override;
    Result<std::vector<std::pair<std::string, std::string>>> config() override;
    Status addEvents(const std::string& uid, const std::vector<AnalyticsEvent>& events) override;
    Result<std::vector<std::pair<std::string, std::int64_t>>> eventCounts() override;

private:
    explicit SqliteStore(sqlite3* opened)
        : database(opened), profileWrites([this](auto writes) { return commitProfiles(writes); })
    {
    }
    Result<std::optional<Account>> accountWhere(const char* sql, const std::string& value);
    Status commitProfiles(std::span<const ProfileWrite* const> writes);
    // Ends the open transaction, rolling it back when the commit fails.
    Status commitOrRollBack();

    // One connection, one statement at a time: SQLite writes serially anyway,
    // and WAL lets the file be read by operators' tools meanwhile.
    std::mutex mutex;
    sqlite3* database;
    // Concurrent profile saves share one transaction: SQLite commits one
    // transaction at a time, whatever its size.
    GroupCommit profileWrites;
};

} // namespace storage
