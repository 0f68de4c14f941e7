// The client library: one worker thread runs requests in order, live queries
// run on streams of their own, and every answer comes back through the
// completion queue.
#include "backend/BackendClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "base/Log.h"

namespace backend {
namespace {

// Answers and stored files come from outside: a field of another type reads
// as absent instead of throwing.
std::string textField(const nlohmann::json& object, const char* key)
{
    // On a value that is not an object, such as an array, `find` gives `end()`, so the field reads
    // as an empty string.
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// `absent` answers both for a missing key and for one that is not a boolean, so {"isAnonymous":
// "no"} reads the same as {}.
bool flagField(const nlohmann::json& object, const char* key, bool absent)
{
    auto found = object.find(key);
    return found != object.end() && found->is_boolean() ? found->get<bool>() : absent;
}

// What the service takes in one analytics request; it refuses a whole batch
// for one event it cannot store, so such an event is never queued.
constexpr std::size_t eventsPerBatch = 100;
constexpr std::size_t eventBatchBytes = 60 * 1024;
constexpr std::size_t eventNameLength = 100;

// Why the service could never store this event, or null.
const char* unstorableEvent(const std::string& name, const nlohmann::json& parameters, const std::string& text)
{
    // `all_of` is true for an empty range, so the empty name needs its own test. The ranges are
    // plain ASCII and do not depend on the locale: "level_up-2" passes, "level up" does not.
    bool nameFits = !name.empty() && name.size() <= eventNameLength &&
                    std::all_of(name.begin(), name.end(), [](char c) {
                        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                               c == '_';
                    });
    if (!nameFits)
        return "a name is 1 to 100 letters, digits, '-' and '_'";
    if (!parameters.is_object())
        return "its parameters are not an object";
    if (text.size() > eventBatchBytes)
        return "too large";
    return nullptr;
}

// Refusals that a later attempt may get past: the service not reached or
// busy, or the session not (yet) accepted.
bool mayPassLater(const BackendError& error)
{
    // Other refusals, such as 400, count as final: `flushEvents` then splits the batch or drops
    // the event instead of queueing it again.
    return error.status == 0 || error.status == 401 || error.status == 429 || error.status >= 500;
}

BackendError errorFrom(const TransportReply& reply)
{
    // Without an HTTP status the reply body goes into the message as it is, with no attempt to
    // read it as JSON.
    if (reply.status == 0)
        return BackendError{0, "unreachable", reply.body};
    // With exceptions off, text that is not JSON parses to a discarded value, which is not an
    // object. An HTML page sent with status 502 therefore ends up as code "http-502".
    auto body = nlohmann::json::parse(reply.body, nullptr, false);
    if (body.is_object() && body.contains("error"))
        return BackendError{reply.status, textField(body, "error"), textField(body, "message")};
    return BackendError{reply.status, "http-" + std::to_string(reply.status), "unexpected answer"};
}

CurrentUser userFrom(const nlohmann::json& body)
{
    // An answer that does not say whether the account is anonymous is taken as a guest's.
    return CurrentUser{textField(body, "uid"), textField(body, "displayName"), textField(body, "photoUrl"),
                       flagField(body, "isAnonymous", true)};
}

} // namespace

DatabaseReference DatabaseReference::child(const std::string& name) const
{
    // The root has an empty path, and joining it with "/" would give a leading slash: from the
    // root, child("Users").child("42") gives "Users/42". The new reference starts without the
    // ordering and limit of this one.
    return DatabaseReference(*owner, nodePath.empty() ? name : nodePath + "/" + name);
}

DatabaseReference DatabaseReference::orderByChild(const std::string& child) const
{
    // Works on a copy, so a reference kept by the caller can serve as the base of several queries.
    DatabaseReference query = *this;
    query.orderBy = child;
    return query;
}

DatabaseReference DatabaseReference::limitToLast(int count) const
{
    DatabaseReference query = *this;
    query.limit = count;
    return query;
}

void DatabaseReference::setRawJson(const std::string& json, std::function<void(const Outcome<bool>&)> done) const
{
    // The job holds the client's pointer and not `this`: a reference is often a temporary that is
    // gone before the worker gets to the job. The client itself outlives the job, because its
    // destructor joins the worker.
    BackendClient* client = owner;
    std::string target = "/v1/db/" + nodePath;
    client->submit([client, target, json, done] {
        auto answer = client->call("PUT", target, json);
        // The JSON that answers a write is not passed on; the caller gets true or the error.
        client->post([answer, done] { done(Outcome<bool>{answer.error, answer.ok()}); });
    });
}

void DatabaseReference::getValue(std::function<void(const Outcome<nlohmann::json>&)> done) const
{
    BackendClient* client = owner;
    std::string target = "/v1/db/" + nodePath;
    // The limit travels only together with an ordering. "Scores" ordered by "points" with limit 10
    // asks for "/v1/db/Scores?orderBy=points&limitToLast=10"; without an ordering the plain node
    // is read.
    if (!orderBy.empty())
        target += "?orderBy=" + orderBy + "&limitToLast=" + std::to_string(limit);
    client->submit([client, target, done] {
        auto answer = client->call("GET", target, "");
        client->post([answer, done] { done(answer); });
    });
}

int DatabaseReference::subscribeValueChanged(std::function<void(const Outcome<nlohmann::json>&)> listener) const
{
    // Unlike the one-time calls this does not pass through the worker: the stream is opened on the
    // calling thread, which must be the main one because `streams` has no lock.
    return owner->subscribe(*this, std::move(listener));
}

BackendClient::BackendClient(std::unique_ptr<Transport> chosenTransport, ClientSettings chosenSettings)
    : transport(std::move(chosenTransport)), settings(std::move(chosenSettings))
{
    if (!settings.sessionFile.empty()) {
        std::ifstream file(settings.sessionFile);
        // A missing or damaged file parses to a discarded value, and the client simply starts
        // without a session.
        auto stored = nlohmann::json::parse(file, nullptr, false);
        // This restores the token alone; `currentUser` stays empty until a sign-in call has
        // succeeded. No lock is needed while the worker does not exist yet.
        if (stored.is_object() && textField(stored, "token") != "")
            token = textField(stored, "token");
    }
    // Started last, since the loop uses the members at once and the token above is written without
    // a lock.
    worker = std::thread([this] { workerLoop(); });
}

BackendClient::~BackendClient()
{
    // Done first, while the completion queue and the other members that the stream callbacks use
    // are still alive.
    streams.clear();
    {
        std::lock_guard lock(jobsMutex);
        // Set under the mutex, otherwise the worker could test the flag, miss the change and then
        // sleep through the notification.
        stopping = true;
    }
    jobsReady.notify_all();
    // Waits for the job in progress, so destruction can last as long as one request. Jobs still
    // queued are not run.
    worker.join();
}

void BackendClient::processCompletions() { completions.run(); }

void BackendClient::submit(std::function<void()> job)
{
    {
        std::lock_guard lock(jobsMutex);
        jobs.push_back(std::move(job));
    }
    // Notified after the lock is released, so the woken worker does not run straight into a held
    // mutex.
    jobsReady.notify_one();
}

void BackendClient::workerLoop()
{
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(jobsMutex);
            // The condition covers spurious wake-ups and also jobs that were added while the
            // worker was busy and not waiting.
            jobsReady.wait(lock, [this] { return stopping || !jobs.empty(); });
            // Tested before the queue, so stopping wins over jobs that are left.
            if (stopping)
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // Runs without the lock, so other threads can submit during a slow request. With a single
        // worker, requests go out in the order of submission: a read submitted after a write is
        // sent once the write has been answered.
        job();
    }
}

std::string BackendClient::sessionToken() const
{
    // Returns a copy made under the lock, as the worker may replace the token at any moment.
    std::lock_guard lock(stateMutex);
    return token;
}

Outcome<nlohmann::json> BackendClient::call(const std::string& method, const std::string& target,
                                            const std::string& body)
{
    // The token is read when the job runs, not when it was submitted, so a request queued behind a
    // sign-in already carries the new session. No lock is held while waiting for the reply.
    auto reply = transport->request(method, target, sessionToken(), body);
    if (reply.status < 200 || reply.status >= 300) {
        auto error = errorFrom(reply);
        // The query part is left out of the log. Without a '?' `find` gives npos, and `substr`
        // keeps the whole target.
        base::Log::write("backend: ", method, " ", target.substr(0, target.find('?')), " failed: ", error.text());
        return Outcome<nlohmann::json>{error, nullptr};
    }
    auto parsed = nlohmann::json::parse(reply.body, nullptr, false);
    // A successful status is not enough: a body that is not JSON, an empty one included, is
    // reported as an error.
    if (parsed.is_discarded())
        return Outcome<nlohmann::json>{BackendError{reply.status, "bad-answer", "the answer is not JSON"}, nullptr};
    return Outcome<nlohmann::json>{std::nullopt, std::move(parsed)};
}

void BackendClient::storeSession(const CurrentUser& signedIn, const std::string& newToken)
{
    {
        // The lock covers just the memory; the slow file work below runs without it, so
        // `currentUser` on the main thread does not wait for the disk.
        std::lock_guard lock(stateMutex);
        token = newToken;
        user = signedIn;
    }
    if (settings.sessionFile.empty())
        return;
    // Written to a new file and renamed over the old one, so a crash leaves
    // either session whole; readable by the owner only.
    std::string temporary = settings.sessionFile + ".new";
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string text = nlohmann::json{{"token", newToken}, {"uid", signedIn.uid}}.dump();
    // The data is forced to disk before the rename, or a crash could leave the new name on an
    // incomplete file. A short write counts as failure and leaves the old file in place.
    bool written = descriptor >= 0 && ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                   ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    // A failure is only logged: the session stays valid in memory for this run.
    if (!written || std::rename(temporary.c_str(), settings.sessionFile.c_str()) != 0)
        base::Log::write("backend: cannot keep the session in ", settings.sessionFile);
}

Outcome<CurrentUser> BackendClient::signInCall(const std::string& target, const std::string& authorization,
                                               const std::string& body)
{
    // Goes to the transport directly and not through `call`, because each kind of sign-in chooses
    // its own authorization.
    auto reply = transport->request("POST", target, authorization, body);
    if (reply.status != 200) {
        auto error = errorFrom(reply);
        base::Log::write("backend: sign-in failed: ", error.text());
        return Outcome<CurrentUser>{error, {}};
    }
    auto parsed = nlohmann::json::parse(reply.body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("token"))
        return Outcome<CurrentUser>{BackendError{reply.status, "bad-answer", "the answer has no session"}, {}};
    CurrentUser signedIn = userFrom(parsed);
    storeSession(signedIn, textField(parsed, "token"));
    // Must follow `storeSession`, since `flushEvents` returns at once while there is no token. It
    // can be called directly because this already runs on the worker.
    flushEvents();
    return Outcome<CurrentUser>{std::nullopt, signedIn};
}

// The answer is known at once but still posted, so that `done` runs inside `processCompletions` as
// for the other calls.
void BackendClient::checkDependencies(std::function<void(DependencyStatus)> done)
{
    // Everything the library needs is linked in; reaching the service is
    // the business of the calls that use it.
    post([done] { done(DependencyStatus::available); });
}

void BackendClient::signInAnonymously(std::function<void(const Outcome<CurrentUser>&)> done)
{
    submit([this, done] {
        // Sending the token at hand, perhaps one read from the session file, is what lets the
        // service resume that account; with an empty token there is nothing to resume.
        auto outcome = signInCall("/v1/auth/anonymous", sessionToken(), "{}");
        post([outcome, done] { done(outcome); });
    });
}

void BackendClient::signInWithIdToken(const std::string& idToken, std::function<void(const Outcome<CurrentUser>&)> done)
{
    submit([this, idToken, done] {
        // The authorization is empty, so the request does not carry the session held before.
        // Building the body with the JSON library escapes the token's text.
        auto outcome = signInCall("/v1/auth/idtoken", "", nlohmann::json{{"idToken", idToken}}.dump());
        post([outcome, done] { done(outcome); });
    });
}

void BackendClient::linkWithIdToken(const std::string& idToken, std::function<void(const Outcome<CurrentUser>&)> done)
{
    submit([this, idToken, done] {
        // Uses `call`, which attaches the current session. On success the user's details are
        // replaced, while the token and the session file stay as they are; on failure nothing
        // changes.
        auto answer = call("POST", "/v1/auth/link", nlohmann::json{{"idToken", idToken}}.dump());
        Outcome<CurrentUser> outcome{answer.error, {}};
        if (answer.ok()) {
            outcome.value = userFrom(answer.value);
            std::lock_guard lock(stateMutex);
            user = outcome.value;
        }
        post([outcome, done] { done(outcome); });
    });
}

std::optional<CurrentUser> BackendClient::currentUser() const
{
    std::lock_guard lock(stateMutex);
    return user;
}

void BackendClient::signOut()
{
    {
        // Takes effect at once on the calling thread, not in turn with the queue: jobs that start
        // afterwards are sent without this token.
        std::lock_guard lock(stateMutex);
        token.clear();
        user.reset();
    }
    if (!settings.sessionFile.empty())
        std::remove(settings.sessionFile.c_str());
}

int BackendClient::subscribe(const DatabaseReference& query,
                             std::function<void(const Outcome<nlohmann::json>&)> listener)
{
    // Ids are not reused, so a late event of an ended subscription cannot pass the `streams.count`
    // test of a newer one.
    int id = nextSubscription++;
    std::string target = "/v1/db/" + query.nodePath + "?orderBy=" + query.orderBy +
                         "&limitToLast=" + std::to_string(query.limit);
    // Events that are still queued when the subscription ends are dropped
    // on the main thread, where `streams` lives.
    auto deliver = [this, id, listener](Outcome<nlohmann::json> outcome) {
        post([this, id, listener, outcome] {
            // Tested when the completion runs and not when the event arrives, because
            // `unsubscribe` may be called in between.
            if (streams.count(id))
                listener(outcome);
        });
    };
    // An event may arrive before `openStream` has returned. It is merely posted, and by the time
    // the main thread runs it the entry is in the map. The token is handed over once, at opening.
    streams[id] = transport->openStream(
        target, sessionToken(),
        [deliver](const std::string& data) {
            auto parsed = nlohmann::json::parse(data, nullptr, false);
            // Status 200 tells this apart from a failed stream: the service was reached, but one
            // event was unreadable.
            if (parsed.is_discarded())
                deliver(Outcome<nlohmann::json>{BackendError{200, "bad-answer", "an event is not JSON"}, nullptr});
            else
                deliver(Outcome<nlohmann::json>{std::nullopt, std::move(parsed)});
        },
        [deliver](const TransportReply& reply) { deliver(Outcome<nlohmann::json>{errorFrom(reply), nullptr}); });
    return id;
}

// Erasing the entry destroys the stream object; an unknown id changes nothing.
void BackendClient::unsubscribe(int subscription) { streams.erase(subscription); }

void BackendClient::setDefaults(const std::map<std::string, std::int64_t>& defaults)
{
    std::lock_guard lock(stateMutex);
    // Replaces the whole set; defaults from an earlier call are not merged in.
    config.defaults = defaults;
}

void BackendClient::fetch(std::chrono::seconds cacheExpiration, std::function<void(const Outcome<bool>&)> done)
{
    {
        std::lock_guard lock(stateMutex);
        auto now = std::chrono::system_clock::now();
        // With an expiration of 3600 s and a success 600 s ago the request is skipped; with 0 s it
        // is made. After a failure, or while another fetch is pending, the age is not considered
        // and a request is made.
        if (config.status == LastFetchStatus::success && now - config.fetchTime < cacheExpiration) {
            // Posted and not called here: `stateMutex` is held and is not recursive, so a `done`
            // that asked for `lastFetchStatus` would deadlock.
            post([done] { done(Outcome<bool>{std::nullopt, true}); });
            return;
        }
        // Set before the job is queued, so the caller sees `pending` as soon as `fetch` returns.
        config.status = LastFetchStatus::pending;
    }
    submit([this, done] {
        auto answer = call("GET", "/v1/config", "");
        {
            std::lock_guard lock(stateMutex);
            if (answer.ok() && answer.value.contains("values") && answer.value["values"].is_object()) {
                // Stored beside the active values; `getLong` does not see them until `activate`.
                config.fetched = answer.value["values"];
                config.status = LastFetchStatus::success;
                config.reason = FetchFailureReason::none;
                config.fetchTime = std::chrono::system_clock::now();
            } else {
                // The values and the time of an earlier successful fetch are kept and can still be
                // activated.
                config.status = LastFetchStatus::failure;
                config.reason = FetchFailureReason::error;
                // The request itself succeeded here, so the error has to be filled in for `done`
                // to report a failure.
                if (answer.ok())
                    answer.error = BackendError{200, "bad-answer", "the remote values are missing"};
            }
        }
        post([answer, done] { done(Outcome<bool>{answer.error, answer.ok()}); });
    });
}

void BackendClient::activate(std::function<void(bool)> done)
{
    bool activated = false;
    {
        std::lock_guard lock(stateMutex);
        // Null means that nothing has been fetched yet. Values equal to the active ones give false
        // too, so a second call without a new fetch reports no change.
        if (!config.fetched.is_null() && config.fetched != config.active) {
            config.active = config.fetched;
            activated = true;
        }
    }
    post([done, activated] { done(activated); });
}

LastFetchStatus BackendClient::lastFetchStatus() const
{
    std::lock_guard lock(stateMutex);
    return config.status;
}

FetchFailureReason BackendClient::lastFetchFailureReason() const
{
    std::lock_guard lock(stateMutex);
    return config.reason;
}

std::chrono::system_clock::time_point BackendClient::lastFetchTime() const
{
    std::lock_guard lock(stateMutex);
    // Stays at the clock's epoch until a first fetch succeeds; a failed fetch does not move it.
    return config.fetchTime;
}

std::int64_t BackendClient::getLong(const std::string& key) const
{
    std::lock_guard lock(stateMutex);
    // Null before the first activation, which leads straight to the defaults.
    if (config.active.is_object()) {
        auto found = config.active.find(key);
        if (found != config.active.end()) {
            // Tested before `is_number`, which is true for integers as well: passing through a
            // double would turn 9007199254740993 into 9007199254740992.
            if (found->is_number_integer())
                return found->get<std::int64_t>();
            // The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2.
            if (found->is_number())
                return static_cast<std::int64_t>(found->get<double>());
            if (found->is_string()) {
                const auto& text = found->get_ref<const std::string&>();
                std::int64_t value = 0;
                auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
                // The whole text must be a number in range: "42" gives 42, while "42px", " 42" and
                // an empty text fall through to the default.
                if (error == std::errc{} && end == text.data() + text.size())
                    return value;
            }
        }
    }
    // Also reached when the active value exists but has no usable type, such as a boolean.
    auto fallback = config.defaults.find(key);
    return fallback == config.defaults.end() ? 0 : fallback->second;
}

void BackendClient::logEvent(const std::string& name, const nlohmann::json& parameters)
{
    // Turned into text once, here, so that the size can be checked and later attempts send the
    // same text.
    PendingEvent event{name, nlohmann::json{{"name", name}, {"parameters", parameters}}.dump()};
    if (auto fault = unstorableEvent(name, parameters, event.text)) {
        base::Log::write("backend: analytics event \"", name, "\" dropped: ", fault);
        return;
    }
    {
        std::lock_guard lock(stateMutex);
        if (pendingEvents.size() == maximumPendingEvents) {
            pendingEvents.pop_front();
            base::Log::write("backend: over ", maximumPendingEvents, " analytics events unsent; the oldest dropped");
        }
        pendingEvents.push_back(std::move(event));
    }
    // One job per event, but a flush takes what has gathered; the jobs after it may find the queue
    // empty and return.
    submit([this] { flushEvents(); });
}

// Runs on the worker alone, from sign-in and from the jobs of `logEvent`, so two flushes do not
// overlap and the order of events holds.
void BackendClient::flushEvents()
{
    using Events = std::vector<PendingEvent>;
    enum class Sent { yes, refused, later };
    auto send = [this](Events::const_iterator first, Events::const_iterator last) {
        // The stored texts are already JSON and are joined as they are: events A and B become
        // {"events":[A,B]}.
        std::string body = R"({"events":[)";
        for (auto event = first; event != last; ++event)
            body += (event == first ? "" : ",") + event->text;
        body += "]}";
        auto answer = call("POST", "/v1/analytics", body);
        if (answer.ok())
            return Sent::yes;
        // `error` is set whenever `ok()` is false, so it can be dereferenced here.
        return mayPassLater(*answer.error) ? Sent::later : Sent::refused;
    };
    auto keep = [this](Events& batch, Events::iterator first) {
        // Kept, in order, for the next attempt: the next event or sign-in.
        std::lock_guard lock(stateMutex);
        // Put back at the front, because newer events may have been added at the back during the
        // request.
        pendingEvents.insert(pendingEvents.begin(), std::make_move_iterator(first),
                             std::make_move_iterator(batch.end()));
    };
    auto drop = [](const PendingEvent& event) {
        base::Log::write("backend: analytics event \"", event.name, "\" refused and dropped");
    };
    // Each round sends one batch: 250 small events go out as 100, 100 and 50, and the empty batch
    // after them ends the loop.
    for (;;) {
        Events batch;
        {
            std::lock_guard lock(stateMutex);
            // Checked again for every batch, so signing out in the middle of a flush leaves the
            // rest queued.
            if (token.empty())
                return;
            std::size_t bytes = 0;
            while (!pendingEvents.empty() && batch.size() < eventsPerBatch &&
                   bytes + pendingEvents.front().text.size() + 1 <= eventBatchBytes) {
                bytes += pendingEvents.front().text.size() + 1;
                batch.push_back(std::move(pendingEvents.front()));
                pendingEvents.pop_front();
            }
        }
        if (batch.empty())
            return;
        Sent sent = send(batch.begin(), batch.end());
        if (sent == Sent::later)
            return keep(batch, batch.begin());
        if (sent == Sent::yes)
            continue;
        // With a single event the refusal already names the culprit, and sending it again would
        // bring nothing.
        if (batch.size() == 1) {
            drop(batch.front());
            continue;
        }
        // The service refuses a batch whole for one event it will not store;
        // sent one by one, only that event is lost.
        for (auto event = batch.begin(); event != batch.end(); ++event) {
            sent = send(event, event + 1);
            // Events before this one are settled and not put back: if the third of five must wait,
            // the third to fifth return to the queue and the first two are not sent twice.
            if (sent == Sent::later)
                return keep(batch, event);
            if (sent == Sent::refused)
                drop(*event);
        }
    }
}

void BackendClient::onTokenReceived(std::function<void(const std::string&)> handler)
{
    // One handler is held at a time; a later call replaces it.
    tokenHandler = std::move(handler);
}

void BackendClient::onMessageReceived(std::function<void(const nlohmann::json&)> handler)
{
    messageHandler = std::move(handler);
}

} // namespace backend
