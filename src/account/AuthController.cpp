// The sign-in controller: start-up, remote values, sign-in, linking and the
// profile's load and save.
#include "account/AuthController.h"

#include "account/Avatars.h"
#include "account/RemoteDefaults.h"
#include "base/Log.h"
#include "base/Random.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/WidgetSetters.h"

#include <ctime>

namespace Callbreak {

// Takes the player from start-up to the menu scene. A passed dependency check stores the backend
// handles, then repeats the remembered kind of sign-in or shows the buttons. Signing in sets
// user.userId and loginType, after which LoadData reads the record or has SaveData create it.
// Success on either path sets dataLoaded, which onUpdate polls together with canLoad before it
// changes scene. Linking an account from scene 1 skips the load and goes straight to SaveData.
AuthController* AuthController::instance = nullptr;

namespace {

constexpr const char* profileUnavailableText = "Could not load your profile. Try again.";
constexpr const char* signInFailedText = "Sign-in failed. Try again.";

std::string localTimeText(std::chrono::system_clock::time_point when)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The format gives 19 characters for a four-digit year, so 20 bytes with the terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

void AuthController::onCreate()
{
    // The first controller is kept across scenes, so creating another must not replace it: the
    // newcomer removes its own node and returns before it resets any state or starts a second
    // dependency check.
    if (instance != nullptr && instance != this) {
        engine().destroy(node());
        return;
    }
    instance = this;
    connectionType = ConnectionType::none;
    isSplash = true;
    showButtons(false);
    CheckIntenet();
    engine().keepAcrossScenes(node());
    canLoad = false;
    user = User{};
    // Signin sets only the userId, so this generated name is the one a new guest's first record is
    // saved with. The Google paths overwrite it with the account's display name.
    user.name = makeGuestName(base::Random::shared());
    platform.backend->checkDependencies(whileAlive([this](backend::DependencyStatus status) { dependenciesChecked(status); }));
}

void AuthController::onDestroy()
{
    // A duplicate that onCreate turned away must not clear the pointer to the controller that
    // stays.
    if (instance == this)
        instance = nullptr;
}

void AuthController::dependenciesChecked(backend::DependencyStatus status)
{
    if (status != backend::DependencyStatus::available) {
        base::Log::write("Could not resolve all backend dependencies: unavailable");
        engine().quit();
    } else {
        std::map<std::string, std::int64_t> defaults;
        for (const auto& entry : remoteDefaults)
            defaults[entry.key] = entry.value;
        // Set before any sign-in starts: sign-in does not wait for the fetch, so LoadData may ask
        // for a remote value while the fetch is still running or after it failed.
        platform.backend->setDefaults(defaults);
        base::Log::write("RemoteConfig configured and ready!");
        FetchDataAsync();
        // Signin and SignInGoogle return at once while auth is null, so it has to be set before
        // either is called below. LoadData and SaveData need databaseReference in the same way.
        auth = platform.backend;
        databaseReference = auth->database();
        auto& preferences = engine().preferences();
        // Presence is tested apart from the value because 0 is a real choice: a stored 0 signs in
        // as guest, a stored 1 goes to Google, and no key at all leaves the choice to the buttons.
        if (preferences.hasKey(loginPref)) {
            int stored = preferences.getInt(loginPref);
            base::Log::write("LoginType found: ", stored);
            if (stored != 0)
                SignInGoogle();
            else
                Signin();
        } else {
            base::Log::write("LoginType not found");
            NowLogin();
        }
    }
    // Push messages have no use in this game yet; the hooks are kept so that
    // the platform's token and message deliveries have somewhere to go.
    platform.backend->onTokenReceived([](const std::string&) {});
    platform.backend->onMessageReceived([](const nlohmann::json&) {});
}

void AuthController::FetchDataAsync()
{
    base::Log::write("Fetching data...");
    platform.backend->fetch(std::chrono::seconds(0), whileAlive([this](const backend::Outcome<bool>& outcome) {
        base::Log::write(outcome.ok() ? "Fetch completed successfully!" : "Fetch encountered an error.");
        // The branch follows the client's recorded status; the outcome passed in decides only the
        // log line above.
        switch (platform.backend->lastFetchStatus()) {
        case backend::LastFetchStatus::success:
            // Listeners are told from inside the activation callback, so they do not read values
            // before activation has finished. The flag it delivers is not consulted.
            platform.backend->activate(whileAlive([this](bool) {
                base::Log::write("Remote data loaded and ready (last fetch time ",
                                 localTimeText(platform.backend->lastFetchTime()), ").");
                if (onDataLoaded.listenerCount() > 0)
                    onDataLoaded.invoke();
            }));
            break;
        case backend::LastFetchStatus::failure:
            // The client reports every failed fetch as an error; it never
            // throttles, so there is no end of throttling to log.
            if (platform.backend->lastFetchFailureReason() == backend::FetchFailureReason::error)
                base::Log::write("Fetch failed for unknown reason");
            break;
        case backend::LastFetchStatus::pending:
            base::Log::write("Latest Fetch call still pending.");
            break;
        case backend::LastFetchStatus::noFetchYet:
            break;
        }
    }));
}

void AuthController::Signin()
{
    // The buttons may show before the backend check is done (the ad
    // placements call NowLogin); a press then waits for the check.
    if (auth == nullptr)
        return;
    // Hiding the buttons also keeps a second press from starting another sign-in while this one is
    // pending.
    showButtons(false);
    setError("");
    auth->signInAnonymously(whileAlive([this](const backend::Outcome<backend::CurrentUser>& outcome) {
        if (!outcome.ok()) {
            base::Log::write("SignInAnonymously encountered an error: ", outcome.error->text());
            setError("Error: " + outcome.error->text());
            showButtons(true);
            return;
        }
        setError("");
        base::Log::write("User signed in successfully: ", outcome.value.displayName, " ", outcome.value.uid);
        // Must precede LoadData, which uses the id as the record's key under "Users". loginType
        // stays in memory until onUpdate stores it, so a sign-in whose load fails leaves the
        // remembered choice as it was.
        user.userId = outcome.value.uid;
        loginType = 0;
        LoadData();
    }));
}

void AuthController::SignInGoogle()
{
    if (auth == nullptr)
        return;
    // Linking from another scene comes through here too, and the start screen's widgets are left
    // alone then.
    if (onStartScreen()) {
        showButtons(false);
        setError("");
    }
    platform.accountSignIn->configure({webClientId, true});
    platform.accountSignIn->signIn(whileAlive([this](const services::SignInResult& result) { OnAuthenticationFinished(result); }));
}

// Tests failure first, then cancellation; the account is dereferenced only once both have been
// ruled out. The scene is read once at the top, so one answer governs the widget handling in every
// branch.
void AuthController::OnAuthenticationFinished(const services::SignInResult& result)
{
    bool startScreen = onStartScreen();
    if (result.failed()) {
        if (!result.innerErrors.empty()) {
            const auto& error = result.innerErrors.front();
            base::Log::write("Got Error: ", services::statusName(error.status), " Message:", error.message);
            // An error raised without a text of its own says nothing worth
            // showing.
            setError(error.message == services::signInErrorDefaultMessage ? "" : "Failed: Try Again");
        } else {
            base::Log::write("Got Unexpected Exception?!?", result.unexpected);
            if (startScreen)
                setError("");
        }
        if (startScreen)
            showButtons(true);
        return;
    }
    if (result.canceled) {
        base::Log::write("Cancelled");
        if (startScreen) {
            setError("SignIn Cancelled.");
            showButtons(true);
        }
        return;
    }
    const auto& account = *result.account;
    base::Log::write("Welcome: ", account.displayName, "!", account.userId, " ", storedLoginType());
    // In scene 1 the current user is kept and the identity is attached to it. In any other scene
    // the token starts a sign-in that replaces user.userId.
    if (engine().activeSceneIndex() == 1) {
        LinkWithGoogle(account.idToken, account.photoUrl, account.displayName);
    } else {
        SignInWithGoogle(account.idToken);
        setError("");
    }
}

void AuthController::SignInWithGoogle(const std::string& idToken)
{
    base::Log::write("SignIn With Google");
    auth->signInWithIdToken(idToken, whileAlive([this](const backend::Outcome<backend::CurrentUser>& outcome) {
        if (!outcome.ok()) {
            base::Log::write("SignIn faulted ", outcome.error->text());
            startScreenFailed(signInFailedText);
            return;
        }
        const auto& signedIn = outcome.value;
        base::Log::write("Sign in to Google: ", signedIn.displayName, " (", signedIn.uid, ") ", signedIn.photoUrl);
        user.userId = signedIn.uid;
        // Set before LoadData so that a player without a record gets this name in the first one
        // saved.
        user.name = signedIn.displayName;
        loginType = 1;
        LoadData();
    }));
}

void AuthController::LinkWithGoogle(const std::string& idToken, const std::string& photoUrl,
                                    const std::string& displayName)
{
    base::Log::write("Link With Google");
    // The photo address and name are captured by value, because the references passed in may no
    // longer be valid when the backend answers.
    auth->linkWithIdToken(idToken, whileAlive([this, photoUrl, displayName](const backend::Outcome<backend::CurrentUser>& outcome) {
        if (!outcome.ok()) {
            isAlreadyLinked = true;
            base::Log::write("Link faulted ", outcome.error->text(), "isLinked", "True");
            return;
        }
        base::Log::write("Credentials successfully linked: ", displayName, " (", outcome.value.uid, ")");
        loginType = 1;
        // Stored here because onUpdate writes the preference only while isSplash is set, and that
        // is cleared on leaving the start screen. The next start then finds 1 and calls
        // SignInGoogle.
        engine().preferences().setInt(loginPref, 1);
        user.name = displayName;
        user.avatarUrl = photoUrl;
        auth->logEvent("GoogleLinked");
        SaveData();
    }));
}

// Separates three answers: a failed read or an unreadable record reports to the start screen, a
// readable record completes the load, and a null node means a new player. Only the last one
// writes, so a read error cannot lead to a stored profile being replaced by a fresh one.
void AuthController::LoadData()
{
    base::Log::write("load data");
    databaseReference->child("Users").child(user.userId).getValue(whileAlive([this](const backend::Outcome<nlohmann::json>& read) {
        if (!read.ok()) {
            base::Log::write("Load Data failed");
            startScreenFailed(profileUnavailableText);
            return;
        }
        if (!read.value.is_null()) {
            base::Log::write(read.value.value("userId", nlohmann::json("")).dump());
            if (!user.readFrom(read.value)) {
                // Not a record: keep the node as it is rather than overwrite
                // it with a fresh profile.
                base::Log::write("Load Data failed");
                startScreenFailed(profileUnavailableText);
                return;
            }
            dataLoaded = true;
            return;
        }
        // The starting chips are whatever the remote value is at this moment. dataLoaded stays
        // false until SaveData succeeds, so a new player does not reach the menu without a stored
        // record.
        user.chips = static_cast<int>(auth->getLong(signUpCoinsKey));
        SaveData();
    }));
}

void AuthController::SaveData()
{
    // Without a userId there is no record to address, so a save requested before sign-in is logged
    // and dropped.
    if (!databaseReference || user.userId.empty()) {
        base::Log::write("data not saved");
        return;
    }
    // The text is built at the time of the call; changes made to user while the write is pending
    // need another SaveData.
    databaseReference->child("Users").child(user.userId).setRawJson(user.toJsonText(), whileAlive([this](const backend::Outcome<bool>& saved) {
        if (!saved.ok()) {
            base::Log::write("data not saved");
            // A new account whose first record could not be stored cannot be
            // handed over; the start screen lets the player try again.
            if (!dataLoaded)
                startScreenFailed(profileUnavailableText);
            return;
        }
        base::Log::write("data saved");
        if (!dataLoaded)
            dataLoaded = true;
    }));
}

void AuthController::onUpdate()
{
    // dataLoaded stays true afterwards, so clearing isSplash is what makes this block run once. If
    // the record arrives before canLoad is set, the change of scene waits for a later update.
    if (dataLoaded && isSplash && canLoad) {
        engine().preferences().setInt(loginPref, loginType);
        isSplash = false;
        auth->logEvent(loginType == 1 ? "GoogleLogin" : "AnonymousLogin");
        engine().loadScene(menuScene);
    }
    trackConnection();
}

void AuthController::NowLogin() { showButtons(true); }

engine::SpritePtr AuthController::avatarFor(int avatarId) const { return avatarPicture(avatarSprites, avatarId); }

void AuthController::startScreenFailed(const std::string& message)
{
    // isSplash is tested as well because it is cleared just before loadScene is called, when the
    // start scene may still be the active one. A failure arriving then must not bring the buttons
    // back.
    if (!onStartScreen() || !isSplash)
        return;
    setError(message);
    showButtons(true);
}

void AuthController::setError(const std::string& text) { engine::setText(errorTxt, text); }

// The loading indicator is always the opposite of the buttons. A path that hides them must
// therefore end in a scene change or in showButtons(true), or the player is left looking at the
// indicator.
void AuthController::showButtons(bool shown)
{
    engine::setShown(guestGo, shown);
    engine::setShown(googleGo, shown);
    engine::setShown(loadingGo, !shown);
}

bool AuthController::onStartScreen() const { return engine().activeSceneIndex() == 0; }

// A missing key reads as 0, the same as a stored guest sign-in.
int AuthController::storedLoginType() const { return engine().preferences().getInt(loginPref, 0); }

} // namespace Callbreak
