// The stand-in sign-in: chooser, token request, and the reading of its
// answer.
#include "services/StandInAccountProvider.h"

#include "backend/HttpTransport.h"
#include "base/Log.h"
#include "services/AccountChooser.h"

#include <nlohmann/json.hpp>

#include <array>

namespace services {

namespace {

// Runs a sign-in as a chain: signIn() opens the chooser, chosen() requests a token on a worker
// thread, readTokenReply() turns the reply into a result, and finish() stores the account and
// calls the waiting callback. `pending` holds that callback from signIn() to finish(), and a
// second sign-in is refused meanwhile. The worker posts its result to the engine, so it does not
// itself touch `pending`, `current` or the account list. Callbacks that may come late hold a weak
// pointer to `alive` and do nothing once it has expired.
std::optional<std::string> base64UrlDecode(std::string_view text)
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned int bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=')
            break;
        // The position in the alphabet is the character's 6-bit value. This is the URL-safe set,
        // so '+' and '/' make the whole text unreadable.
        auto value = alphabet.find(c);
        if (value == std::string_view::npos)
            return std::nullopt;
        // Six bits come in per character, and eight leave as a byte once that many wait. "TWE" is
        // 19, 22, 4, or 010011 010110 000100, which gives "Ma"; the two bits left over are
        // dropped.
        bits = (bits << 6) | static_cast<unsigned int>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// The claims part of an ID token (before the dot); null when unreadable.
nlohmann::json tokenClaims(const std::string& idToken)
{
    auto decoded = base64UrlDecode(std::string_view(idToken).substr(0, idToken.find('.')));
    if (!decoded)
        return nullptr;
    // An empty token decodes to empty text, which does not parse, and so also ends as null.
    auto claims = nlohmann::json::parse(*decoded, nullptr, false);
    return claims.is_object() ? claims : nlohmann::json();
}

// A missing key and a value that is not a string both read as empty text, so callers need only
// check for emptiness.
std::string textOf(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

SignInResult failure(SignInStatus status, std::string message)
{
    SignInResult result;
    result.innerErrors.push_back({status, std::move(message)});
    return result;
}

} // namespace

const char* statusName(SignInStatus status)
{
    switch (status) {
    case SignInStatus::Canceled: return "Canceled";
    case SignInStatus::NetworkError: return "NetworkError";
    case SignInStatus::DeveloperError: return "DeveloperError";
    case SignInStatus::InternalError: return "InternalError";
    case SignInStatus::InvalidAccount: return "InvalidAccount";
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // when a new enumerator is not handled.
    return "InternalError";
}

SignInResult readTokenReply(int status, const std::string& body, const DeviceAccount& account)
{
    if (status == 0)
        return failure(SignInStatus::NetworkError, "the sign-in service cannot be reached");
    // Parsed before the status is looked at, because a refusal may carry its message in the body.
    // A body that is not JSON does not throw; it just fails the is_object() checks below.
    auto answer = nlohmann::json::parse(body, nullptr, false);
    if (status != 200) {
        std::string message = answer.is_object() ? textOf(answer, "message") : std::string();
        // The status picks the kind of error: 400 blames the account, 404 the setup, and others,
        // such as 500, count as internal.
        SignInStatus kind = status == 400 ? SignInStatus::InvalidAccount
                            : status == 404 ? SignInStatus::DeveloperError
                                            : SignInStatus::InternalError;
        // A refusal without a text of its own keeps the error's default one.
        return message.empty() ? failure(kind, signInErrorDefaultMessage) : failure(kind, message);
    }
    std::string idToken = answer.is_object() ? textOf(answer, "idToken") : std::string();
    nlohmann::json claims = tokenClaims(idToken);
    // "sub" is the one claim a sign-in cannot do without; name, e-mail and picture may be missing
    // and are then empty.
    if (idToken.empty() || !claims.is_object() || textOf(claims, "sub").empty()) {
        // A 200 without a usable token fits none of the statuses, so it is told through
        // `unexpected` and adds no inner error.
        SignInResult broken;
        broken.unexpected = "the sign-in service answered without a usable ID token";
        return broken;
    }
    SignInResult result;
    result.account = SignInAccount{idToken, textOf(claims, "name"), textOf(claims, "sub"), textOf(claims, "email"),
                                   textOf(claims, "picture")};
    // A token without a name falls back to the name that came from the chooser.
    if (result.account->displayName.empty())
        result.account->displayName = account.displayName;
    return result;
}

StandInAccountProvider::StandInAccountProvider(engine::Engine& running, std::string backendAddress,
                                               DeviceAccounts& known, DialogStyle look)
    : engine(running), address(std::move(backendAddress)), accounts(known), style(std::move(look))
{
}

StandInAccountProvider::~StandInAccountProvider()
{
    // Expired before the join, so that whatever the worker still posts finds the guard gone. The
    // join is needed because the worker reaches the engine through this object.
    alive.reset();
    if (request.joinable())
        request.join();
}

void StandInAccountProvider::configure(const SignInConfiguration& value) { configuration = value; }

void StandInAccountProvider::signIn(std::function<void(const SignInResult&)> done)
{
    std::weak_ptr<bool> guard = alive;
    // Refusals take the engine's queue too, so `done` is not called from inside signIn().
    auto later = [this, guard, done](SignInResult result) {
        engine.post([this, guard, done, result] {
            if (!guard.expired())
                done(result);
        });
    };
    // Checked before `pending` is assigned, so a refused second call leaves the first one's
    // callback in place.
    if (pending)
        return later(failure(SignInStatus::DeveloperError, "a sign-in is already under way"));
    if (configuration.requestIdToken && configuration.webClientId.empty())
        return later(failure(SignInStatus::DeveloperError, "no web client id is configured for ID tokens"));
    // Set before the chooser opens, because its answer leads to finish(), which takes the callback
    // from here.
    pending = std::move(done);
    openAccountChooser(engine, style, accounts.list(),
                       [this, guard](std::optional<DeviceAccount> account) {
                           if (!guard.expired())
                               chosen(std::move(account));
                       });
}

void StandInAccountProvider::chosen(std::optional<DeviceAccount> account)
{
    if (!account) {
        SignInResult canceled;
        canceled.canceled = true;
        return finish(canceled);
    }
    std::weak_ptr<bool> guard = alive;
    // One sign-in at a time: the thread of the last one has delivered its
    // answer, so replacing it (which joins it) does not wait.
    request = std::jthread([this, guard, chosenAccount = *account, target = address] {
        // The request blocks only this thread, which works on its own copies of the account and
        // address.
        backend::HttpTransport transport(target);
        nlohmann::json body{{"email", chosenAccount.email},
                            {"displayName", chosenAccount.displayName},
                            {"photoUrl", chosenAccount.photoUrl}};
        auto reply = transport.request("POST", "/v1/idp/token", "", body.dump());
        SignInResult result = readTokenReply(reply.status, reply.body, chosenAccount);
        engine.post([this, guard, result, chosenAccount] {
            // Must come before any member is used: `this` may no longer exist when the posted task
            // runs.
            if (guard.expired())
                return;
            // Remembered only once a token was issued, so an address the backend refused does not
            // get into the list.
            if (result.succeeded())
                accounts.remember(chosenAccount);
            finish(result);
        });
    });
}

void StandInAccountProvider::finish(SignInResult result)
{
    // A failed or canceled sign-in leaves `current` alone, so an account signed in earlier stays.
    // Canceling is the player's choice and is not logged.
    if (result.succeeded())
        current = result.account;
    else if (!result.canceled)
        base::Log::write("sign-in provider: the sign-in failed");
    // Emptied before the call, so that `done` may start another sign-in at once. A moved-from
    // std::function has no specified content, hence the explicit null.
    auto done = std::move(pending);
    pending = nullptr;
    if (done)
        done(result);
}

void StandInAccountProvider::signOut() { current.reset(); }

} // namespace services
