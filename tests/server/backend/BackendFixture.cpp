// The loopback backend fixture.
#include "BackendFixture.h"

#include <algorithm>

namespace backendserver {

// Builds a backend from the bottom up for each test: a database, a store on it, the core over the
// store, then an HTTP service and a client for its port. Requests go through callOn(), which
// reduces a reply to a status and parsed JSON, and the sign-in helpers rest on that. The core
// takes its time from `now`, so a test moves the clock by changing that field.
void BackendFixture::SetUp()
{
    CALLBREAK_OPEN_TEST_DATABASE(database, GetParam());
    storage::Status status;
    store = storage::openStore(database->address(), status);
    ASSERT_TRUE(store) << status.message;
    BackendSettings settings = backendSettings;
    settings.clock = [this] { return now.load(); };
    core = std::make_unique<BackendCore>(*store, provider, &provider, settings);
    ASSERT_TRUE(core->start());
    restartService([](HttpSettings&) {});
}

// Only the service and the client are replaced. Core and database stay, so accounts and sessions
// outlive a restart, but the port changes.
void BackendFixture::restartService(const std::function<void(HttpSettings&)>& adjust)
{
    if (service)
        service->stop();
    service = std::make_unique<HttpService>(*core);
    HttpSettings http;
    http.host = "127.0.0.1";
    // Port 0 lets the system choose a free port. The number is known only after start(), so the
    // client is made last.
    http.port = 0;
    http.threads = 16;
    http.keepAliveInterval = std::chrono::milliseconds(100);
    adjust(http);
    std::string error;
    ASSERT_TRUE(service->start(http, error)) << error;
    client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
    client->set_read_timeout(30, 0);
}

void BackendFixture::TearDown()
{
    // gtest runs TearDown even when an assertion stopped SetUp early, and then there may be no
    // service.
    if (service)
        service->stop();
}

ApiAnswer BackendFixture::call(const std::string& method, const std::string& path, const std::string& token,
                               const std::string& body)
{
    return callOn(*client, method, path, token, body);
}

ApiAnswer callOn(httplib::Client& client, const std::string& method, const std::string& path, const std::string& token,
                 const std::string& body)
{
    httplib::Headers headers;
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    httplib::Result result = method == "GET"    ? client.Get(path.c_str(), headers)
                             : method == "PUT"  ? client.Put(path.c_str(), headers, body, "application/json")
                                                : client.Post(path.c_str(), headers, body, "application/json");
    // No reply at all becomes status -1 with a null body, so a caller's status check fails instead
    // of the result being dereferenced.
    if (!result)
        return ApiAnswer{-1, nullptr};
    // Parsing without exceptions turns a body that is not JSON into a discarded value, and the
    // status can still be checked.
    return ApiAnswer{result->status, nlohmann::json::parse(result->body, nullptr, false)};
}

Signed BackendFixture::signInGuest()
{
    auto answer = call("POST", "/v1/auth/anonymous");
    EXPECT_EQ(answer.status, 200) << answer.body;
    return Signed{answer.body.value("uid", ""), answer.body.value("token", "")};
}

std::string BackendFixture::idTokenFor(const std::string& email, const std::string& name, const std::string& photo)
{
    auto answer = call("POST", "/v1/idp/token", "",
                       nlohmann::json{{"email", email}, {"displayName", name}, {"photoUrl", photo}}.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.body.value("idToken", "");
}

std::string backendTestName(const testing::TestParamInfo<testing_support::DatabaseKind>& info)
{
    return testing_support::kindName(info.param);
}

std::vector<std::string> topTenByXp(const std::map<std::string, int>& xpByUid)
{
    std::vector<std::pair<int, std::string>> sorted;
    for (const auto& [uid, value] : xpByUid)
        sorted.emplace_back(value, uid);
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> wanted;
    // Starts ten from the end, or at the beginning when there are fewer: 14 entries start at index
    // 4, 3 entries at index 0.
    for (auto it = sorted.end() - std::min<std::ptrdiff_t>(10, std::ssize(sorted)); it != sorted.end(); ++it)
        wanted.push_back(it->second);
    return wanted;
}

} // namespace backendserver
