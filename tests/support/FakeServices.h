// Stand-ins the tests control for the device services: an account sign-in
// whose answer the test gives, a web GET whose answers the test resolves,
// and a reachability the test sets.
#pragma once

#include "engine/Routine.h"
#include "engine/Web.h"
#include "services/AccountSignIn.h"
#include "services/Reachability.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace gametest {

class FakeAccountSignIn final : public services::AccountSignIn {
public:
    void configure(const services::SignInConfiguration& value) override { configuration = value; }
    void signIn(std::function<void(const services::SignInResult&)> done) override
    {
        ++signIns;
        pending = std::move(done);
    }
    void signOut() override { ++signOuts; }

    bool waiting() const { return static_cast<bool>(pending); }
    // Ends the sign-in under way, as the provider would in a later frame.
    void answer(const services::SignInResult& result)
    {
        auto done = std::move(pending);
        pending = nullptr;
        done(result);
    }
    void succeed(const std::string& idToken, const std::string& displayName, const std::string& photoUrl = "")
    {
        services::SignInResult result;
        result.account = services::SignInAccount{idToken, displayName, "idp:someone", "someone@example.org", photoUrl};
        answer(result);
    }

    services::SignInConfiguration configuration;
    int signIns = 0;
    int signOuts = 0;

private:
    std::function<void(const services::SignInResult&)> pending;
};

class FakeWeb {
public:
    struct Request {
        std::string url;
        std::chrono::milliseconds timeout;
        engine::AsyncResult<engine::WebResponse> result;
    };

    engine::AsyncResult<engine::WebResponse> get(const std::string& url, std::chrono::milliseconds timeout)
    {
        requests.push_back({url, timeout, {}});
        if (answerAtOnce)
            requests.back().result.resolve(*answerAtOnce);
        return requests.back().result;
    }
    // Every later request is answered at once with this.
    std::optional<engine::WebResponse> answerAtOnce = engine::WebResponse{200, "ok", ""};
    std::vector<Request> requests;
};

class FakeReachability {
public:
    services::NetworkReachability now = services::NetworkReachability::ReachableViaLocalAreaNetwork;
    std::function<services::NetworkReachability()> query()
    {
        return [this] { return now; };
    }
};

} // namespace gametest
