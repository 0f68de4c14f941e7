// The backend's rules. Every outside value reaches storage as a bound
// parameter; tokens are kept and compared only as hashes and never logged.
#include "backend/BackendCore.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <vector>

#include "backend/Crypto.h"
#include "backend/DatabasePath.h"
#include "base/Log.h"

namespace backendserver {
namespace {

// Applies the rules for accounts, sessions, profiles, leaderboard queries and analytics over a
// store. A refusal travels as the Reply side of a variant, which callers test first and pass on.
// Successful sign-ins end in openSession, whose tokens authenticateSession later resolves through
// a cache guarded by a shared mutex. Methods that take a uid do not authenticate it: the caller
// must have taken it from a checked session. A profile write goes to storage first and to the live
// feed after that.
constexpr std::size_t uidLength = 28;
// Caps one-time queries; live ones have a limit of their own, liveLimit.
constexpr int maximumQueryLimit = 100;
// The refusal text in logEvents spells this number out, so the two must change together.
constexpr std::size_t maximumEventsPerBatch = 100;

// The storage's own message goes to the log only; the client gets a general text and a status that
// invites another try.
Reply unavailable(const storage::Status& status)
{
    base::Log::write("backend: storage failed: ", status.message);
    return Reply::error(503, "unavailable", "storage is not available, try again");
}

// The JSON object of a request body, or the reply that refuses it.
std::variant<nlohmann::json, Reply> parseObject(const std::string& body)
{
    // Tested before parsing, so an oversized body costs no parse.
    if (body.size() > maximumBodyBytes)
        return Reply::error(413, "too-large", "the request body is larger than 64 KiB");
    // The false switches exceptions off: bad JSON comes back as a discarded value, which has to be
    // tested before any other use.
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded())
        return Reply::error(400, "malformed-json", "the request body is not valid JSON");
    if (!parsed.is_object())
        return Reply::error(400, "not-an-object", "the request body must be a JSON object");
    return parsed;
}

// A text member of at most `maximumLength` bytes; "" when absent.
std::optional<std::string> textMember(const nlohmann::json& object, const char* key, std::size_t maximumLength)
{
    auto found = object.find(key);
    if (found == object.end())
        return std::string();
    // An empty result means a wrong type or too long a text, not an absent member. The length is
    // in bytes: 60 two-byte letters are 120 and fail a limit of 100.
    if (!found->is_string() || found->get_ref<const std::string&>().size() > maximumLength)
        return std::nullopt;
    return found->get<std::string>();
}

// The prefix must match exactly, capital and single space included, and something must follow it:
// "bearer abc" and a bare "Bearer " both yield nothing.
std::optional<std::string> bearerToken(const std::string& authorization)
{
    constexpr std::string_view prefix = "Bearer ";
    if (!authorization.starts_with(prefix) || authorization.size() == prefix.size())
        return std::nullopt;
    return authorization.substr(prefix.size());
}

// The leaderboard's key: the profile's `xp` as the whole number it is, in
// any notation (100, 100.0 and 1e2 alike), written back in the document as
// that integer; nothing when `xp` is absent or not a whole number. A number
// outside the 32-bit range the profile keeps is refused.
std::variant<std::optional<std::int64_t>, Reply> sortKey(nlohmann::json& document)
{
    auto xp = document.find("xp");
    // Without a numeric `xp` the profile is still accepted; it just has no leaderboard key.
    if (xp == document.end() || !xp->is_number())
        return std::optional<std::int64_t>();
    // Every integer nlohmann reads, and every double, converts to a double
    // that lies in the 32-bit range exactly when the number does.
    const double value = xp->get<double>();
    // Must come before the cast below, since converting a double that does not fit the integer
    // type is undefined. 2147483648 is refused here, 2147483647 passes.
    if (value < INT32_MIN || value > INT32_MAX)
        return Reply::error(400, "bad-request", "\"xp\" must be from -2147483648 to 2147483647");
    // 12.5 truncates to 12 and differs, so it gives no key, and the document keeps 12.5 as sent.
    if (value != std::trunc(value))
        return std::optional<std::int64_t>();
    const auto whole = static_cast<std::int64_t>(value);
    *xp = whole;
    return std::optional<std::int64_t>(whole);
}

// PostgreSQL's jsonb cannot hold the character U+0000, so no adapter takes
// it: the same document is refused the same way everywhere. Walked with a
// stack of its own, since a 64 KiB body nests thousands of levels deep.
bool holdsNulCharacter(const nlohmann::json& value)
{
    auto hasNul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
    // Holds pointers into the document, which must therefore stay unchanged during the walk.
    std::vector<const nlohmann::json*> pending{&value};
    while (!pending.empty()) {
        const nlohmann::json* next = pending.back();
        pending.pop_back();
        if (next->is_string() && hasNul(next->get_ref<const std::string&>()))
            return true;
        if (next->is_object()) {
            for (const auto& [key, member] : next->items()) {
                // Member names are texts too, and are not visited as values of their own.
                if (hasNul(key))
                    return true;
                pending.push_back(&member);
            }
        } else if (next->is_array()) {
            for (const auto& member : *next)
                pending.push_back(&member);
        }
    }
    return false;
}

Reply nulCharacterRefused()
{
    return Reply::error(400, "bad-request", "texts may not hold the character U+0000");
}

Reply forbidden() { return Reply::error(403, "forbidden", "only your own node Users/<uid> may be read or written"); }

} // namespace

