// The connection, the login, the quick match and the keep-alive of the
// menu's online controller. The private rooms are in PrivateRooms.cpp.
#include "online/LoginController.h"

#include "base/Log.h"
#include "engine/Engine.h"
#include "engine/WidgetSetters.h"
#include "online/ConnectionHolder.h"
#include "online/FriendsRoomView.h"
#include "online/GameRooms.h"
#include "online/OnlineAccount.h"
#include "online/OnlineMenu.h"
#include "online/Settings.h"

namespace Callbreak {

using net::EventKind;

void LoginController::onCreate()
{
    instance = this;
    engine().runInBackground = true;
    enableLoginUI(true);
    // A failed connection reloaded this scene: the error it set is shown
    // here, where the player can read it.
    if (!carriedError.empty()) {
        setError(carriedError);
        carriedError.clear();
    }
}

void LoginController::onDestroy()
{
    // When the menu scene is reloaded, the new controller may already have stored itself here, so
    // only this controller's own pointer is cleared.
    if (instance == this)
        instance = nullptr;
    // A connection that outlives the scene (the table's or the lobby's
    // now) keeps none of this controller's handlers.
    if (client)
        client->RemoveAllEventListeners();
}

void LoginController::onUpdate()
{
    // Events come before the countdown below, so a room joined in this very frame can still clear
    // roomWait through StartGame before the time runs out.
    if (client)
        client->ProcessEvents();
    if (roomWait) {
        *roomWait -= engine().time().deltaTime;
        if (*roomWait < 0)
            roomNotOpened();
    }
    if (client && Settings::isPrivateRoom)
        keepAlive();
}

void LoginController::keepAlive()
{
    // With 0.01 s left and a frame of 0.02 s the timer falls to -0.01, so the test below resets it
    // to 6 and sends in the same frame.
    if (idleTimer >= 0)
        idleTimer -= engine().time().deltaTime;
    if (idleTimer < 0) {
        idleTimer = keepAliveSeconds;
        net::ParamObject message;
        message.PutInt("x", 0);
        client->SendObjectMessage(message);
    }
}

void LoginController::OnLoginButtonClick(int Lobbyid)
{
    // The order matters: a press during an attempt stops at the first test, the account is known
    // before affords() uses it, and affords() comes last because it may open the coin popup.
    if (!loginEnabled || account == nullptr || !affords(Lobbyid))
        return;
    account->LogEvent("Room_Select", {{"id", Lobbyid}});
    browsingRooms = false;
    // Stored before connecting, because OnLogin picks its branch by it and StartGame takes the fee
    // by it, both many frames later.
    Settings::roomType = Lobbyid;
    connect();
}

void LoginController::OnBrowseRoomsClick()
{
    // The lobby takes no fee, but it seats the player at the table last
    // chosen: a player who could not pay for that table is not let in.
    if (!loginEnabled || (account != nullptr && !affords(Settings::roomType)))
        return;
    // Settings::roomType is left alone, as the lobby scene seats the player by it. OnLogin tests
    // this flag before it looks at the table.
    browsingRooms = true;
    connect();
}

bool LoginController::affords(int table)
{
    // Needs a non-null account. For table 2 the fee is 1000: 1000 chips pass, 999 open the popup.
    // Nothing is deducted here; StartGame does that once a room is joined.
    if (account->user().chips >= CheckEntryFee(table))
        return true;
    engine::setShown(coinPopUp, true);
    return false;
}

void LoginController::connect()
{
    if (menuController != nullptr)
        menuController->PlayClick();
    // Locks the online presses from here on; reset() unlocks them when the attempt ends.
    enableLoginUI(false);
    Settings::isSinglePlayer = false;

    net::ClientConfig config = Settings::connectionConfig();
    config.tlsCaFile = trustedCertificate;

    client = std::make_shared<net::Client>();
    // Each attempt gets a new client, so the handlers are registered once on it, and before
    // Connect, so that no early event is missed.
    addHandlers(*client);
    client->Connect(config);
}

void LoginController::addHandlers(net::Client& target)
{
    using Handler = void (LoginController::*)(const net::Event&);
    struct Registration {
        EventKind kind;
        Handler handler;
    };
    // Pairs each event kind with its member function; the loop below registers them in this order.
    // A new handler needs only a row here.
    static constexpr Registration registrations[] = {
        {EventKind::Connection, &LoginController::OnConnection},
        {EventKind::ConnectionLost, &LoginController::OnConnectionLost},
        {EventKind::ExtensionResponse, &LoginController::OnExtensionResponse},
        {EventKind::CryptoInit, &LoginController::OnCryptoInit},
        {EventKind::Login, &LoginController::OnLogin},
        {EventKind::RoomJoin, &LoginController::OnRoomJoin},
        {EventKind::RoomJoinError, &LoginController::OnRoomJoinError},
        {EventKind::LoginError, &LoginController::OnLoginError},
        {EventKind::SocketError, &LoginController::OnSocketError},
        {EventKind::RoomAdd, &LoginController::OnRoomCreate},
        {EventKind::RoomCreationError, &LoginController::FriendsRoomCreateError},
        {EventKind::UserEnterRoom, &LoginController::OnUserEnterRoom},
        {EventKind::UserExitRoom, &LoginController::OnUserExitRoom},
    };
    for (const Registration& registration : registrations)
        target.AddEventListener(registration.kind,
                                [this, handler = registration.handler](const net::Event& event) { (this->*handler)(event); });
}

void LoginController::OnSinglePlay()
{
    if (menuController != nullptr)
        menuController->RequestSoloBanner();
    logEvent("Single_Player");
    if (menuController != nullptr)
        menuController->PlayClick();
    // Set before the table scene loads; connect() sets it back to false for online play.
    Settings::isSinglePlayer = true;
    engine().loadScene(tableScene);
}

void LoginController::ClosePopUp()
{
    setError("");
    engine::setShown(coinPopUp, false);
    if (menuController != nullptr) {
        menuController->ShowInterstitial();
        menuController->PlayClick();
    }
}

void LoginController::Disconnect()
{
    if (client && client->IsConnected()) {
        // Leaving the room needs the connection, so it comes before the disconnect.
        LeavePrivateRoom();
        client->Disconnect();
    }
}

void LoginController::enableLoginUI(bool enable)
{
    // The flag is the real gate, tested by the online presses; it changes even when no login
    // button is bound.
    loginEnabled = enable;
    if (loginButton && loginButton->button)
        loginButton->button->interactable = enable;
}

void LoginController::reset()
{
    // The connection itself is not closed. StartGame and the lobby branch of OnLogin count on that
    // when they hand it to the next scene.
    if (client)
        client->RemoveAllEventListeners();
    enableLoginUI(true);
}

// Called straight from OnConnection when encryption is off, otherwise from OnCryptoInit.
void LoginController::login()
{
    // The password is the backend session token: the server lets the
    // account id in only with a live session of that account.
    client->Login(ownLoginNameFromProfile(), account != nullptr ? account->sessionToken() : std::string());
}

void LoginController::OnConnection(const net::Event& event)
{
    // An event without the success value counts as a failure.
    if (event.params.GetBool("success").value_or(false)) {
        // Handed to the holder before the login, since the lobby scene turns back to the menu when
        // it finds no connection there.
        ConnectionHolder::SetConnection(engine(), client);
        if (useEncryption)
            client->InitCrypto();
        else
            login();
        return;
    }
    reset();
    setError("Connection failed !");
    carriedError = "Connection failed !";
    engine().loadScene(menuScene);
}

void LoginController::OnCryptoInit(const net::Event& event)
{
    if (event.params.GetBool("success").value_or(false))
        base::Log::write("Encryption initialized successfully");
    else
        base::Log::write("Encryption initialization failed: ", event.params.GetUtfString("errorMessage").value_or(""));
    login();
}

void LoginController::OnLogin(const net::Event&)
{
    // Tested before the table, because roomType still holds the last choice and would otherwise
    // start a quick match or a private room. The handlers come off so that the lobby scene can put
    // its own on the same client.
    if (browsingRooms) {
        reset();
        engine().loadScene(lobbyScene);
        return;
    }
    if (Settings::roomType < Settings::privateRoomType) {
        JoinRandomRoom();
        return;
    }
    // The join code is read from the input field again at this point, after connecting. If it no
    // longer parses, an empty event takes the same way as a join refused by the server.
    if (creatingRoom)
        FriendsRoomCreate();
    else if (auto code = parseRoomCode(friendsRoom != nullptr ? friendsRoom->joinCode() : ""))
        FriendsRoomJoin(*code);
    else
        OnRoomJoinError({});
}

void LoginController::OnLoginError(const net::Event& event)
{
    // OnConnectionLost shows no text for a manual disconnect, and the error is set last, so the
    // player reads the login error.
    client->Disconnect();
    reset();
    setError("Login failed: " + event.params.GetUtfString("errorMessage").value_or(""));
}

void LoginController::OnSocketError(const net::Event& event)
{
    base::Log::write("socket error: ", event.params.GetUtfString("errorMessage").value_or(""));
}

void LoginController::OnRoomCreate(const net::Event&) {}

void LoginController::OnUserEnterRoom(const net::Event& event)
{
    base::Log::write("user entered the room: ", event.user ? event.user->name : std::string());
}

void LoginController::OnConnectionLost(const net::Event& event)
{
    // Comes before the reason is looked at, so every loss, a manual one included, gives the online
    // presses back.
    reset();
    const std::string reason = event.params.GetUtfString("reason").value_or("unknown");
    if (reason == net::protocol::reasonManual)
        return;
    setError("Connection lost");
    // Any other loss ends with the error line. A running roomWait is not cleared on that path and
    // counts on in onUpdate; the idle path clears it through alert().
    if (reason != net::protocol::reasonIdle)
        return;
    alert("ALERT!!", "you have been removed for being idle...", true);
    logEvent("Kicked_For_Idle");
    EnteredPlayerList.clear();
    if (friendsRoom != nullptr) {
        friendsRoom->resetPrivateRoomUI();
        friendsRoom->CloseFriendsRoomPanel();
    }
}

void LoginController::JoinRandomRoom()
{
    // OnLogin comes here only for types below 100, so a search always names a public table. For
    // table 1 the first listed room whose type is 1 and which has 1 to 3 users is taken.
    if (auto room = firstOpenRoom(client->RoomList(), Settings::roomType, RoomSearch::quickMatch)) {
        client->JoinRoom(room->id);
        return;
    }
    OnStartNewGameButtonClick();
}

void LoginController::OnStartNewGameButtonClick()
{
    createGameRoom(*client, gameRoomName(roomNameNumber(), ownLoginNameFromProfile(), Settings::roomType));
}

void LoginController::OnRoomJoin(const net::Event& event)
{
    // Nothing is charged or reset for another kind of room; the attempt stays open.
    if (!event.room || !event.room->isGame) {
        base::Log::write("joined a room that is not a game room: ", event.room ? event.room->name : std::string());
        return;
    }
    // The fee falls due only now, with the seat confirmed, so a failed join or login costs
    // nothing.
    if (Settings::roomType < Settings::privateRoomType)
        StartGame();
    else
        privateRoomEntered();
}

void LoginController::StartGame()
{
    // The handlers go first, so a connection lost during the scene change no longer writes to this
    // menu.
    reset();
    roomWait.reset();
    if (account != nullptr) {
        // At table 1 a player with 800 chips goes on with 300. The new balance is saved before the
        // scene changes.
        account->user().chips -= CheckEntryFee(Settings::roomType);
        account->SaveData();
    }
    engine().loadScene(tableScene);
}

void LoginController::setError(const std::string& text)
{
    engine::setText(errorText, text);
}

void LoginController::alert(const std::string& title, const std::string& message, bool showClose)
{
    roomWait.reset();
    if (menuController != nullptr)
        menuController->ShowAlert(title, message, showClose);
}

void LoginController::logEvent(const std::string& name)
{
    if (account != nullptr)
        account->LogEvent(name);
}

std::string LoginController::ownLoginNameFromProfile() const
{
    return account != nullptr ? account->user().userId : std::string();
}

std::string LoginController::ownLoginName() const
{
    // Empty until the client has a user of its own, unlike the profile's id, which is known before
    // the login.
    return client && client->MySelf() ? client->MySelf()->name : std::string();
}

std::string LoginController::ownDisplayName() const { return account != nullptr ? account->user().name : std::string(); }

} // namespace Callbreak
