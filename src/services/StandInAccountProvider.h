// The desktop's account sign-in provider: the player picks an account in
// the in-game chooser, and the backend's stand-in provider (POST
// /v1/idp/token) issues a signed ID token for it, which the backend then
// accepts as it would a real provider's.
#pragma once

#include "engine/Engine.h"
#include "services/AccountSignIn.h"
#include "services/DeviceAccounts.h"
#include "services/DialogStyle.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace services {

class StandInAccountProvider final : public AccountSignIn {
public:
    // `backendAddress` is "http://host:port" of the backend that issues the
    // tokens. `engine` and `accounts` must outlive the provider.
    StandInAccountProvider(engine::Engine& engine, std::string backendAddress, DeviceAccounts& accounts,
                           DialogStyle style);
    // Waits for a token request still under way; its answer is dropped.
    ~StandInAccountProvider() override;

    void configure(const SignInConfiguration& configuration) override;
    void signIn(std::function<void(const SignInResult&)> done) override;
    void signOut() override;

    // The account of the last successful sign-in, until signOut.
    const std::optional<SignInAccount>& signedInAccount() const { return current; }

private:
    void chosen(std::optional<DeviceAccount> account);
    void finish(SignInResult result);

    engine::Engine& engine;
    std::string address;
    DeviceAccounts& accounts;
    DialogStyle style;
    SignInConfiguration configuration;
    std::function<void(const SignInResult&)> pending;
    std::optional<SignInAccount> current;
    // Cleared when the provider goes, so that a late answer is dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::jthread request;
};

// How the stand-in provider's answer to a token request ends the sign-in:
// `status` 0 when the service was not reached.
SignInResult readTokenReply(int status, const std::string& body, const DeviceAccount& account);

} // namespace services
