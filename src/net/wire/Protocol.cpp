/*
 * Translates the protocol's records to ParamObjects and back. Each writer and its reader share
 * literal key strings, so a key has to change in both together. Readers check that fields are
 * present and of the right type, not that their values are in range, and answer nothing when a
 * required field fails. Rooms nest their users and room lists nest their rooms, and a single bad
 * nested record refuses the whole result.
 */
#include "net/wire/Protocol.h"

namespace net::protocol {

// The type is put first, so it is also the first key written; callers add their own fields to the
// returned object.
ParamObject message(std::string_view type)
{
    ParamObject result;
    result.PutUtfString(typeKey, std::string(type));
    return result;
}

std::string typeOf(const ParamObject& message) { return message.GetUtfString(typeKey).value_or(""); }

ParamObject errorMessage(std::string_view type, std::string_view text)
{
    ParamObject result = message(type);
    result.PutUtfString("errorMessage", std::string(text));
    return result;
}

ParamObject toParamObject(const UserInfo& user)
{
    ParamObject object;
    object.PutInt("id", user.id);
    object.PutUtfString("name", user.name);
    object.PutInt("playerId", user.playerId);
    return object;
}

// The tests are on the optionals and not on their values, so a playerId of 0, a user outside a
// room, is accepted.
std::optional<UserInfo> userFromParamObject(const ParamObject& object)
{
    auto id = object.GetInt("id");
    auto name = object.GetUtfString("name");
    auto playerId = object.GetInt("playerId");
    if (!id || !name || !playerId)
        return std::nullopt;
    return UserInfo{*id, *name, *playerId};
}

ParamObject toParamObject(const RoomInfo& room)
{
    ParamObject object;
    object.PutInt("id", room.id);
    object.PutUtfString("name", room.name);
    object.PutUtfString("group", room.group);
    object.PutBool("game", room.isGame);
    object.PutBool("hidden", room.isHidden);
    object.PutBool("password", room.isPasswordProtected);
    object.PutInt("maxUsers", room.maxUsers);
    object.PutInt("maxSpectators", room.maxSpectators);
    object.PutInt("userCount", room.userCount);
    object.PutInt("spectatorCount", room.spectatorCount);
    // An empty user list is left out altogether, and roomFromParamObject reads a missing key as no
    // users, so such a room survives the round trip.
    if (!room.users.empty()) {
        ParamObject users;
        // Users are keyed by id in decimal. Ids must differ within a room: a second user 7 would
        // replace the first in its place.
        for (const UserInfo& user : room.users)
            users.PutParamObject(std::to_string(user.id), toParamObject(user));
        object.PutParamObject("users", users);
    }
    return object;
}

// All ten scalar fields are required, while "users" is optional. False and 0 count as present.
std::optional<RoomInfo> roomFromParamObject(const ParamObject& object)
{
    RoomInfo room;
    auto id = object.GetInt("id");
    auto name = object.GetUtfString("name");
    auto group = object.GetUtfString("group");
    auto game = object.GetBool("game");
    auto hidden = object.GetBool("hidden");
    auto password = object.GetBool("password");
    auto maxUsers = object.GetInt("maxUsers");
    auto maxSpectators = object.GetInt("maxSpectators");
    auto userCount = object.GetInt("userCount");
    auto spectatorCount = object.GetInt("spectatorCount");
    if (!id || !name || !group || !game || !hidden || !password || !maxUsers || !maxSpectators || !userCount || !spectatorCount)
        return std::nullopt;
    // The values follow the declaration order of RoomInfo. Neighbouring fields share types, so
    // reordering the struct without this line would still compile but swap values, such as
    // maxUsers and maxSpectators.
    room = {*id, *name, *group, *game, *hidden, *password, *maxUsers, *maxSpectators, *userCount, *spectatorCount, {}};
    // A "users" value that is not an object counts as missing and does not refuse the room.
    if (auto users = object.GetParamObject("users")) {
        for (const ParamObject::Entry& entry : users->Entries()) {
            const auto* nested = std::get_if<ParamObject::Nested>(&entry.value);
            // The entry's key is ignored, since the record carries its own id. A value that is not
            // an object ends up as a failed user and refuses the room.
            std::optional<UserInfo> user = nested ? userFromParamObject(nested->get()) : std::nullopt;
            if (!user)
                return std::nullopt;
            room.users.push_back(*user);
        }
    }
    return room;
}

ParamObject toParamObject(const RoomSettings& settings)
{
    ParamObject object;
    object.PutUtfString("name", settings.name);
    object.PutUtfString("group", settings.group);
    object.PutBool("game", settings.isGame);
    object.PutBool("hidden", settings.isHidden);
    object.PutUtfString("password", settings.password);
    object.PutInt("maxUsers", settings.maxUsers);
    object.PutInt("maxSpectators", settings.maxSpectators);
    object.PutUtfString("extensionId", settings.extensionId);
    object.PutUtfString("extensionClass", settings.extensionClass);
    return object;
}

// Only name and maxUsers are required. An optional field of the wrong type falls back just like a
// missing one: "hidden" sent as the integer 1 reads as false.
std::optional<RoomSettings> roomSettingsFromParamObject(const ParamObject& object)
{
    auto name = object.GetUtfString("name");
    auto maxUsers = object.GetInt("maxUsers");
    if (!name || !maxUsers)
        return std::nullopt;
    RoomSettings settings;
    settings.name = *name;
    // The fallback covers a missing group only; a group sent as an empty string stays empty.
    settings.group = object.GetUtfString("group").value_or("default");
    settings.isGame = object.GetBool("game").value_or(false);
    settings.isHidden = object.GetBool("hidden").value_or(false);
    settings.password = object.GetUtfString("password").value_or("");
    settings.maxUsers = *maxUsers;
    settings.maxSpectators = object.GetInt("maxSpectators").value_or(0);
    settings.extensionId = object.GetUtfString("extensionId").value_or("");
    settings.extensionClass = object.GetUtfString("extensionClass").value_or("");
    return settings;
}

// Each put searches the keys already there, so a list of 100 rooms costs 4,950 key comparisons.
// Two rooms with the same id would leave one entry, holding the later room.
ParamObject toParamObject(const std::vector<RoomInfo>& rooms)
{
    ParamObject object;
    for (const RoomInfo& room : rooms)
        object.PutParamObject(std::to_string(room.id), toParamObject(room));
    return object;
}

// Rooms come out in entry order and their keys are not compared with the ids inside. An empty
// object gives an empty list, which differs from the nothing returned for a bad entry.
std::optional<std::vector<RoomInfo>> roomListFromParamObject(const ParamObject& object)
{
    std::vector<RoomInfo> rooms;
    for (const ParamObject::Entry& entry : object.Entries()) {
        const auto* nested = std::get_if<ParamObject::Nested>(&entry.value);
        std::optional<RoomInfo> room = nested ? roomFromParamObject(nested->get()) : std::nullopt;
        if (!room)
            return std::nullopt;
        rooms.push_back(std::move(*room));
    }
    return rooms;
}

} // namespace net::protocol
