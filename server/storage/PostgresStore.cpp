// PostgreSQL adapter: parameterised statements, a small connection pool.
#include "storage/PostgresStore.h"

#include <pqxx/pqxx>

#include <random>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "storage/PostgresWatch.h"

namespace storage {
namespace {

// uid sorts byte-wise ("C") so that ties in xp break in the same order as in
// the SQLite adapter.
constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  uid TEXT COLLATE "C" PRIMARY KEY,
  is_anonymous BOOLEAN NOT NULL,
  provider_subject TEXT UNIQUE,
  display_name TEXT NOT NULL,
  photo_url TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS profiles (
  uid TEXT COLLATE "C" PRIMARY KEY,
  document JSONB NOT NULL,
  xp BIGINT
);
CREATE INDEX IF NOT EXISTS profiles_by_xp ON profiles (xp NULLS FIRST, uid);
CREATE TABLE IF NOT EXISTS config (
  key TEXT COLLATE "C" PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS analytics_events (
  id BIGSERIAL PRIMARY KEY,
  uid TEXT NOT NULL,
  name TEXT COLLATE "C" NOT NULL,
  parameters JSONB NOT NULL,
  at TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS analytics_by_name ON analytics_events (name);
)sql";

// accountWhere appends its condition to this text and fills Account in the order of these columns,
// so a column added or moved here must change there too. COALESCE turns the NULL of an account
// without a provider into an empty string.
constexpr const char* accountColumns = "SELECT uid, is_anonymous, COALESCE(provider_subject, ''), display_name, "
                                       "photo_url FROM accounts WHERE ";

// An empty text goes to libpqxx as a null pointer and so into the table as NULL. provider_subject
// is UNIQUE, which lets many rows hold NULL but only one hold an empty string, so a second account
// without a provider would otherwise be refused. The pointer borrows from `text`, which must
// outlive the call that uses it.
const char* nullIfEmpty(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// Names this process in its notices of profile writes.
std::string randomOrigin()
{
    std::random_device entropy;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string origin;
    for (int i = 0; i < 32; ++i)
        origin += "0123456789abcdef"[digit(entropy)];
    return origin;
}

// The group as one JSON array of [uid, document text, xp], the last write
// of each uid only: one statement may not change a row twice. Documents
// travel as JSON strings, so that no document text can change the array.
std::string groupAsJson(std::span<const ProfileWrite* const> writes)
{
    std::unordered_map<std::string_view, const ProfileWrite*> last;
    for (const ProfileWrite* write : writes)
        last[write->uid] = write;
    std::string text = "[";
    for (const ProfileWrite* write : writes) {
        // The first pass left the last write of each uid in the map; this one keeps a write only
        // if it is that very object. Writes (a, xp 1), (b, no xp), (a, xp 2) with documents {}
        // give [["b","{}",null],["a","{}",2]].
        if (last[write->uid] != write)
            continue;
        if (text.size() > 1)
            text += ",";
        text += nlohmann::json::array({write->uid, write->document, write->xp ? nlohmann::json(*write->xp) : nullptr})
                    .dump();
    }
    return text + "]";
}

} // namespace

PostgresStore::PostgresStore(std::string connectionAddress)
    : address(std::move(connectionAddress)), origin(randomOrigin()),
      profileWrites([this](auto writes) { return commitProfiles(writes); })
{
}

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& address, Status& status, int connections)
{
    std::unique_ptr<PostgresStore> store(new PostgresStore(address));
    try {
        // `connections` must be at least 1: the schema runs on the front one, and withConnection
        // waits until a connection is idle.
        for (int i = 0; i < connections; ++i)
            store->idle.push_back(std::make_unique<pqxx::connection>(address));
        pqxx::work work(*store->idle.front());
        // Several servers may start at once on one database.
        work.exec("SELECT pg_advisory_xact_lock(7305)");
        // Still under the advisory lock, which ends with the transaction: a second server waits
        // for the lock until the tables are committed and then finds them present. A failure
        // halfway rolls back the whole schema.
        work.exec(schema);
        work.commit();
    } catch (const std::exception& error) {
        // The address may hold a password: report the cause, not the address.
        status = Status::failure(std::string("cannot use PostgreSQL database: ") + error.what());
        return nullptr;
    }
    status = Status::success();
    return store;
}

PostgresStore::~PostgresStore() = default;

Status PostgresStore::withConnection(const std::function<void(pqxx::connection&)>& work)
{
    // Once out of the pool, the connection belongs to this thread alone, so the mutex is held only
    // to take it and to give it back. `work` must not call withConnection again: with the whole
    // pool in use by such calls, each would wait for another to finish.
    std::unique_ptr<pqxx::connection> connection;
    {
        std::unique_lock lock(mutex);
        returned.wait(lock, [this] { return !idle.empty(); });
        connection = std::move(idle.back());
        idle.pop_back();
    }
    Status status;
    try {
        // A slot is null after a broken connection was dropped below. Connecting here, inside the
        // try, makes a failure to reconnect an ordinary failed status for this caller, and the
        // slot goes back for the next one to try again.
        if (!connection || !connection->is_open())
            connection = std::make_unique<pqxx::connection>(address);
        work(*connection);
    } catch (const pqxx::integrity_constraint_violation& error) {
        // A duplicate key or provider subject gets a status of its own, so that callers can tell
        // it from a database failure. This handler and the next must come before the one for
        // std::exception, which would catch their types as well.
        status = Status::conflict(std::string("postgresql: ") + error.what());
    } catch (const pqxx::broken_connection& error) {
        // The failed work is not repeated, since a connection lost during a commit leaves open
        // whether the commit took effect.
        connection.reset();
        status = Status::failure(std::string("postgresql: ") + error.what());
    } catch (const std::exception& error) {
        status = Status::failure(std::string("postgresql: ") + error.what());
    }
    {
        std::lock_guard lock(mutex);
        // The slot returns even when it is null. Were it left out, the pool would shrink with each
        // lost connection until every caller waited for ever.
        idle.push_back(std::move(connection));
    }
    returned.notify_one();
    return status;
}

Status PostgresStore::createAccount(const Account& account)
{
    return withConnection([&](pqxx::connection& connection) {
        pqxx::work work(connection);
        work.exec_params("INSERT INTO accounts (uid, is_anonymous, provider_subject, display_name, photo_url) "
                         "VALUES ($1, $2, $3, $4, $5)",
                         account.uid, account.isAnonymous, nullIfEmpty(account.providerSubject),
                         account.displayName, account.photoUrl);
        work.commit();
    });
}

// `condition` becomes part of the SQL, so it must be a fixed text with one $1; the value travels
// separately as that parameter. No row is a success with an empty value. Both conditions in use
// test unique columns, so the first row is the only one.
Result<std::optional<Account>> PostgresStore::accountWhere(const char* condition, const std::string& value)
{
    Result<std::optional<Account>> result;
    result.status = withConnection([&](pqxx::connection& connection) {
        pqxx::read_transaction work(connection);
        auto rows = work.exec_params(std::string(accountColumns) + condition, value);
        if (!rows.empty())
            result.value = Account{rows[0][0].as<std::string>(), rows[0][1].as<bool>(),
                                   rows[0][2].as<std::string>(), rows[0][3].as<std::string>(),
                                   rows[0][4].as<std::string>()};
    });
    return result;
}

Result<std::optional<Account>> PostgresStore::accountByUid(const std::string& uid)
{
    return accountWhere("uid = $1", uid);
}

Result<std::optional<Account>> PostgresStore::accountByProvider(const std::string& subject)
{
    return accountWhere("provider_subject = $1", subject);
}

Status PostgresStore::linkProvider(const std::string& uid, const std::string& subject,
                                   const std::string& displayName, const std::string& photoUrl)
{
    bool changed = false;
    Status status = withConnection([&](pqxx::connection& connection) {
        pqxx::work work(connection);
        // The WHERE clause lets an account gain its first identity or repeat the one it has, which
        // refreshes name and photo, but not swap one for another. A subject that belongs to a
        // different account breaks the UNIQUE rule and comes back as a conflict from
        // withConnection.
        auto result = work.exec_params(
            "UPDATE accounts SET provider_subject = $1, is_anonymous = false, display_name = $2, photo_url = $3 "
            "WHERE uid = $4 AND (provider_subject IS NULL OR provider_subject = $1)",
            subject, displayName, photoUrl, uid);
        changed = result.affected_rows() > 0;
        work.commit();
    });
    if (status.ok() && !changed)
        return Status::conflict("account " + uid + " is missing or has another identity");
    return status;
}

Status PostgresStore::addSession(const std::string& tokenHash, const Session& session)
{
    return withConnection([&](pqxx::connection& connection) {
        pqxx::work work(connection);
        work.exec_params("INSERT INTO sessions (token_hash, uid, expires_at) VALUES ($1, $2, $3)", tokenHash,
                         session.uid, session.expiresAt);
        work.commit();
    });
}

Result<std::optional<Session>> PostgresStore::sessionByHash(const std::string& tokenHash)
{
    Result<std::optional<Session>> result;
    result.status = withConnection([&](pqxx::connection& connection) {
        pqxx::read_transaction work(connection);
        auto rows = work.exec_params("SELECT uid, expires_at FROM sessions WHERE token_hash = $1", tokenHash);
        if (!rows.empty())
            result.value = Session{rows[0][0].as<std::string>(), rows[0][1].as<std::int64_t>()};
    });
    return result;
}

Status PostgresStore::removeSession(const std::string& tokenHash)
{
    return withConnection([&](pqxx::connection& connection) {
        pqxx::work work(connection);
        work.exec_params("DELETE FROM sessions WHERE token_hash = $1", tokenHash);
        work.commit();
    });
}

Status PostgresStore::removeExpiredSessions(std::int64_t now)
{
    return withConnection([&](pqxx::connection& connection) {
        pqxx::work work(connection);
        // A session ends at the very moment it names: with now = 100, rows with 99 and 100 go and
        // 101 stays.
        work.exec_params("DELETE FROM sessions WHERE expires_at <= $1", now);
        work.commit();
    });
}

Status PostgresStore::putProfile(const std::string& uid, const std::string& document,
                                 std::optional<std::int64_t> xp)
{
    // The temporary lives until write returns, and write returns only when the commit is decided,
    // so the queue may hold a pointer to it. commitProfiles runs on the thread of whichever caller
    // leads the group.
    return profileWrites.write(ProfileWrite{uid, document, xp});
}

Status PostgresStore::commitProfiles(std::span<const ProfileWrite* const> writes)
{
    const std::string group = groupAsJson(writes);
    const std::string notices = nlohmann::json(profileWriteNotices(origin, writes)).dump();
    return withConnection([&](pqxx::connection& connection) {
        pqxx::work work(connection);
        // One statement stores the whole group in one round trip. For each inner array w, ->>
        // yields text, and a JSON null in third place becomes SQL NULL, so a write without xp
        // clears an older value.
        work.exec_params("INSERT INTO profiles (uid, document, xp) "
                         "SELECT w->>0, (w->>1)::jsonb, (w->>2)::bigint FROM json_array_elements($1::json) AS w "
                         "ON CONFLICT (uid) DO UPDATE SET document = excluded.document, xp = excluded.xp",
                         group);
        // Delivered to the other processes when, and only if, this commits.
        work.exec_params("SELECT pg_notify($1, notice) FROM json_array_elements_text($2::json) AS notice",
                         profileWriteChannel, notices);
        work.commit();
    });
}

std::unique_ptr<ProfileWatch> PostgresStore::watchOtherProcesses(ProfileWriteListener& listener)
{
    return startPostgresWatch(address, origin, listener);
}

Result<std::optional<std::string>> PostgresStore::profile(const std::string& uid)
{
    Result<std::optional<std::string>> result;
    result.status = withConnection([&](pqxx::connection& connection) {
        pqxx::read_transaction work(connection);
        // jsonb keeps the value, not the text: spacing, key order and repeated keys may differ
        // from what putProfile was given.
        auto rows = work.exec_params("SELECT document::text FROM profiles WHERE uid = $1", uid);
        if (!rows.empty())
            result.value = rows[0][0].as<std::string>();
    });
    return result;
}

Result<std::vector<ProfileEntry>> PostgresStore::topByXp(int limit)
{
    Result<std::vector<ProfileEntry>> result;
    result.status = withConnection([&](pqxx::connection& connection) {
        pqxx::read_transaction work(connection);
        // The backward walk of profiles_by_xp: highest xp first, no-xp last.
        auto rows = work.exec_params(
            "SELECT uid, document::text FROM profiles ORDER BY xp DESC NULLS LAST, uid DESC LIMIT $1", limit);
        // Read backwards, so the result runs from the lowest of the chosen profiles to the
        // highest. With xp a=10, b=30, c=20 and limit 2 the query yields b, c and the caller gets
        // c, b.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            result.value.push_back(ProfileEntry{(*row)[0].as<std::string>(), (*row)[1].as<std::string>()});
    });
    return result;
}

Status PostgresStore::setConfig(const std::string& key, const std::string& value)
{
    return withConnection([&](pqxx::connection& connection) {
        pqxx::work work(connection);
        work.exec_params("INSERT INTO config (key, value) VALUES ($1, $2) "
                         "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                         key, value);
        work.commit();
    });
}

Result<std::vector<std::pair<std::string, std::string>>> PostgresStore::config()
{
    Result<std::vector<std::pair<std::string, std::string>>> result;
    result.status = withConnection([&](pqxx::connection& connection) {
        pqxx::read_transaction work(connection);
        for (const auto& row : work.exec("SELECT key, value FROM config ORDER BY key"))
            result.value.emplace_back(row[0].as<std::string>(), row[1].as<std::string>());
    });
    return result;
}

Status PostgresStore::addEvents(const std::string& uid, const std::vector<AnalyticsEvent>& events)
{
    return withConnection([&](pqxx::connection& connection) {
        pqxx::work work(connection);
        // The batch is one transaction: parameters that are not valid JSON fail the cast, and then
        // no event is stored. The column `at` takes its default, now(), which is the start of the
        // transaction, so all events of a batch share one time.
        for (const auto& event : events)
            work.exec_params("INSERT INTO analytics_events (uid, name, parameters) VALUES ($1, $2, $3::jsonb)", uid,
                             event.name, event.parameters);
        work.commit();
    });
}

Result<std::vector<std::pair<std::string, std::int64_t>>> PostgresStore::eventCounts()
{
    Result<std::vector<std::pair<std::string, std::int64_t>>> result;
    result.status = withConnection([&](pqxx::connection& connection) {
        pqxx::read_transaction work(connection);
        for (const auto& row : work.exec("SELECT name, COUNT(*) FROM analytics_events GROUP BY name ORDER BY name"))
            result.value.emplace_back(row[0].as<std::string>(), row[1].as<std::int64_t>());
    });
    return result;
}

} // namespace storage
