/*
 * Builds the start scene's nodes and wires them to the sign-in controller: backdrop and title
 * first, then the controller with its services, then the buttons, loading ring, error line and
 * pop-up that are handed to it as fields. Without a backend it stops after a notice, and no
 * controller is made. The two sign-in buttons find the controller when they are pressed, while the
 * pop-up keeps a reference to the one made here.
 */
#include "scenes/StartScreen.h"

#include "account/AuthController.h"
#include "engine/Controller.h"
#include "menu/SocialActivation.h"
#include "scenes/Ads.h"
#include "scenes/Shared.h"

#include <cmath>

namespace scenes {

using namespace engine;
using Callbreak::AuthController;

namespace {

// Four spades fanned behind the title.
void fan(Node& root, const SceneAssets& assets)
{
    Node& cards = root.addChild("Fan");
    cards.localPosition = {0, 40, 0};
    const int faces[] = {48, 49, 50, 51}; // J, Q, K, A of spades
    for (int k = 0; k < 4; ++k) {
        // The angles run 18, 6, -6, -18 while x runs from -120 to 120. The outer cards sit 21.6
        // lower and the inner ones 7.2, which bends the row into an arc.
        float angle = 18.0f - 12.0f * static_cast<float>(k);
        Node& card = picture(cards, "Card" + std::to_string(k), assets.art.cardFaces[static_cast<std::size_t>(faces[k])],
                             {150, 210}, {-120.0f + 80.0f * static_cast<float>(k), -std::abs(angle) * 1.2f});
        card.localEulerAngles.z = angle;
    }
}

Node& internetPopUp(Node& owner, const SceneAssets& assets, AuthController& auth)
{
    Node& popUp = modal(owner, assets, "InternetPopUp", {900, 440});
    Node& panel = *popUp.find("Panel");
    heading(panel, "Title", "No internet connection", {0, 130});
    Node& message = label(panel, "Message", "Check that you are online, then try again.", 32, {0, 40}, {760, 90});
    message.text->color = paper;
    message.text->wrap = true;
    Node& retry = button(panel, assets, "Retry", "Retry", {-150, -120});
    // Retry runs the check again and does not itself hide the pop-up; OK only hides it. The
    // captured reference requires the controller to live as long as this button.
    retry.button->onClick.addListener([&auth] { auth.CheckIntenet(); });
    Node& close = button(panel, assets, "Close", "OK", {150, -120});
    close.button->onClick.addListener([&popUp] { popUp.setActive(false); });
    popUp.setActive(false);
    return popUp;
}

} // namespace

void buildStartScreen(Node& root, const SceneAssets& assets, const Services& services)
{
    placeAudioController(root, assets);
    picture(root, "Felt", assets.art.felt, canvasSize, {0, 0});
    fan(root, assets);
    Node& title = heading(root, "Title", "Callbreak", {0, 330}, 128);
    title.size = {1400, 160};
    Node& tagline = label(root, "Tagline", "Spades are always trump", 40, {0, 225}, {1000, 56});
    tagline.text->color = paper;

    if (services.backend == nullptr) {
        // A program without a backend (a test of another scene) has no one
        // to sign in with.
        label(root, "NoBackend", "Sign-in is not available here.", 36, {0, -260}, {1000, 50}).text->color = paper;
        // Leaving here also skips the advertisement and social activation set up at the end.
        return;
    }
    Node& object = root.addChild("AuthController");
    auto& auth = object.addController<AuthController>();
    // These fields are filled after addController has returned, so code that runs inside that call
    // cannot rely on them.
    auth.platform = {services.backend, services.accountSignIn, services.webGet, services.reachability};
    auth.webClientId = services.webClientId;
    auth.internetCheckAddress = services.internetCheckAddress;
    auth.avatarSprites = assets.art.avatars;

    Node& guest = button(root, assets, "Guest", "Play as Guest", {-270, -260}, {460, 120});
    // Looks the controller up at press time and captures nothing, so a press with no live
    // controller is ignored.
    guest.button->onClick.addListener([] {
        if (AuthController* signIn = AuthController::instance)
            signIn->Signin();
    });
    Node& google = button(root, assets, "Google", "Sign in with Google", {270, -260}, {460, 120});
    google.button->onClick.addListener([] {
        if (AuthController* signIn = AuthController::instance)
            signIn->SignInGoogle();
    });

    // Sits at the height of the buttons. The gap between them is 80 wide and the ring 90, so the
    // two would overlap if shown together.
    Node& loading = root.addChild("Loading");
    loading.localPosition = {0, -260, 0};
    Node& ring = picture(loading, "Ring", assets.art.ring, {90, 90}, {0, 20});
    ring.image->color = gold;
    ring.image->fillMethod = FillMethod::Radial360;
    // Three quarters of a circle: the gap makes the turning visible, where a full ring could seem
    // to stand still.
    ring.image->fillAmount = 0.75f;
    label(loading, "Text", "Loading...", 32, {0, -60}, {400, 44}).text->color = paper;

    Node& error = label(root, "Error", "", 32, {0, -380}, {1200, 48});
    error.text->color = {1, 0.55f, 0.5f, 1};

    auth.guestGo = guest;
    auth.googleGo = google;
    auth.loadingGo = loading;
    auth.errorTxt = error;
    auth.internetPopUp = internetPopUp(object, assets, auth);

    // The start-up advertisement holds the hand-over to the menu up.
    placeAdController(root);
    // Without an SDK the activation node is not created at all.
    if (services.socialSdk != nullptr)
        root.addChild("SocialActivation").addController<Callbreak::SocialActivation>().sdk = services.socialSdk;
    // The loading ring turns while it is shown.
    root.engine()->tweens().rotate(ring, {0, 0, -360}, 1.2f).setEase(Ease::Linear).setLoops(-1);
}

} // namespace scenes