// `provider` may be null, which makes issueIdToken answer 404. A clock in the settings replaces
// the system time; it must count in seconds, as the session lifetimes are added to it.
BackendCore::BackendCore(storage::Store& storage, const IdTokenVerifier& tokenVerifier,
                         const StandInIdentityProvider* provider, BackendSettings chosen)
    : store(storage), verifier(tokenVerifier), standInProvider(provider), settings(std::move(chosen)),
      feed(storage)
{
    if (!settings.clock)
        settings.clock = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

// A failed cleanup does not stop the start; only the feed decides the result.
bool BackendCore::start()
{
    removeExpiredSessions();
    return feed.start();
}

// A failure is only logged, because an expired session left in storage is still refused when it is
// presented: authenticateSession compares the expiry itself.
void BackendCore::removeExpiredSessions()
{
    auto status = store.removeExpiredSessions(now());
    if (!status.ok())
        base::Log::write("backend: cannot remove expired sessions: ", status.message);
}

std::variant<std::string, Reply> BackendCore::authenticate(const std::string& authorization)
{
    auto session = authenticateSession(authorization);
    if (auto* refused = std::get_if<Reply>(&session))
        return *refused;
    return std::get<SignedInSession>(session).uid;
}

// Asks storage directly and skips the cache, so a session removed there is noticed at the next
// call.
bool BackendCore::sessionStillValid(const std::string& tokenHash)
{
    auto stored = store.sessionByHash(tokenHash);
    // A storage failure says nothing about the session, so it counts as still valid and a short
    // outage does not end it.
    if (!stored.ok())
        return true;
    return stored.value && stored.value->expiresAt > now();
}

std::variant<SignedInSession, Reply> BackendCore::authenticateSession(const std::string& authorization)
{
    auto token = bearerToken(authorization);
    if (!token)
        return Reply::error(401, "unauthenticated", "sign in first: send Authorization: Bearer <token>");
    // From here on only the hash is used, as the key of both the cache and the store.
    std::string hash = sha256Hex(*token);
    // One clock reading serves the whole call, so the cache age and the expiry are judged at the
    // same moment.
    const std::int64_t time = now();
    std::optional<storage::Session> session;
    {
        // Readers share the lock. The session is copied out while it is held, since another thread
        // may clear the map right after.
        std::shared_lock lock(sessionCacheMutex);
        // With sessionCacheSeconds at 30, an entry read at 1000 serves until 1029 and is read
        // again at 1030. A session removed from storage can go on working for that long; 0 turns
        // the cache off.
        if (auto cached = sessionCache.find(hash);
            cached != sessionCache.end() && time - cached->second.readAt < settings.sessionCacheSeconds)
            session = cached->second.session;
    }
    if (!session) {
        // Storage is read with no lock held, so a slow read does not block other requests. Two
        // threads may load the same session; the later one overwrites an equal entry.
        auto stored = store.sessionByHash(hash);
        if (!stored.ok())
            return unavailable(stored.status);
        session = stored.value;
        std::unique_lock lock(sessionCacheMutex);
        // Unknown and expired sessions are not cached, so made-up tokens cannot fill the map.
        if (!session || session->expiresAt <= time) {
            sessionCache.erase(hash);
        } else {
            // At the limit the whole cache goes. That bounds memory, and the price is one storage
            // read for each session still in use.
            if (sessionCache.size() >= sessionCacheLimit)
                sessionCache.clear();
            sessionCache.insert_or_assign(hash, CachedSession{*session, time});
        }
    }
    // Needed for cached sessions as well, which may have expired since they were read. A session
    // whose expiry equals the current second is already over.
    if (!session || session->expiresAt <= time)
        return Reply::error(401, "unauthenticated", "the session token is unknown or expired");
    return SignedInSession{session->uid, hash, session->expiresAt};
}

// Issues a new token for an account that already exists in storage. No earlier session is ended,
// so a player may hold several at once.
Reply BackendCore::openSession(const storage::Account& account)
{
    // Every guest start adds a session; expired ones go now and then.
    if (++sessionsOpened % expiredSessionSweepInterval == 0)
        removeExpiredSessions();
    // The plain token leaves only in this reply; storage receives its hash, so a lost token cannot
    // be looked up again.
    std::string token = randomHex(32);
    auto status = store.addSession(sha256Hex(token), storage::Session{account.uid, now() + settings.sessionLifetimeSeconds});
    if (!status.ok())
        return unavailable(status);
    nlohmann::json body = {{"uid", account.uid}, {"token", token}, {"isAnonymous", account.isAnonymous}};
    // Guests have no provider name or photo, so these members are left out of their reply.
    if (!account.isAnonymous) {
        body["displayName"] = account.displayName;
        body["photoUrl"] = account.photoUrl;
    }
    return Reply::success(std::move(body));
}

// Gives the refusal, or nothing when the request may go on. `key` is what is counted, an address
// or a uid; `clientAddress` serves only to recognise loopback.
std::optional<Reply> BackendCore::holdBack(RateLimiter& limiter, const std::string& key,
                                           const std::string& clientAddress, const char* what)
{
    const bool loopback = clientAddress == "127.0.0.1" || clientAddress == "::1";
    // Exempt requests return before the limiter is asked, so they are not counted either.
    if (loopback && !settings.limitLoopback)
        return std::nullopt;
    const std::int64_t wait = limiter.take(key, now());
    if (wait == 0)
        return std::nullopt;
    return Reply::rateLimited(wait, std::string("too many ") + what + "; try again in " + std::to_string(wait) + " s");
}

// Either resumes the guest whose token is sent, giving the same account a new session, or makes a
// new account. Without the first path a returning guest would lose the profile.
Reply BackendCore::signInAnonymously(const std::string& authorization, const std::string& clientAddress)
{
    if (!authorization.empty()) {
        auto resumed = authenticate(authorization);
        if (auto* uid = std::get_if<std::string>(&resumed)) {
            auto account = store.accountByUid(*uid);
            if (!account.ok())
                return unavailable(account.status);
            if (account.value)
                return openSession(*account.value);
        } else if (std::get<Reply>(resumed).status != 401) {
            // Only a 401 may lead to a new account. Passing on a 503 keeps a storage outage from
            // giving a known guest an empty profile.
            return std::get<Reply>(resumed);
        }
        base::Log::write("backend: a guest's stored session is unknown or expired; a new guest account is made");
    }
    // Taken only when an account is about to be made, so resuming does not use up the address's
    // allowance.
    if (auto refused = holdBack(newAccounts, clientAddress, clientAddress, "new accounts from this address"))
        return *refused;
    storage::Account account{randomIdentifier(uidLength), true, "", "", ""};
    auto status = store.createAccount(account);
    if (!status.ok())
        return unavailable(status);
    return openSession(account);
}

// A body that is not a JSON object keeps its own refusal; a token that is absent, not a text,
// empty or not verified gets the same 401.
std::variant<Identity, Reply> BackendCore::identityOf(const std::string& body) const
{
    auto request = parseObject(body);
    if (auto* refused = std::get_if<Reply>(&request))
        return *refused;
    auto idToken = textMember(std::get<nlohmann::json>(request), "idToken", maximumBodyBytes);
    auto identity = idToken && !idToken->empty() ? verifier.verify(*idToken, now()) : std::nullopt;
    if (!identity)
        return Reply::error(401, "invalid-id-token", "the ID token is missing, badly signed or expired");
    return *identity;
}

Reply BackendCore::signInWithIdToken(const std::string& body, const std::string& clientAddress)
{
    auto verified = identityOf(body);
    const Identity* identity = std::get_if<Identity>(&verified);
    if (identity == nullptr)
        return std::get<Reply>(verified);

    // One retry is enough for two sign-ins racing: the loser's second lookup finds the winner's
    // account and opens a session on it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto existing = store.accountByProvider(identity->subject);
        if (!existing.ok())
            return unavailable(existing.status);
        if (existing.value) {
            auto& account = *existing.value;
            // Compared first, so that an ordinary sign-in writes nothing to the account.
            if (account.displayName != identity->displayName || account.photoUrl != identity->photoUrl) {
                // The provider's name and photo are the current ones; a
                // failure to keep them costs only a stale name later.
                auto kept = store.linkProvider(account.uid, identity->subject, identity->displayName, identity->photoUrl);
                if (!kept.ok())
                    base::Log::write("backend: cannot keep a changed display name: ", kept.message);
                // Set whether or not storage kept them, so the reply carries the provider's
                // current values.
                account.displayName = identity->displayName;
                account.photoUrl = identity->photoUrl;
            }
            return openSession(account);
        }
        // Inside the loop but after the lookup, so players who already have an account are not
        // held back by this limit.
        if (auto refused = holdBack(newAccounts, clientAddress, clientAddress, "new accounts from this address"))
            return *refused;
        storage::Account account{randomIdentifier(uidLength), false, identity->subject, identity->displayName,
                                 identity->photoUrl};
        auto status = store.createAccount(account);
        if (status.ok())
            return openSession(account);
        // Conflict: the same identity signed in twice at once; the second
        // round finds the account the first one made.
        if (status.code != storage::Status::Code::conflict)
            return unavailable(status);
    }
    // Reached only when both rounds met a conflict and neither lookup found an account for the
    // identity.
    return Reply::error(503, "unavailable", "the account could not be created, try again");
}

