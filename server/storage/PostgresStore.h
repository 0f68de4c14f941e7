// The storage adapter on PostgreSQL through libpqxx, profiles as jsonb.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pqxx/connection>

#include "storage/GroupCommit.h"
#include "storage/Store.h"

namespace storage {

class PostgresStore final : public Store {
public:
    // Connects `connections` sessions to `address` and creates the schema.
    static std::unique_ptr<PostgresStore> open(const std::string& address, Status& status, int connections = 8);
    ~PostgresStore() override;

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
    std::unique_ptr<ProfileWatch> watchOtherProcesses(ProfileWriteListener& listener) override;
    Status setConfig(const std::string& key, const std::string& value) override;
    Result<std::vector<std::pair<std::string, std::string>>> config() override;
    Status addEvents(const std::string& uid, const std::vector<AnalyticsEvent>& events) override;
    Result<std::vector<std::pair<std::string, std::int64_t>>> eventCounts() override;

private:
    explicit PostgresStore(std::string connectionAddress);
    Status commitProfiles(std::span<const ProfileWrite* const> writes);

    // Runs `work` on a pooled connection and turns libpqxx exceptions into a
    // status, so none leaves the adapter. A broken connection is replaced on
    // the next use.
    Status withConnection(const std::function<void(pqxx::connection&)>& work);
    Result<std::optional<Account>> accountWhere(const char* sql, const std::string& value);

    std::string address;
    // Names this process in the notices of its profile writes.
    std::string origin;
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<std::unique_ptr<pqxx::connection>> idle;
    // One group commits at a time; the next one gathers meanwhile.
    GroupCommit profileWrites;
};

} // namespace storage
