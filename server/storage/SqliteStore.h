// The storage adapter on one SQLite file in WAL mode.
#pragma once

#include <memory>
#include <mutex>
#include <string>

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
    Status setConfig(const std::string& key, const std::string& value) override;
    Result<std::vector<std::pair<std::string, std::string>>> config() override;
    Status addEvents(const std::string& uid, const std::vector<AnalyticsEvent>& events) override;
    Result<std::vector<std::pair<std::string, std::int64_t>>> eventCounts() override;

private:
    explicit SqliteStore(sqlite3* opened) : database(opened) {}
    Result<std::optional<Account>> accountWhere(const char* sql, const std::string& value);

    // One connection, one statement at a time: SQLite writes serially anyway,
    // and WAL lets the file be read by operators' tools meanwhile.
    std::mutex mutex;
    sqlite3* database;
};

} // namespace storage
