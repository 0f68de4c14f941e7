// ID tokens of the account sign-in provider: what the backend checks before
// it trusts an identity, and the stand-in provider that issues them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace backendserver {

struct Identity {
    std::string subject; // stable id of the provider account
    std::string email;
    std::string displayName;
    std::string photoUrl;
};

// Checks ID tokens. A deployment with a real provider supplies its own
// verifier (the provider's keys and issuer) in place of the stand-in one.
class IdTokenVerifier {
public:
    virtual ~IdTokenVerifier() = default;
    // The identity of a token that is well-formed, correctly signed and not
    // expired at `now` (Unix seconds); nullopt for any other token.
    virtual std::optional<Identity> verify(const std::string& idToken, std::int64_t now) const = 0;
};

// The stand-in provider: tokens are base64url(claims JSON) "." base64url(
// HMAC-SHA256 over the first part) under a signing key that is a setting.
class StandInIdentityProvider final : public IdTokenVerifier {
public:
    static constexpr std::int64_t lifetimeSeconds = 3600;

    explicit StandInIdentityProvider(std::string signingKey) : key(std::move(signingKey)) {}

    // A token for the account named by `email`; its subject is derived from
    // the e-mail address, so the same address is the same account.
    std::string issue(const std::string& email, const std::string& displayName, const std::string& photoUrl,
                      std::int64_t now) const;
    std::optional<Identity> verify(const std::string& idToken, std::int64_t now) const override;

private:
    std::string key;
};

} // namespace backendserver
