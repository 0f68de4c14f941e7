// The storage interface of the backend service: accounts, sessions, profile
// documents, remote values and analytics counts. The SQLite and PostgreSQL
// adapters implement it with the same schema and pass the same tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace storage {

struct Status {
    enum class Code { ok, conflict, failed };
    Code code = Code::ok;
    std::string message;

    bool ok() const { return code == Code::ok; }
    static Status success() { return {}; }
    static Status conflict(std::string text) { return {Code::conflict, std::move(text)}; }
    static Status failure(std::string text) { return {Code::failed, std::move(text)}; }
};

// A value, or the status that explains why there is none.
template <class T>
struct Result {
    Status status;
    T value{};
    bool ok() const { return status.ok(); }
};

struct Account {
    std::string uid;
    bool isAnonymous = true;
    // The sign-in provider's subject once an identity is attached; "" for none.
    std::string providerSubject;
    std::string displayName;
    std::string photoUrl;
    bool operator==(const Account&) const = default;
};

struct Session {
    std::string uid;
    std::int64_t expiresAt = 0; // Unix seconds
};

struct ProfileEntry {
    std::string uid;
    std::string document; // JSON object text
    bool operator==(const ProfileEntry&) const = default;
};

// A profile write another process made, as much as the leaderboard needs.
struct WrittenProfile {
    std::string uid;
    std::optional<std::int64_t> xp;
    bool operator==(const WrittenProfile&) const = default;
};

// Hears of the profile writes that other processes commit to the same
// database. Called on a thread of the store's, one call at a time.
class ProfileWriteListener {
public:
    virtual ~ProfileWriteListener() = default;
    virtual void profilesWritten(const std::vector<WrittenProfile>& writes) = 0;
    // The store may have missed writes (at the start of watching, and after
    // its connection to the database was lost and made again): re-read what
    // depends on them.
    virtual void writesMayHaveBeenMissed() = 0;
};

// Watching ends when this is destroyed; no call reaches the listener after.
class ProfileWatch {
public:
    virtual ~ProfileWatch() = default;
};

struct AnalyticsEvent {
    std::string name;
    std::string parameters; // JSON object text
};

// Every call is safe from several threads at once. Statements take their
// values as parameters; no value is ever spliced into SQL text. A call that
// returns success has committed durably enough to survive the process being
// killed right after it.
class Store {
public:
    virtual ~Store() = default;

    // Conflict when the uid or the provider subject is taken.
    virtual Status createAccount(const Account& account) = 0;
    // `value` is nullopt when there is no such account.
    virtual Result<std::optional<Account>> accountByUid(const std::string& uid) = 0;
    virtual Result<std::optional<Account>> accountByProvider(const std::string& subject) = 0;
    // Attaches a provider identity and makes the account a non-guest. Conflict
    // when the subject is attached to another account or the account already
    // has a different one.
    virtual Status linkProvider(const std::string& uid, const std::string& subject,
                                const std::string& displayName, const std::string& photoUrl) = 0;

    // Sessions are kept by the hash of their token only.
    virtual Status addSession(const std::string& tokenHash, const Session& session) = 0;
    virtual Result<std::optional<Session>> sessionByHash(const std::string& tokenHash) = 0;
    virtual Status removeSession(const std::string& tokenHash) = 0;
    // Deletes every session that expired at or before `now`.
    virtual Status removeExpiredSessions(std::int64_t now) = 0;

    // Replaces the profile document of `uid`. `xp` is the sort key of the
    // leaderboard: the document's whole-number "xp", nullopt when it has none.
    // Concurrent calls share transactions (group commit); each returns once
    // the transaction that holds its write has committed.
    virtual Status putProfile(const std::string& uid, const std::string& document,
                              std::optional<std::int64_t> xp) = 0;
    virtual Result<std::optional<std::string>> profile(const std::string& uid) = 0;
    // The `limit` profiles last in ascending order of (xp, uid), profiles
    // without xp counting as lowest; delivered in that ascending order.
    // Served from the xp index, never by scanning every profile.
    virtual Result<std::vector<ProfileEntry>> topByXp(int limit) = 0;
    // Tells `listener` (which must outlive the watch) of the profile writes
    // of other processes on this database. Null where the database serves
    // one process only (SQLite).
    virtual std::unique_ptr<ProfileWatch> watchOtherProcesses(ProfileWriteListener& listener) = 0;

    // Remote values, as JSON value texts by key, in key order.
    virtual Status setConfig(const std::string& key, const std::string& value) = 0;
    virtual Result<std::vector<std::pair<std::string, std::string>>> config() = 0;

    // Stores the events of one batch together (all or none).
    virtual Status addEvents(const std::string& uid, const std::vector<AnalyticsEvent>& events) = 0;
    // Number of stored events by name, in name order.
    virtual Result<std::vector<std::pair<std::string, std::int64_t>>> eventCounts() = 0;
};

// Opens "sqlite:PATH" or a "postgresql://" (or "postgres://") address and
// creates the schema when missing. Null with `status` explaining on failure.
std::unique_ptr<Store> openStore(std::string_view address, Status& status);

} // namespace storage
