// The menu scene's online controller: every online activity of the menu (a
// quick match at one of the four tables, a private room with friends) opens
// a fresh game-server connection here, optionally initialises encryption,
// logs in with the account id and the backend session token, and branches
// on the table chosen. A quick match walks the room list for an open room of
// that table or creates one, takes the entry fee, saves the profile and
// hands the connection to the table scene. A private room is created or
// joined by its code and run as a waiting room until its owner starts.
//
// Every handler runs inside the per-frame event processing (onUpdate), on
// the main thread. While in a private room the keep-alive object message
// goes out every 6 s.
#pragma once

#include "engine/Controller.h"
#include "engine/NodeRef.h"
#include "net/Client.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Callbreak {

class FriendsRoomView;
class OnlineAccount;
class OnlineMenu;

class LoginController : public engine::Controller {
public:
    // The live controller of the menu scene; null outside it.
    static inline LoginController* instance = nullptr;

    static constexpr const char* menuScene = "Login";
    static constexpr const char* tableScene = "GamePlay";
    static constexpr const char* lobbyScene = "Lobby";
    static constexpr float keepAliveSeconds = 6;
    // A waiting alert without a close button gives way to one with a close
    // button when no room has opened by then.
    static constexpr float roomWaitSeconds = 15;

    // --- Scene data ---------------------------------------------------------
    engine::NodeRef loginButton;
    engine::NodeRef errorText;
    engine::NodeRef coinPopUp;
    OnlineMenu* menuController = nullptr;
    OnlineAccount* account = nullptr;
    FriendsRoomView* friendsRoom = nullptr;
    // Initialise encryption after connecting, before logging in; the
    // server's certificate is checked against `trustedCertificate` (a PEM
    // file; the system's store when empty).
    bool useEncryption = false;
    std::string trustedCertificate;

    // --- State --------------------------------------------------------------
    // Set before a private-room login: create a room (true) or join one by
    // its code (false).
    bool creatingRoom = false;
    float idleTimer = keepAliveSeconds;
    // The client of the current attempt, until the table scene takes it
    // over through ConnectionHolder.
    std::shared_ptr<net::Client> client;
    // The login is for the lobby scene, not for a room of the menu.
    bool browsingRooms = false;
    // Display names of the private room's players, as announced.
    std::vector<std::string> EnteredPlayerList;

    // --- Menu actions -------------------------------------------------------
    // The online presses below (a table, "Browse rooms", the friends
    // panel's create and join) do nothing while a connection attempt or a
    // room join is under way, from the press until reset() ends it: the
    // menu has no one login button to lock, and a second press would open a
    // second connection.
    //
    // Table `Lobbyid` 0 to 3, or 100 for a private room: the entry-fee gate,
    // then a connection attempt.
    void OnLoginButtonClick(int Lobbyid);
    void OnSinglePlay();
    // The lobby panel's "Browse rooms": the entry-fee gate of the table last
    // chosen (the lobby seats the player there and takes no fee), then a
    // connection and login that open the lobby scene on that connection.
    void OnBrowseRoomsClick();
    // The friends panel's create and join buttons: the waiting alert, then
    // the private-room attempt. A join code that is not a decimal 32-bit
    // number is refused at once.
    void OnRoomCreateClick();
    void OnRoomJoinClick();
    void ClosePopUp();
    // The waiting room's ready and start buttons.
    void privatePlayerReady();
    void startPrivateGame();
    // Leaves the private room; nothing outside one.
    void LeavePrivateRoom();
    // As the application's quit: leaves a private room and disconnects.
    void Disconnect();

    // The login button interactable or not, and with it whether the online
    // presses start anything.
    void enableLoginUI(bool enable);
    // Removes every handler from the client; the login button usable again
    // and the online presses with it.
    void reset();
    void login();

    // --- Rooms --------------------------------------------------------------
    void JoinRandomRoom();
    void OnStartNewGameButtonClick();
    void FriendsRoomCreate();
    void FriendsRoomJoin(std::int32_t FriendsRoomName);
    // Hands over to the table scene: handlers off, fee taken, profile
    // saved, "GamePlay" loaded.
    void StartGame();

    // --- Handlers, registered in this order ----------------------------------
    void OnConnection(const net::Event& event);
    void OnConnectionLost(const net::Event& event);
    void OnExtensionResponse(const net::Event& event);
    void OnCryptoInit(const net::Event& event);
    void OnLogin(const net::Event& event);
    void OnRoomJoin(const net::Event& event);
    void OnRoomJoinError(const net::Event& event);
    void OnLoginError(const net::Event& event);
    void OnSocketError(const net::Event& event);
    void OnRoomCreate(const net::Event& event);
    void FriendsRoomCreateError(const net::Event& event);
    void OnUserEnterRoom(const net::Event& event);
    void OnUserExitRoom(const net::Event& event);

    void privatePlayerJoin(const net::ParamObject& dataObject);
    void privatePlayerLeft(const net::ParamObject& dataObject);

    void onCreate() override;
    void onUpdate() override;
    void onQuit() override { Disconnect(); }
    void onDestroy() override;

private:
    // Whether the player's chips cover `table`'s entry fee; if not, the
    // not-enough-coins popup opens.
    bool affords(int table);
    // A fresh client with the thirteen handlers, connecting.
    void connect();
    void addHandlers(net::Client& target);
    // Seated in a private room: announced to the room, the waiting room shown.
    void privateRoomEntered();
    void setError(const std::string& text);
    // Every alert of the online flows goes through here: a new alert ends
    // the wait for a room that a waiting alert stood for.
    void alert(const std::string& title, const std::string& message, bool showClose);
    void waitForRoom();
    void roomNotOpened();
    void logEvent(const std::string& name);
    // The account id from the profile (what the login sends), and the
    // client's own user name (what the server calls the player).
    std::string ownLoginNameFromProfile() const;
    std::string ownLoginName() const;
    std::string ownDisplayName() const;
    void sendToRoom(const std::string& command, const net::ParamObject& params);
    void keepAlive();

    // The waiting alert stands and its room has not opened: seconds left.
    std::optional<float> roomWait;
    // False from an online press until the attempt ends (enableLoginUI).
    bool loginEnabled = true;

    // The error line for the next menu scene: a failed connection reloads
    // the scene, and its new controller shows it.
    static inline std::string carriedError;
};

} // namespace Callbreak