// Attaches a provider identity to the caller's account, which keeps its uid and with it the
// profile stored under that uid.
Reply BackendCore::link(const std::string& uid, const std::string& body)
{
    auto verified = identityOf(body);
    const Identity* identity = std::get_if<Identity>(&verified);
    if (identity == nullptr)
        return std::get<Reply>(verified);

    auto owner = store.accountByProvider(identity->subject);
    if (!owner.ok())
        return unavailable(owner.status);
    // An owner equal to the caller passes, so linking the same identity again goes on to
    // linkProvider with the current name and photo.
    if (owner.value && owner.value->uid != uid)
        return Reply::error(409, "already-linked", "this provider account is already linked to another player");
    auto status = store.linkProvider(uid, identity->subject, identity->displayName, identity->photoUrl);
    if (status.code == storage::Status::Code::conflict) {
        // Lost a race for the identity, or this account has another one.
        auto raced = store.accountByProvider(identity->subject);
        // The conflict alone does not tell which of the two happened, so the owner is read again:
        // another uid means the race was lost.
        if (raced.ok() && raced.value && raced.value->uid != uid)
            return Reply::error(409, "already-linked", "this provider account is already linked to another player");
        return Reply::error(409, "has-other-identity", "this player is already linked to another provider account");
    }
    if (!status.ok())
        return unavailable(status);
    return Reply::success({{"uid", uid},
                           {"isAnonymous", false},
                           {"displayName", identity->displayName},
                           {"photoUrl", identity->photoUrl}});
}

