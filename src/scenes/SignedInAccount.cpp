/*
 * Sends each account call to the sign-in controller while a player is signed in, and otherwise to
 * the guest held in this object. The choice is made anew on every call, so a sign-in between two
 * calls moves the later ones to the other account; a reference from user() should not be kept
 * across that change.
 */
#include "scenes/SignedInAccount.h"

#include "account/AuthController.h"

namespace scenes {

using Callbreak::AuthController;

namespace {

// The sign-in controller once the player has signed in; null before.
AuthController* signedIn()
{
    AuthController* auth = AuthController::instance;
    return auth != nullptr && auth->auth != nullptr && !auth->user.userId.empty() ? auth : nullptr;
}

} // namespace

Callbreak::User& SignedInAccount::user()
{
    AuthController* auth = signedIn();
    return auth != nullptr ? auth->user : guest.user();
}

std::string SignedInAccount::sessionToken() const
{
    AuthController* auth = signedIn();
    return auth != nullptr ? auth->auth->sessionToken() : guest.sessionToken();
}

void SignedInAccount::SaveData()
{
    if (AuthController* auth = signedIn())
        auth->SaveData();
    else
        guest.SaveData();
}

void SignedInAccount::LogEvent(const std::string& name, const nlohmann::json& parameters)
{
    if (AuthController* auth = signedIn())
        auth->auth->logEvent(name, parameters);
    else
        guest.LogEvent(name, parameters);
}

void SignedInAccount::CheckIntenet()
{
    // There is no guest branch: before sign-in this call does nothing.
    if (AuthController* auth = signedIn())
        auth->CheckIntenet();
}

} // namespace scenes
