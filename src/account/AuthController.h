// The sign-in controller of the start screen, alive for the whole run: it
// checks the backend, registers and fetches the remote values, signs the
// player in (as a guest or with a provider account), loads or creates the
// profile, hands over to the menu scene, stores the profile for everyone
// else, links a guest to a provider account and checks the internet.
#pragma once

#include "account/PreferenceKeys.h"
#include "account/User.h"
#include "backend/BackendClient.h"
#include "engine/Controller.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/Web.h"
#include "engine/Widgets.h"
#include "services/AccountSignIn.h"
#include "services/Reachability.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Callbreak {

enum class ConnectionType { mobile = 0, wifi = 1, none = 2 };

// One web GET with a time-out; the answer resolves on the main thread, and
// within the time-out of wall time (with an error when none came).
using WebGet = std::function<engine::AsyncResult<engine::WebResponse>(const std::string& url,
                                                                      std::chrono::milliseconds timeout)>;

// The platform services the controller works through; the scene set-up
// gives them, and they outlive every controller.
struct AuthServices {
    backend::BackendClient* backend = nullptr;
    services::AccountSignIn* accountSignIn = nullptr;
    WebGet webGet;
    std::function<services::NetworkReachability()> reachability;
};

class AuthController : public engine::Controller {
public:
    static AuthController* instance;
    static constexpr const char* loginPref = LoginTypeKey;
    // The scene the start screen hands over to.
    static constexpr const char* menuScene = "Login";

    User user;
    // The backend, once its dependency check has passed.
    backend::BackendClient* auth = nullptr;
    std::optional<backend::DatabaseReference> databaseReference;

    // --- Scene data --------------------------------------------------------
    std::string webClientId;
    std::vector<engine::SpritePtr> avatarSprites;
    std::vector<std::string> BotNames;
    engine::NodeRef guestGo;
    engine::NodeRef googleGo;
    engine::NodeRef loadingGo;
    engine::NodeRef errorTxt;
    // On the controller's own (kept) object, so that every scene has it.
    engine::NodeRef internetPopUp;
    // The root address of the game's own web server.
    std::string internetCheckAddress;
    // A check that has no answer by then reports no internet.
    float internetCheckTimeout = 10;
    AuthServices platform;

    // --- State ---------------------------------------------------------------
    int loginType = 0;
    bool dataLoaded = false;
    bool isSplash = false;
    // Set by the ad placements once the start-up advertisement no longer
    // holds up the hand-over.
    bool canLoad = false;
    bool isAlreadyLinked = false;
    ConnectionType connectionType = ConnectionType::none;
    // Raised (when anyone listens) as the device moves between mobile data
    // and a local-area network.
    engine::Event<> OnNetworkSwitch;
    // Raised when fetched remote values have been activated.
    engine::Event<> onDataLoaded;

    // --- Operations ----------------------------------------------------------
    // Writes the whole profile to "Users"/<userId>.
    void SaveData();
    // Reads the profile node, or creates the record of a new account.
    void LoadData();
    void CheckLevel() { user.CheckLevel(); }
    // Checks the internet in a routine and shows or hides the pop-up.
    void CheckIntenet();
    // Guest sign-in: the start screen's guest button.
    void Signin();
    // Provider sign-in: the start screen's account button, and on the menu
    // the start of linking the guest account.
    void SignInGoogle();
    // Shows the sign-in buttons and hides the loading indicator.
    void NowLogin();
    // The picture of an avatar index; the first one for an index outside
    // the list (a record written by another version of the game).
    engine::SpritePtr avatarFor(int avatarId) const;

    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    // Wraps a completion so that it does nothing once this controller is
    // gone: signing out destroys it while answers may still be on their way.
    template <class F>
    auto whileAlive(F work)
    {
        return [alive = std::weak_ptr<int>(lifetime), work = std::move(work)](auto&&... args) {
            if (!alive.expired())
                work(std::forward<decltype(args)>(args)...);
        };
    }

    void dependenciesChecked(backend::DependencyStatus status);
    void FetchDataAsync();
    void OnAuthenticationFinished(const services::SignInResult& result);
    void SignInWithGoogle(const std::string& idToken);
    void LinkWithGoogle(const std::string& idToken, const std::string& photoUrl, const std::string& displayName);
    engine::Routine CheckInternetConnection();
    void internetChecked(bool available);
    void trackConnection();
    // The start screen's answer to a sign-in or profile load that cannot go
    // on: the error line and the two buttons, so that nothing waits forever.
    void startScreenFailed(const std::string& message);
    void setError(const std::string& text);
    void showButtons(bool shown);
    bool onStartScreen() const;
    int storedLoginType() const;

    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

} // namespace Callbreak
