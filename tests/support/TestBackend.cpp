// The game tests' backend.
#include "TestBackend.h"

#include "TestDatabase.h"
#include "backend/HttpTransport.h"
#include "engine/Engine.h"

#include <chrono>
#include <thread>

namespace gametest {

namespace {

// The HTTP transport with the test's refusals in front.
class RefusingTransport final : public backend::Transport {
public:
    // The list and its mutex are shared with the TestBackend, so refusals added or cleared after
    // the client was built apply to its next request.
    RefusingTransport(std::string address, std::shared_ptr<std::mutex> mutex,
                      std::shared_ptr<std::vector<TestBackend::Refusal>> list)
        : http(std::move(address)), refusalsMutex(std::move(mutex)), refusals(std::move(list))
    {
    }

    backend::TransportReply request(const std::string& method, const std::string& target,
                                    const std::string& authorization, const std::string& body) override
    {
        // A refused request never reaches HTTP. A status such as 503 comes with a JSON error body,
        // while 0 has an empty one, since an unreachable service sends nothing.
        if (auto status = refused(method, target))
            return {*status, *status == 0 ? "" : R"({"error":"unavailable","message":"refused by the test"})"};
        return http.request(method, target, authorization, body);
    }
    std::unique_ptr<backend::LiveStream> openStream(const std::string& target, const std::string& authorization,
                                                    std::function<void(const std::string&)> onEvent,
                                                    std::function<void(const backend::TransportReply&)> onError) override
    {
        // Streams are refused under the made-up method name "STREAM". The error callback runs
        // before this function returns, so the caller hears of the failure before it sees the null
        // stream.
        if (auto status = refused("STREAM", target)) {
            onError({*status, R"({"error":"unavailable","message":"refused by the test"})"});
            return nullptr;
        }
        return http.openStream(target, authorization, std::move(onEvent), std::move(onError));
    }

private:
    std::optional<int> refused(const std::string& method, const std::string& target)
    {
        std::lock_guard lock(*refusalsMutex);
        // The first match in order of insertion wins: after refusing "/a" with 503 and then "/a/b"
        // with 0 for the same method, "/a/b" still gets 503. Searching backwards from position 0
        // tests the start of the target only, and an empty prefix matches every target.
        for (const auto& refusal : *refusals)
            if (refusal.method == method && target.rfind(refusal.targetPrefix, 0) == 0)
                return refusal.status;
        return std::nullopt;
    }

    backend::HttpTransport http;
    std::shared_ptr<std::mutex> refusalsMutex;
    std::shared_ptr<std::vector<TestBackend::Refusal>> refusals;
};

} // namespace

// Each step needs the one before it: the database gives the address, the store feeds the core, the
// core serves HTTP. A failed step leaves its reason in `problem` and the later members null, so
// callers check ok() before using the client.
TestBackend::TestBackend()
{
    bool unavailable = false;
    database = testing_support::TestDatabase::create(testing_support::DatabaseKind::sqlite, problem, unavailable);
    if (!database)
        return;
    storage::Status status;
    store = storage::openStore(database->address(), status);
    if (!store) {
        problem = status.message;
        return;
    }
    core = std::make_unique<backendserver::BackendCore>(*store, provider, &provider);
    if (!core->start()) {
        problem = "the backend cannot read its storage";
        return;
    }
    service = std::make_unique<backendserver::HttpService>(*core);
    backendserver::HttpSettings http;
    http.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, so test processes can run side by side. The real
    // port is known only after the start, which is why the client is made last.
    http.port = 0;
    http.threads = 16;
    http.keepAliveInterval = std::chrono::milliseconds(200);
    if (!service->start(http, problem))
        return;
    gameClient = std::make_unique<backend::BackendClient>(
        std::make_unique<RefusingTransport>(address(), refusalsMutex, refusals));
}

TestBackend::~TestBackend()
{
    // The client goes first, so that it is no longer using the service when that stops. The
    // service is null if construction ended early. The members then go in reverse order, the core
    // before the store it refers to.
    gameClient.reset();
    if (service)
        service->stop();
}

std::string TestBackend::address() const { return "http://127.0.0.1:" + std::to_string(service ? service->port() : 0); }

const std::string& TestBackend::folder() const { return database->folder(); }

std::unique_ptr<backend::BackendClient> TestBackend::otherDevice()
{
    // Uses the plain transport, so refusals set by the test do not touch this client.
    return std::make_unique<backend::BackendClient>(std::make_unique<backend::HttpTransport>(address()));
}

void TestBackend::refuse(const std::string& method, const std::string& targetPrefix, int status)
{
    std::lock_guard lock(*refusalsMutex);
    refusals->push_back({method, targetPrefix, status});
}

void TestBackend::allowEverything()
{
    std::lock_guard lock(*refusalsMutex);
    refusals->clear();
}

void TestBackend::setRemoteValue(const std::string& key, const std::string& value) { store->setConfig(key, value); }

std::optional<nlohmann::json> TestBackend::storedProfile(const std::string& uid)
{
    auto stored = store->profile(uid);
    // A failed read and a missing profile look the same to the caller.
    if (!stored.ok() || !stored.value)
        return std::nullopt;
    // With exceptions off, malformed text gives a discarded JSON value instead of a throw.
    return nlohmann::json::parse(*stored.value, nullptr, false);
}

std::int64_t TestBackend::eventCount(const std::string& name)
{
    auto counts = store->eventCounts();
    for (const auto& [event, count] : counts.value)
        if (event == name)
            return count;
    return 0;
}

std::string TestBackend::idTokenFor(const std::string& email, const std::string& displayName,
                                    const std::string& photoUrl)
{
    // The token is stamped with wall-clock time in whole seconds since the epoch; the engine's
    // clock plays no part.
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return provider.issue(email, displayName, photoUrl, now.count());
}

bool pumpUntil(engine::Engine& engine, const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // A frame runs before the first check, so even a condition that already holds costs one
        // step. The short sleep leaves the processor to the threads that produce the answers.
        engine.step();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace gametest