Reply BackendCore::issueIdToken(const std::string& body)
{
    if (standInProvider == nullptr)
        return Reply::error(404, "provider-disabled", "the stand-in sign-in provider is switched off here");
    auto request = parseObject(body);
    if (auto* refused = std::get_if<Reply>(&request))
        return *refused;
    const auto& object = std::get<nlohmann::json>(request);
    auto email = textMember(object, "email", 254);
    auto displayName = textMember(object, "displayName", 100);
    auto photoUrl = textMember(object, "photoUrl", 2048);
    // Checks the shape only: "a@b" passes, "@b" and "a@" do not. An absent address is empty and
    // fails the search for '@', which must stay ahead of front() and back(), as both are undefined
    // on an empty string.
    if (!email || email->find('@') == std::string::npos || email->front() == '@' || email->back() == '@')
        return Reply::error(400, "bad-request", "\"email\" must be an e-mail address");
    // Absent texts arrive as "" and pass; this refuses other types and texts over their limits.
    if (!displayName || !photoUrl)
        return Reply::error(400, "bad-request", "\"displayName\" and \"photoUrl\" must be texts");
    return Reply::success({{"idToken", standInProvider->issue(*email, *displayName, *photoUrl, now())}});
}

Reply BackendCore::readNode(const std::string& uid, const std::string& path)
{
    auto segments = parseDatabasePath(path);
    if (!segments)
        return Reply::error(400, "bad-path", "path segments may hold only letters, digits, '-' and '_'");
    // The size is tested first, which makes the two index reads valid. A deeper path such as
    // Users/<uid>/xp is refused too: a profile is read as a whole.
    if (segments->size() != 2 || (*segments)[0] != "Users" || (*segments)[1] != uid)
        return forbidden();
    auto stored = store.profile(uid);
    if (!stored.ok())
        return unavailable(stored.status);
    // A player with no profile yet gets a successful JSON null, not a 404.
    if (!stored.value)
        return Reply::success(nullptr);
    return Reply::success(nlohmann::json::parse(*stored.value, nullptr, false));
}

