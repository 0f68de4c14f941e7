// The account sign-in provider as the game sees it: sign in (yielding an ID
// token the backend accepts, the display name, the account id and the photo
// address) and sign out. The desktop has a stand-in behind the same
// interface (StandInAccountProvider); a real provider replaces it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services {

struct SignInAccount {
    std::string idToken;
    std::string displayName;
    // The provider's stable id of the account.
    std::string userId;
    std::string email;
    // "" when the account has no picture.
    std::string photoUrl;
};

enum class SignInStatus { Canceled, NetworkError, DeveloperError, InternalError, InvalidAccount };
const char* statusName(SignInStatus status);

// The text of an error raised without a message of its own: the error
// type's name only.
inline constexpr const char* signInErrorDefaultMessage = "services::SignInError";

struct SignInError {
    SignInStatus status = SignInStatus::InternalError;
    std::string message = signInErrorDefaultMessage;
};

// How a sign-in ended: exactly one of account, canceled, or failed. A
// failure carries the provider's errors, or none when it broke in an
// unexpected way (then `unexpected` says how).
struct SignInResult {
    std::optional<SignInAccount> account;
    bool canceled = false;
    std::vector<SignInError> innerErrors;
    std::string unexpected;

    bool succeeded() const { return account.has_value(); }
    bool failed() const { return !account && !canceled; }
};

struct SignInConfiguration {
    // The client the ID token is meant for; the provider refuses to sign in
    // without one.
    std::string webClientId;
    bool requestIdToken = true;
};

class AccountSignIn {
public:
    virtual ~AccountSignIn() = default;
    virtual void configure(const SignInConfiguration& configuration) = 0;
    // Lets the player choose an account. `done` runs once, on the main
    // thread, in a later frame.
    virtual void signIn(std::function<void(const SignInResult&)> done) = 0;
    // Forgets the signed-in account.
    virtual void signOut() = 0;
};

} // namespace services
