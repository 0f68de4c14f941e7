// The backend's rules, independent of transport: sign-in and linking,
// sessions, access to the document database, the leaderboard query, remote
// values and analytics. The HTTP service maps requests onto these calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <string>
#include <variant>

#include "backend/IdTokens.h"
#include "backend/LeaderboardFeed.h"
#include "backend/RateLimiter.h"
#include "backend/Reply.h"
#include "storage/Store.h"

namespace backendserver {

// Request bodies above this size are refused whole.
inline constexpr std::size_t maximumBodyBytes = 64 * 1024;

struct BackendSettings {
    // Sessions end this long after sign-in; a guest's device renews its
    // session at every start, so only a guest away this long loses it.
    std::int64_t sessionLifetimeSeconds = 365LL * 24 * 3600;
    // A session read from storage is trusted from memory this long before it
    // is read again, so one removed from storage (by an operator, or by
    // another server on the same database) stops working within it. Expiry
    // is checked at every request.
    std::int64_t sessionCacheSeconds = 60;
    // New accounts (guest or by ID token) one client address may make, and
    // analytics batches one account may send: a burst at once, then at the
    // limit's rate. Clients on loopback (local play, this machine's own
    // programs) are not limited unless `limitLoopback` is set.
    RateLimit accountsPerAddress = RateLimit::perMinute(10);
    RateLimit analyticsPerAccount = RateLimit::perMinute(60);
    bool limitLoopback = false;
    // Unix seconds now; tests replace it.
    std::function<std::int64_t()> clock;
};

// The caller of a request with a valid session.
struct SignedInSession {
    std::string uid;
    std::string tokenHash;
    std::int64_t expiresAt = 0; // Unix seconds
};

class BackendCore {
public:
    // `verifier` checks ID tokens; `standInProvider`, when not null, also
    // answers /v1/idp/token. Neither is owned; both outlive the core.
    BackendCore(storage::Store& store, const IdTokenVerifier& verifier,
                const StandInIdentityProvider* standInProvider, BackendSettings settings = {});

    // Loads the leaderboard; false when storage cannot be read.
    bool start();

    // The uid of the session in an "Authorization: Bearer <token>" header
    // value, or the 401/503 reply to send instead.
    std::variant<std::string, Reply> authenticate(const std::string& authorization);
    // The same, with the session's token hash and end.
    std::variant<SignedInSession, Reply> authenticateSession(const std::string& authorization);
    // Whether storage still holds the session and it has not expired; true
    // too when storage cannot say (a failing database ends no session).
    bool sessionStillValid(const std::string& tokenHash);
    // Unix seconds by the core's clock.
    std::int64_t now() const { return settings.clock(); }

    // Guest sign-in. With the header of a still valid session it resumes
    // that account with a new token; otherwise it creates a guest account.
    // `clientAddress` is the caller's, for the limit on new accounts.
    Reply signInAnonymously(const std::string& authorization, const std::string& clientAddress);
    Reply signInWithIdToken(const std::string& body, const std::string& clientAddress);
    Reply link(const std::string& uid, const std::string& body);
    Reply issueIdToken(const std::string& body);

    Reply readNode(const std::string& uid, const std::string& path);
    Reply writeNode(const std::string& uid, const std::string& path, const std::string& body);
    // One-shot ordered query; `orderBy` and `limitToLast` are the raw
    // request values.
    Reply query(const std::string& path, const std::string& orderBy, const std::string& limitToLast);
    // Checks a live query; on success `limit` is the number of children
    // each update carries.
    Reply checkLiveQuery(const std::string& path, const std::string& orderBy, const std::string& limitToLast,
                         int& limit);
    LeaderboardFeed& leaderboard() { return feed; }

    Reply remoteValues();
    Reply logEvents(const std::string& uid, const std::string& body, const std::string& clientAddress);

private:
    Reply openSession(const storage::Account& account);
    // The identity that a request body's verified `idToken` names, or the
    // reply that refuses the request.
    std::variant<Identity, Reply> identityOf(const std::string& body) const;
    // A 429 when `limiter` holds `key` back; nothing for loopback clients
    // unless they are limited too.
    std::optional<Reply> holdBack(RateLimiter& limiter, const std::string& key, const std::string& clientAddress,
                                  const char* what);
    Reply checkQuery(const std::string& path, const std::string& orderBy, const std::string& limitToLast,
                     int maximumLimit, int& limit);
    void removeExpiredSessions();

    storage::Store& store;
    const IdTokenVerifier& verifier;
    const StandInIdentityProvider* standInProvider;
    BackendSettings settings;
    LeaderboardFeed feed;
    RateLimiter newAccounts{settings.accountsPerAddress};
    RateLimiter analyticsBatches{settings.analyticsPerAccount};

    // Sessions read recently, by token hash, so that most requests skip the
    // storage lookup; each is read again `sessionCacheSeconds` after it was
    // read. Emptied whenever it reaches `sessionCacheLimit`.
    static constexpr std::size_t sessionCacheLimit = 100'000;
    static constexpr std::uint64_t expiredSessionSweepInterval = 10'000;
    std::atomic<std::uint64_t> sessionsOpened{0};
    std::shared_mutex sessionCacheMutex;
    struct CachedSession {
        storage::Session session;
        std::int64_t readAt = 0;
    };
    std::unordered_map<std::string, CachedSession> sessionCache;
};

} // namespace backendserver