// Every check comes before the first write, so a refused document leaves storage and feed as they
// were.
Reply BackendCore::writeNode(const std::string& uid, const std::string& path, const std::string& body)
{
    auto segments = parseDatabasePath(path);
    if (!segments)
        return Reply::error(400, "bad-path", "path segments may hold only letters, digits, '-' and '_'");
    if (segments->size() != 2 || (*segments)[0] != "Users" || (*segments)[1] != uid)
        return forbidden();
    auto document = parseObject(body);
    if (auto* refused = std::get_if<Reply>(&document))
        return *refused;
    auto& object = std::get<nlohmann::json>(document);
    if (holdsNulCharacter(object))
        return nulCharacterRefused();
    // May rewrite `xp` inside the object, so it has to run before dump(): 1e2 is stored as 100,
    // equal to the key beside it.
    auto key = sortKey(object);
    if (auto* refused = std::get_if<Reply>(&key))
        return *refused;
    const auto xp = std::get<std::optional<std::int64_t>>(key);
    auto status = store.putProfile(uid, object.dump(), xp);
    if (!status.ok())
        return unavailable(status);
    // Only after storage has accepted the write, so the feed is not told of a score that was never
    // saved.
    feed.profileWritten(uid, xp);
    // Returns the document as stored, with `xp` in its rewritten form.
    return Reply::success(object);
}

