// The waiting room's widgets and their animations.
#include "online/FriendsRoomView.h"

#include "account/Avatars.h"
#include "base/Log.h"
#include "engine/Engine.h"
#include "engine/WidgetSetters.h"
#include "online/LoginController.h"
#include "online/OnlineAccount.h"
#include "online/OnlineMenu.h"

namespace Callbreak {

namespace {
// Positions of the children inside one seat node; they must match the order in which the seat's
// parts are arranged.
constexpr std::size_t seatPicture = 1;
constexpr std::size_t seatName = 2;
constexpr std::size_t seatReadyMark = 3;

// Answers null when the seat has too few children, so callers test the result before using it.
engine::Node* part(engine::Node& seat, std::size_t index)
{
    return index < seat.childCount() ? &seat.child(index) : nullptr;
}

// The name is not on the seat's own child but on that child's first child. The result may also be
// null when that node has no text widget.
engine::Text* seatNameText(engine::Node& seat)
{
    engine::Node* holder = part(seat, seatName);
    if (holder == nullptr || holder->childCount() == 0)
        return nullptr;
    return holder->child(0).text.get();
}
} // namespace

void FriendsRoomView::OpenFriendsRoomPanel(std::int32_t RoomJoinCode)
{
    logEvent("Private_Room_Lobby");
    engine::setShown(FriendsRoomPanel, true);
    // The target keeps the node's own z scale, so the pulse changes x and y only. The id tags the
    // tween so that it can be addressed later.
    if (engine::Node* ready = privateGameReadyButton.get())
        engine().tweens().scale(*ready, engine::Vec3{1.1f, 1.1f, ready->localScale.z}, 0.6f)
            .setLoops(-1, engine::LoopType::Yoyo)
            .setId(readyPulseId);
    engine::setText(roomCodeShareText, std::to_string(RoomJoinCode));
}

void FriendsRoomView::CloseFriendsRoomPanel()
{
    logEvent("Friends_Room_Panel_Closed");
    engine::setShown(FriendsRoomPanel, false);
    clearJoinCode();
    if (menu != nullptr)
        menu->OpenCreateRoomPanel();
    resetPrivateRoomUI();
    // Leaving comes after the widgets are reset. Without a login controller only the view changes.
    if (LoginController::instance != nullptr)
        LoginController::instance->LeavePrivateRoom();
}

// Also brings back the create-room panel. Without a seat row it stops early, after the log, code
// field and buttons have been reset.
void FriendsRoomView::resetPrivateRoomUI()
{
    if (playerJoindText && playerJoindText->text)
        playerJoindText->text->text.clear();
    clearJoinCode();
    if (menu != nullptr)
        menu->OpenCreateRoomPanel();
    if (privateGameReadyButton && privateGameReadyButton->button)
        privateGameReadyButton->button->interactable = true;
    showGameStart(false);
    if (!playWithFriendsAvatars)
        return;
    for (std::size_t i = 0; i < playWithFriendsAvatars->childCount(); ++i) {
        engine::Node& one = playWithFriendsAvatars->child(i);
        if (engine::Node* picture = part(one, seatPicture); picture && picture->image)
            picture->image->sprite = nullptr;
        if (engine::Text* name = seatNameText(one))
            name->text.clear();
        // showPlayerReady ignores a seat whose mark is active, so a mark left on would hide the
        // next player's ready signal.
        if (engine::Node* mark = part(one, seatReadyMark))
            mark->setActive(false);
        // showPlayerJoin fills in the picture and name only on an inactive seat, so a seat left
        // active would go on showing its former player.
        one.setActive(false);
    }
}

void FriendsRoomView::showPlayerJoin(const std::string& playerJoinedUserName, int playerAvatarId, int playerId,
                                     bool join)
{
    // A leave only adds a line to the log; emptying the seat is the work of removePlayer.
    if (!join) {
        appendLog(playerJoinedUserName + " left the room...\n");
        return;
    }
    // The id is used directly as a zero-based position in the row: 2 means the third seat.
    engine::Node* one = seat(playerId);
    if (one == nullptr)
        return;
    // The active state marks a seat as taken. A repeated join for a taken seat changes neither
    // log, name nor picture, but still plays the animation below.
    if (!one->activeSelf()) {
        appendLog(playerJoinedUserName + " just joined...\n");
        one->setActive(true);
        if (engine::Node* picture = part(*one, seatPicture); picture && picture->image)
            picture->image->sprite = avatarPicture(avatarSprites, playerAvatarId);
        if (engine::Text* name = seatNameText(*one))
            name->text = playerJoinedUserName;
    }
    engine::Node* picture = part(*one, seatPicture);
    if (picture == nullptr)
        return;
    auto& tweens = engine().tweens();
    // Two separate sequences let the pop and the bounce overlap: the scale goes from 0.5 to 1.3 to
    // 1.0 in 0.8 seconds, the height from -150 to 10 to 0 in 0.7.
    tweens.sequence()
        .append(tweens.scale(*picture, 1.3f, 0.4f).from(0.5f))
        .append(tweens.scale(*picture, 1.0f, 0.4f));
    tweens.sequence()
        .append(tweens.moveLocalY(*picture, 10, 0.3f).from(-150))
        .append(tweens.moveLocalY(*picture, 0, 0.4f));
}

// The event is logged on every call, even when the seat does not exist or is already marked ready.
void FriendsRoomView::showPlayerReady(int readyPlayerId)
{
    logEvent("Private_Player_Clicked_Ready");
    engine::Node* one = seat(readyPlayerId);
    engine::Node* mark = one ? part(*one, seatReadyMark) : nullptr;
    if (mark == nullptr || mark->activeSelf())
        return;
    mark->setActive(true);
    auto& tweens = engine().tweens();
    // The mark shrinks to 0.2, overshoots to 1.4 and settles at 1.0, one second in all.
    tweens.sequence()
        .append(tweens.scale(*mark, 0.2f, 0.2f))
        .append(tweens.scale(*mark, 1.4f, 0.3f))
        .append(tweens.scale(*mark, 1.0f, 0.5f));
}

// Writes nothing to the join log. A seat that is already inactive is left as it is, so a repeated
// call is harmless.
void FriendsRoomView::removePlayer(int playerIndex)
{
    engine::Node* one = seat(playerIndex);
    if (one == nullptr || !one->activeSelf())
        return;
    if (engine::Node* mark = part(*one, seatReadyMark))
        mark->setActive(false);
    one->setActive(false);
    if (engine::Node* picture = part(*one, seatPicture); picture && picture->image)
        picture->image->sprite = nullptr;
    if (engine::Text* name = seatNameText(*one))
        name->text.clear();
}

void FriendsRoomView::showGameStart(bool toShow)
{
    engine::setShown(privateGameStartButton, toShow);
}

// An empty result can mean an empty field or no field at all.
std::string FriendsRoomView::joinCode() const
{
    if (!joinRoomCodeText || !joinRoomCodeText->inputField)
        return {};
    return joinRoomCodeText->inputField->text();
}

void FriendsRoomView::clearJoinCode()
{
    if (joinRoomCodeText && joinRoomCodeText->inputField)
        joinRoomCodeText->inputField->setText("");
}

engine::Node* FriendsRoomView::seat(int index) const
{
    // A seat index the row has no seat for has nothing to show.
    if (!playWithFriendsAvatars || index < 0 || static_cast<std::size_t>(index) >= playWithFriendsAvatars->childCount()) {
        base::Log::write("private room: no seat ", index, " in the waiting room");
        return nullptr;
    }
    return &playWithFriendsAvatars->child(static_cast<std::size_t>(index));
}


void FriendsRoomView::logEvent(const std::string& name)
{
    if (account != nullptr)
        account->LogEvent(name);
}

// The line must bring its own line break, as nothing is added between entries.
void FriendsRoomView::appendLog(const std::string& line)
{
    if (playerJoindText && playerJoindText->text)
        playerJoindText->text->text += line;
}

} // namespace Callbreak
