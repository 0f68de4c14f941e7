// SQLite adapter: prepared statements with bound values, WAL journal.
#include "storage/SqliteStore.h"

#include <sqlite3.h>

#include <ctime>

namespace storage {
namespace {

// Runs at each open. IF NOT EXISTS leaves tables that are already there as they are, so a column
// changed here does not reach an existing database. TEXT compares byte-wise by default, and SQLite
// fills in analytics_events.id when an insert omits it.
constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  uid TEXT PRIMARY KEY,
  is_anonymous INTEGER NOT NULL,
  provider_subject TEXT UNIQUE,
  display_name TEXT NOT NULL,
  photo_url TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS profiles (
  uid TEXT PRIMARY KEY,
  document TEXT NOT NULL,
  xp INTEGER
);
CREATE INDEX IF NOT EXISTS profiles_by_xp ON profiles (xp, uid);
CREATE TABLE IF NOT EXISTS config (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS analytics_events (
  id INTEGER PRIMARY KEY,
  uid TEXT NOT NULL,
  name TEXT NOT NULL,
  parameters TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS analytics_by_name ON analytics_events (name);
)sql";

// One prepared statement; values are bound by position, starting at 1.
class Statement {
public:
    Statement(sqlite3* connection, const char* sql) : database(connection)
    {
        // A failed prepare is kept as a null statement instead of being reported here. The binds
        // then do nothing and step returns SQLITE_ERROR, so run and failure still read the
        // prepare's message from the connection.
        if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK)
            statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the argument need not outlive the call.
        // `bound` advances with each bind, so values must be bound in the order of the question
        // marks.
        if (statement)
            sqlite3_bind_text(statement, ++bound, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(std::int64_t number)
    {
        if (statement)
            sqlite3_bind_int64(statement, ++bound, number);
        return *this;
    }
    Statement& bind(std::optional<std::int64_t> number)
    {
        if (!statement)
            return *this;
        if (number)
            sqlite3_bind_int64(statement, ++bound, *number);
        else
            sqlite3_bind_null(statement, ++bound);
        return *this;
    }
    Statement& bindNullIfEmpty(const std::string& text)
    {
        // NULL rather than an empty string, because the UNIQUE provider_subject admits many NULLs
        // but a single ''.
        if (text.empty() && statement) {
            sqlite3_bind_null(statement, ++bound);
            return *this;
        }
        return bind(text);
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return statement ? sqlite3_step(statement) : SQLITE_ERROR; }
    // Ready to run again with new values.
    void reset()
    {
        // A statement must be reset before it takes new values. Clearing drops the old ones, and
        // with `bound` at 0 the next bind fills position 1 again.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        bound = 0;
    }

    std::string text(int column) const
    {
        // Columns count from 0, unlike bound values. The text is fetched before its length,
        // because sqlite3_column_bytes then gives the size of that very form. NULL reads as an
        // empty string.
        auto* bytes = sqlite3_column_text(statement, column);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                                   static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                     : std::string();
    }
    std::int64_t number(int column) const { return sqlite3_column_int64(statement, column); }

    Status failure() const { return Status::failure(std::string("sqlite: ") + sqlite3_errmsg(database)); }

    // Runs a statement that returns no rows.
    Status run()
    {
        int code = step();
        if (code == SQLITE_DONE)
            return Status::success();
        // The low byte of a result code is its primary code, so extended codes match as well:
        // 2067, a UNIQUE violation, is 8 * 256 + 19, and 19 is SQLITE_CONSTRAINT.
        if ((code & 0xff) == SQLITE_CONSTRAINT)
            return Status::conflict(std::string("sqlite: ") + sqlite3_errmsg(database));
        return failure();
    }

private:
    sqlite3* database;
    sqlite3_stmt* statement = nullptr;
    int bound = 0;
};

Status execute(sqlite3* database, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(database, sql, nullptr, nullptr, &error) == SQLITE_OK)
        return Status::success();
    Status status = Status::failure(std::string("sqlite: ") + (error ? error : "unknown error"));
    sqlite3_free(error);
    return status;
}

// Relies on the column order of the SELECTs in accountByUid and accountByProvider.
Account accountFrom(const Statement& row)
{
    return Account{row.text(0), row.number(1) != 0, row.text(2), row.text(3), row.text(4)};
}

} // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, Status& status)
{
    sqlite3* database = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &database,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // The store takes the handle before the code is checked, since sqlite3_open_v2 usually yields
    // one even on failure and it must be closed. The error message is read while the store still
    // holds the handle open.
    std::unique_ptr<SqliteStore> store(new SqliteStore(database));
    if (code != SQLITE_OK) {
        status = Status::failure("cannot open SQLite database " + path + ": " + sqlite3_errmsg(database));
        return nullptr;
    }
    // WAL with NORMAL sync: a commit is in the log (and the operating
    // system's cache) before the call returns, so a killed process loses
    // nothing; only a power cut may drop the last commits.
    status = execute(database, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    if (status.ok()) {
        // When another connection has the database locked, a statement waits up to 5000
        // milliseconds before it fails as busy.
        sqlite3_busy_timeout(database, 5000);
        status = execute(database, schema);
    }
    if (!status.ok()) {
        status.message = "cannot use SQLite database " + path + ": " + status.message;
        return nullptr;
    }
    return store;
}

// sqlite3_close refuses while statements are not finalized. The methods keep each Statement local,
// so none is left by now.
SqliteStore::~SqliteStore() { sqlite3_close(database); }

Status SqliteStore::createAccount(const Account& account)
{
    // The mutex covers the whole call, not only the step: error messages, the change count and an
    // open transaction belong to the shared connection, and another thread's statement in between
    // would alter them or join the transaction. The locks below have the same reason.
    std::lock_guard lock(mutex);
    return Statement(database, "INSERT INTO accounts (uid, is_anonymous, provider_subject, display_name, photo_url) "
                               "VALUES (?, ?, ?, ?, ?)")
        .bind(account.uid)
        .bind(std::int64_t{account.isAnonymous})
        .bindNullIfEmpty(account.providerSubject)
        .bind(account.displayName)
        .bind(account.photoUrl)
        .run();
}

Result<std::optional<Account>> SqliteStore::accountWhere(const char* sql, const std::string& value)
{
    std::lock_guard lock(mutex);
    Statement query(database, sql);
    query.bind(value);
    int code = query.step();
    // A row is a hit, SQLITE_DONE without one is a success with no value, and anything else is an
    // error. sessionByHash and profile follow the same pattern.
    if (code == SQLITE_ROW)
        return {Status::success(), accountFrom(query)};
    if (code == SQLITE_DONE)
        return {Status::success(), std::nullopt};
    return {query.failure(), std::nullopt};
}

Result<std::optional<Account>> SqliteStore::accountByUid(const std::string& uid)
{
    return accountWhere("SELECT uid, is_anonymous, COALESCE(provider_subject, ''), display_name, photo_url "
                        "FROM accounts WHERE uid = ?",
                        uid);
}

Result<std::optional<Account>> SqliteStore::accountByProvider(const std::string& subject)
{
    return accountWhere("SELECT uid, is_anonymous, COALESCE(provider_subject, ''), display_name, photo_url "
                        "FROM accounts WHERE provider_subject = ?",
                        subject);
}

Status SqliteStore::linkProvider(const std::string& uid, const std::string& subject, const std::string& displayName,
                                 const std::string& photoUrl)
{
    std::lock_guard lock(mutex);
    Statement update(database, "UPDATE accounts SET provider_subject = ?, is_anonymous = 0, display_name = ?, "
                               "photo_url = ? WHERE uid = ? AND (provider_subject IS NULL OR provider_subject = ?)");
    // Each question mark takes its own value, so `subject` is bound twice: first as the new
    // identity, last for the check that the account has none or this same one.
    update.bind(subject).bind(displayName).bind(photoUrl).bind(uid).bind(subject);
    Status status = update.run();
    // No changed row means that the uid is unknown or has another subject. The count is that of
    // the connection's latest change, so it is read under the same lock and only after a success.
    // A subject held by another account has already failed in run as a conflict.
    if (status.ok() && sqlite3_changes(database) == 0)
        return Status::conflict("account " + uid + " is missing or has another identity");
    return status;
}

Status SqliteStore::addSession(const std::string& tokenHash, const Session& session)
{
    std::lock_guard lock(mutex);
    return Statement(database, "INSERT INTO sessions (token_hash, uid, expires_at) VALUES (?, ?, ?)")
        .bind(tokenHash)
        .bind(session.uid)
        .bind(session.expiresAt)
        .run();
}

Result<std::optional<Session>> SqliteStore::sessionByHash(const std::string& tokenHash)
{
    std::lock_guard lock(mutex);
    Statement query(database, "SELECT uid, expires_at FROM sessions WHERE token_hash = ?");
    query.bind(tokenHash);
    int code = query.step();
    if (code == SQLITE_ROW)
        return {Status::success(), Session{query.text(0), query.number(1)}};
    if (code == SQLITE_DONE)
        return {Status::success(), std::nullopt};
    return {query.failure(), std::nullopt};
}

Status SqliteStore::removeSession(const std::string& tokenHash)
{
    std::lock_guard lock(mutex);
    return Statement(database, "DELETE FROM sessions WHERE token_hash = ?").bind(tokenHash).run();
}

Status SqliteStore::removeExpiredSessions(std::int64_t now)
{
    std::lock_guard lock(mutex);
    return Statement(database, "DELETE FROM sessions WHERE expires_at <= ?").bind(now).run();
}

Status SqliteStore::putProfile(const std::string& uid, const std::string& document, std::optional<std::int64_t> xp)
{
    // Takes no lock here, because commitProfiles locks the mutex itself for the length of its
    // transaction.
    return profileWrites.write(ProfileWrite{uid, document, xp});
}

Status SqliteStore::commitProfiles(std::span<const ProfileWrite* const> writes)
{
    std::lock_guard lock(mutex);
    // IMMEDIATE takes the write lock at once, so any wait for another process happens here, before
    // the first write of the group, and not halfway through.
    Status status = execute(database, "BEGIN IMMEDIATE");
    if (!status.ok())
        return status;
    Statement upsert(database, "INSERT INTO profiles (uid, document, xp) VALUES (?, ?, ?) "
                               "ON CONFLICT (uid) DO UPDATE SET document = excluded.document, xp = excluded.xp");
    for (const ProfileWrite* write : writes) {
        // Writes go in one by one and in order, so for a uid that occurs twice the later one
        // overwrites the earlier within the transaction. The group needs no filtering, as it would
        // in a single statement.
        status = upsert.bind(write->uid).bind(write->document).bind(write->xp).run();
        if (!status.ok()) {
            // Undoes the earlier writes of the group and ends the transaction; left open, it would
            // make the next BEGIN fail.
            execute(database, "ROLLBACK");
            return status;
        }
        upsert.reset();
    }
    return commitOrRollBack();
}

// Call with the mutex held and a transaction open. The caller gets the status of the COMMIT; the
// outcome of the ROLLBACK is not reported.
Status SqliteStore::commitOrRollBack()
{
    Status status = execute(database, "COMMIT");
    // A failed commit can leave the transaction open on this shared
    // connection, and every later write would then go into it unsaved.
    if (!status.ok() && sqlite3_get_autocommit(database) == 0)
        execute(database, "ROLLBACK");
    return status;
}

Result<std::optional<std::string>> SqliteStore::profile(const std::string& uid)
{
    std::lock_guard lock(mutex);
    Statement query(database, "SELECT document FROM profiles WHERE uid = ?");
    query.bind(uid);
    int code = query.step();
    if (code == SQLITE_ROW)
        return {Status::success(), query.text(0)};
    if (code == SQLITE_DONE)
        return {Status::success(), std::nullopt};
    return {query.failure(), std::nullopt};
}

Result<std::vector<ProfileEntry>> SqliteStore::topByXp(int limit)
{
    std::lock_guard lock(mutex);
    // NULL sorts lowest in SQLite, so the descending walk of the index meets
    // profiles without xp last.
    Statement query(database, "SELECT uid, document FROM profiles ORDER BY xp DESC, uid DESC LIMIT ?");
    query.bind(std::int64_t{limit});
    Result<std::vector<ProfileEntry>> result;
    int code;
    // Each row is put before the earlier ones, which turns the best-first order round: with xp
    // a=10, b=30, c=20 and limit 2 the steps yield b, c and the result is c, b.
    while ((code = query.step()) == SQLITE_ROW)
        result.value.insert(result.value.begin(), ProfileEntry{query.text(0), query.text(1)});
    // The loop ends on an error as well as after the last row. Only SQLITE_DONE proves the list
    // complete, so otherwise the rows read so far are dropped.
    if (code != SQLITE_DONE)
        return {query.failure(), {}};
    return result;
}

Status SqliteStore::setConfig(const std::string& key, const std::string& value)
{
    std::lock_guard lock(mutex);
    return Statement(database, "INSERT INTO config (key, value) VALUES (?, ?) "
                               "ON CONFLICT (key) DO UPDATE SET value = excluded.value")
        .bind(key)
        .bind(value)
        .run();
}

Result<std::vector<std::pair<std::string, std::string>>> SqliteStore::config()
{
    std::lock_guard lock(mutex);
    Statement query(database, "SELECT key, value FROM config ORDER BY key");
    Result<std::vector<std::pair<std::string, std::string>>> result;
    int code;
    while ((code = query.step()) == SQLITE_ROW)
        result.value.emplace_back(query.text(0), query.text(1));
    if (code != SQLITE_DONE)
        return {query.failure(), {}};
    return result;
}

Status SqliteStore::addEvents(const std::string& uid, const std::vector<AnalyticsEvent>& events)
{
    std::lock_guard lock(mutex);
    Status status = execute(database, "BEGIN IMMEDIATE");
    if (!status.ok())
        return status;
    // Read once, so that all events of the batch carry the same time, in seconds since 1970.
    auto now = static_cast<std::int64_t>(std::time(nullptr));
    for (const auto& event : events) {
        status = Statement(database, "INSERT INTO analytics_events (uid, name, parameters, at) VALUES (?, ?, ?, ?)")
                     .bind(uid)
                     .bind(event.name)
                     .bind(event.parameters)
                     .bind(now)
                     .run();
        // One event that fails undoes the whole batch, so a caller may send it again without
        // storing duplicates.
        if (!status.ok()) {
            execute(database, "ROLLBACK");
            return status;
        }
    }
    return commitOrRollBack();
}

Result<std::vector<std::pair<std::string, std::int64_t>>> SqliteStore::eventCounts()
{
    std::lock_guard lock(mutex);
    // GROUP BY yields no row for a name without events, so a count is at least 1 and an empty
    // table gives an empty list.
    Statement query(database, "SELECT name, COUNT(*) FROM analytics_events GROUP BY name ORDER BY name");
    Result<std::vector<std::pair<std::string, std::int64_t>>> result;
    int code;
    while ((code = query.step()) == SQLITE_ROW)
        result.value.emplace_back(query.text(0), query.number(1));
    if (code != SQLITE_DONE)
        return {query.failure(), {}};
    return result;
}

} // namespace storage
