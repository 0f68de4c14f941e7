// A backend service on a loopback ephemeral port over a fresh SQLite file,
// with the game's client library in front of it. The test can make the
// service refuse chosen requests, and reads what it stored.
#pragma once

#include "backend/BackendClient.h"
#include "backend/BackendCore.h"
#include "backend/HttpService.h"
#include "backend/IdTokens.h"
#include "storage/Store.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}
namespace testing_support {
class TestDatabase;
}

namespace gametest {

class TestBackend {
public:
    TestBackend();
    ~TestBackend();
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    // False (with `error()`) when the service could not start.
    bool ok() const { return problem.empty(); }
    const std::string& error() const { return problem; }
    // "http://127.0.0.1:<port>".
    std::string address() const;
    // A folder of the test, removed with it.
    const std::string& folder() const;

    // The game's client: its requests pass the refusals below.
    backend::BackendClient& client() { return *gameClient; }
    // Another device's client, to put other players in the database.
    std::unique_ptr<backend::BackendClient> otherDevice();

    // Requests whose method matches and whose target starts with
    // `targetPrefix` get `status` (0: the service cannot be reached)
    // instead of reaching the service.
    void refuse(const std::string& method, const std::string& targetPrefix, int status = 503);
    void allowEverything();

    void setRemoteValue(const std::string& key, const std::string& value);
    // The stored profile of `uid`, or nullopt when there is none.
    std::optional<nlohmann::json> storedProfile(const std::string& uid);
    // Stored analytics events of this name.
    std::int64_t eventCount(const std::string& name);
    // An ID token of the stand-in provider for this account.
    std::string idTokenFor(const std::string& email, const std::string& displayName,
                           const std::string& photoUrl = "https://photos.example/p.png");

    struct Refusal {
        std::string method;
        std::string targetPrefix;
        int status;
    };

private:
    std::unique_ptr<testing_support::TestDatabase> database;
    std::unique_ptr<storage::Store> store;
    backendserver::StandInIdentityProvider provider{"game-test-signing-key"};
    std::unique_ptr<backendserver::BackendCore> core;
    std::unique_ptr<backendserver::HttpService> service;
    std::shared_ptr<std::mutex> refusalsMutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<Refusal>> refusals = std::make_shared<std::vector<Refusal>>();
    std::unique_ptr<backend::BackendClient> gameClient;
    std::string problem;
};

// Runs engine frames without moving its clock until `done` holds, so that
// backend answers (which arrive on other threads) are taken in; false when
// 20 seconds of real time pass first.
bool pumpUntil(engine::Engine& engine, const std::function<bool()>& done);

} // namespace gametest