// Shared by one-time and live queries, which differ only in the maximum. `limit` is meaningful to
// the caller only when the reply is a success.
Reply BackendCore::checkQuery(const std::string& path, const std::string& orderBy, const std::string& limitToLast,
                              int maximumLimit, int& limit)
{
    auto segments = parseDatabasePath(path);
    if (!segments)
        return Reply::error(400, "bad-path", "path segments may hold only letters, digits, '-' and '_'");
    if (segments->size() != 1 || (*segments)[0] != "Users")
        return forbidden();
    if (orderBy != "xp")
        return Reply::error(400, "bad-query", "Users may be queried only with orderBy=xp");
    // from_chars skips no spaces and takes no '+', so " 5" and "+5" fail. "10x" parses as 10 but
    // stops before the end, and a number too large for int sets the error; both are refused below.
    auto [end, error] = std::from_chars(limitToLast.data(), limitToLast.data() + limitToLast.size(), limit);
    if (limitToLast.empty() || error != std::errc{} || end != limitToLast.data() + limitToLast.size() || limit < 1 ||
        limit > maximumLimit)
        return Reply::error(400, "bad-query", "limitToLast must be a whole number from 1 to " +
                                                  std::to_string(maximumLimit));
    return Reply::success(nullptr);
}

Reply BackendCore::query(const std::string& path, const std::string& orderBy, const std::string& limitToLast)
{
    int limit = 0;
    Reply checked = checkQuery(path, orderBy, limitToLast, maximumQueryLimit, limit);
    if (!checked.ok())
        return checked;
    auto top = store.topByXp(limit);
    if (!top.ok())
        return unavailable(top.status);
    return Reply::success(leaderboardAnswer(top.value));
}

Reply BackendCore::checkLiveQuery(const std::string& path, const std::string& orderBy,
                                  const std::string& limitToLast, int& limit)
{
    return checkQuery(path, orderBy, limitToLast, liveLimit, limit);
}

Reply BackendCore::remoteValues()
{
    auto values = store.config();
    if (!values.ok())
        return unavailable(values.status);
    // Made an object at once, so that an empty configuration is sent as {} and not as null.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, text] : values.value) {
        // A stored text that is valid JSON is sent as that value, so 5 becomes a number and true a
        // boolean. Anything else, such as hello, is sent as a string.
        auto value = nlohmann::json::parse(text, nullptr, false);
        object[key] = value.is_discarded() ? nlohmann::json(text) : value;
    }
    return Reply::success({{"values", object}});
}

// Checks the whole batch before storing, so one bad event refuses all of them and nothing is half
// saved.
Reply BackendCore::logEvents(const std::string& uid, const std::string& body, const std::string& clientAddress)
{
    // Counted per account and before the body is read, so malformed batches use up the allowance
    // too.
    if (auto refused = holdBack(analyticsBatches, uid, clientAddress, "analytics batches from this account"))
        return *refused;
    auto request = parseObject(body);
    if (auto* refused = std::get_if<Reply>(&request))
        return *refused;
    const auto& object = std::get<nlohmann::json>(request);
    auto events = object.find("events");
    if (events == object.end() || !events->is_array() || events->size() > maximumEventsPerBatch)
        return Reply::error(400, "bad-request", "\"events\" must be an array of at most 100 events");
    std::vector<storage::AnalyticsEvent> batch;
    for (const auto& event : *events) {
        // An event that is not an object is treated like one with a bad name, so the member
        // lookups further down only meet objects.
        auto name = event.is_object() ? textMember(event, "name", 100) : std::nullopt;
        if (!name || !isPathSegment(*name))
            return Reply::error(400, "bad-request", "each event needs a \"name\" of letters, digits, '-' and '_'");
        auto parameters = event.find("parameters");
        if (parameters != event.end() && !parameters->is_object())
            return Reply::error(400, "bad-request", "event \"parameters\" must be an object");
        if (parameters != event.end() && holdsNulCharacter(*parameters))
            return nulCharacterRefused();
        // Missing parameters are stored as an empty object, so each stored event holds valid JSON.
        batch.push_back({*name, parameters == event.end() ? "{}" : parameters->dump()});
    }
    auto status = store.addEvents(uid, batch);
    if (!status.ok())
        return unavailable(status);
    return Reply::success({{"accepted", batch.size()}});
}

} // namespace backendserver
