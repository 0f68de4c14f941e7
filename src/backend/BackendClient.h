// The game's client of the backend: sign-in, the document database with live
// queries, remote configuration, analytics and push-messaging hooks. Calls
// return at once; their completions run on the main thread inside
// `processCompletions`, which the owner calls once per frame.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/MainThreadQueue.h"
#include "backend/Transport.h"

namespace backend {

struct BackendError {
    int status = 0;          // HTTP status; 0 when the service was not reached
    std::string code;        // e.g. "already-linked", "unreachable"
    std::string message;
    std::string text() const { return code + ": " + message; }
};

template <class T>
struct Outcome {
    std::optional<BackendError> error;
    T value{};
    bool ok() const { return !error; }
};

enum class DependencyStatus { available, unavailable };

struct CurrentUser {
    std::string uid;
    std::string displayName;
    std::string photoUrl;
    bool isAnonymous = true;
};

enum class LastFetchStatus { noFetchYet, success, failure, pending };
enum class FetchFailureReason { none, error, throttled };

struct ClientSettings {
    // Where the session is kept on the device so that a guest who starts the
    // game again resumes the same account; "" keeps it in memory only.
    std::string sessionFile;
};

class BackendClient;

// A node of the database by path ("Users/<uid>"), and the ordered query on it.
class DatabaseReference {
public:
    DatabaseReference child(const std::string& name) const;
    void setRawJson(const std::string& json, std::function<void(const Outcome<bool>&)> done) const;
    // The node's value; null JSON when there is none.
    void getValue(std::function<void(const Outcome<nlohmann::json>&)> done) const;
    DatabaseReference orderByChild(const std::string& child) const;
    DatabaseReference limitToLast(int count) const;
    // Live query: `listener` gets the current result at once, then the whole
    // result again whenever it changes: an array of {"key", "value"} in
    // ascending order of the ordering child. Returns the subscription id.
    int subscribeValueChanged(std::function<void(const Outcome<nlohmann::json>&)> listener) const;
    const std::string& path() const { return nodePath; }

private:
    friend class BackendClient;
    DatabaseReference(BackendClient& client, std::string path) : owner(&client), nodePath(std::move(path)) {}
    BackendClient* owner;
    std::string nodePath;
    std::string orderBy;
    int limit = 0;
};

class BackendClient {
public:
    BackendClient(std::unique_ptr<Transport> transport, ClientSettings settings = {});
    // Closes streams and stops the worker; completions not yet run are dropped.
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    // Runs the completions that are ready. Main thread, once per frame.
    void processCompletions();

    void checkDependencies(std::function<void(DependencyStatus)> done);

    // Resumes the session kept on the device when there is one, else makes
    // a guest account.
    void signInAnonymously(std::function<void(const Outcome<CurrentUser>&)> done);
    void signInWithIdToken(const std::string& idToken, std::function<void(const Outcome<CurrentUser>&)> done);
    // Attaches the provider identity to the signed-in account; the uid stays.
    // An identity of another account fails with code "already-linked".
    void linkWithIdToken(const std::string& idToken, std::function<void(const Outcome<CurrentUser>&)> done);
    std::optional<CurrentUser> currentUser() const;
    // The signed-in session's token, empty when signed out: what the game
    // server's login carries as its password. Never to be logged.
    std::string sessionToken() const;
    // Forgets the session here and on the device.
    void signOut();

    DatabaseReference database() { return DatabaseReference(*this, ""); }
    void unsubscribe(int subscription);

    // Remote configuration. Until an activation succeeds the defaults answer.
    void setDefaults(const std::map<std::string, std::int64_t>& defaults);
    // Fetches unless a fetch succeeded less than `cacheExpiration` ago.
    void fetch(std::chrono::seconds cacheExpiration, std::function<void(const Outcome<bool>&)> done);
    // Makes the fetched values the active ones; `done(true)` when it did.
    void activate(std::function<void(bool)> done);
    LastFetchStatus lastFetchStatus() const;
    FetchFailureReason lastFetchFailureReason() const;
    std::chrono::system_clock::time_point lastFetchTime() const;
    // The active value, else the default, else 0; text values that hold a
    // whole number count as it.
    std::int64_t getLong(const std::string& key) const;

    // Analytics: queued and sent in the background; held until sign-in, and
    // while the service cannot be reached or is busy. An event the service
    // could never store (a bad name, parameters not an object) is dropped
    // here with a log line, so that it cannot spoil the others' batch.
    void logEvent(const std::string& name, const nlohmann::json& parameters = nlohmann::json::object());

    // Push-messaging hooks. No push service reaches desktop builds, so the
    // handlers are kept for the platform that delivers them.
    void onTokenReceived(std::function<void(const std::string&)> handler);
    void onMessageReceived(std::function<void(const nlohmann::json&)> handler);

private:
    friend class DatabaseReference;

    void submit(std::function<void()> job);
    void workerLoop();
    void post(std::function<void()> completion) { completions.post(std::move(completion)); }
    Outcome<nlohmann::json> call(const std::string& method, const std::string& target, const std::string& body);
    Outcome<CurrentUser> signInCall(const std::string& target, const std::string& authorization,
                                    const std::string& body);
    void storeSession(const CurrentUser& user, const std::string& token);
    void flushEvents();
    int subscribe(const DatabaseReference& query, std::function<void(const Outcome<nlohmann::json>&)> listener);

    std::unique_ptr<Transport> transport;
    ClientSettings settings;
    base::MainThreadQueue completions;

    mutable std::mutex stateMutex;
    std::string token;
    std::optional<CurrentUser> user;
    // Unsent analytics, oldest first, each as the JSON text it is sent as;
    // beyond the cap the oldest go.
    struct PendingEvent {
        std::string name;
        std::string text;
    };
    static constexpr std::size_t maximumPendingEvents = 10000;
    std::deque<PendingEvent> pendingEvents;

    struct RemoteConfigState {
        std::map<std::string, std::int64_t> defaults;
        nlohmann::json fetched;
        nlohmann::json active;
        LastFetchStatus status = LastFetchStatus::noFetchYet;
        FetchFailureReason reason = FetchFailureReason::none;
        std::chrono::system_clock::time_point fetchTime{};
    } config;

    // Main-thread only.
    std::map<int, std::unique_ptr<LiveStream>> streams;
    int nextSubscription = 1;
    std::function<void(const std::string&)> tokenHandler;
    std::function<void(const nlohmann::json&)> messageHandler;

    std::mutex jobsMutex;
    std::condition_variable jobsReady;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread worker;
};

} // namespace backend
