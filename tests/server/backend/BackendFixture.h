// A backend service on a loopback ephemeral port over a fresh test database,
// and a small JSON client for it.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestDatabase.h"
#include "backend/BackendCore.h"
#include "backend/HttpService.h"

namespace backendserver {

struct ApiAnswer {
    int status = 0;
    nlohmann::json body;
    std::string error() const { return body.is_object() ? body.value("error", "") : ""; }
};

struct Signed {
    std::string uid;
    std::string token;
};

// The uids a leaderboard of ten must show for these xp values: the plain
// sort of all of them, lowest first, ties by uid.
std::vector<std::string> topTenByXp(const std::map<std::string, int>& xpByUid);

class BackendFixture : public testing::TestWithParam<testing_support::DatabaseKind> {
protected:
    static constexpr const char* signingKey = "test-signing-key-not-a-secret";

    void SetUp() override;
    void TearDown() override;

    // Serves on a new port with the fixture's settings as `adjust` leaves
    // them (16 workers, live keep-alive every 100 ms).
    void restartService(const std::function<void(HttpSettings&)>& adjust);

    ApiAnswer call(const std::string& method, const std::string& path, const std::string& token = "",
                   const std::string& body = "");
    Signed signInGuest();
    std::string idTokenFor(const std::string& email, const std::string& name = "Player",
                           const std::string& photo = "https://photos.example/p.png");

    std::unique_ptr<testing_support::TestDatabase> database;
    std::unique_ptr<storage::Store> store;
    StandInIdentityProvider provider{signingKey};
    std::atomic<std::int64_t> now{1'800'000'000};
    // What SetUp gives the core; a derived fixture may change it first.
    BackendSettings backendSettings;
    std::unique_ptr<BackendCore> core;
    std::unique_ptr<HttpService> service;
    std::unique_ptr<httplib::Client> client;
};

// A request to the service `client` talks to.
ApiAnswer callOn(httplib::Client& client, const std::string& method, const std::string& path,
                 const std::string& token = "", const std::string& body = "");

std::string backendTestName(const testing::TestParamInfo<testing_support::DatabaseKind>& info);

} // namespace backendserver
