// A Callbreak room on the test double of a room: the test seats users,
// sends their requests and moves the clock, and reads what each was sent.
#pragma once

#include "server/callbreak/CallbreakExtension.h"
#include "server/game/ManualRoom.h"

#include <gtest/gtest.h>

#include <memory>

namespace callbreaktest {

using namespace std::chrono_literals;
using gameserver::ManualRoom;
using gameserver::ParamObject;

inline net::protocol::RoomSettings callbreakRoomSettings(const std::string& name)
{
    net::protocol::RoomSettings settings;
    settings.name = name;
    settings.group = "games";
    settings.isGame = true;
    settings.maxUsers = 4;
    settings.extensionId = std::string(callbreakroom::CallbreakExtension::id);
    settings.extensionClass = std::string(callbreakroom::CallbreakExtension::className);
    return settings;
}

class CallbreakRoom : public ::testing::Test {
protected:
    explicit CallbreakRoom(const std::string& roomName = "17alice_0") : room(callbreakRoomSettings(roomName))
    {
        settings.computerNames = {"Maya"};
    }

    // Made on first use, so that a test may change the settings first.
    callbreakroom::CallbreakExtension& extension()
    {
        if (!made) {
            made = std::make_unique<callbreakroom::CallbreakExtension>(room, settings, logFiles, decks);
            room.attach(*made);
        }
        return *made;
    }

    // User `id` joins as "user<id>" and, unless told not to, says "ready".
    std::int32_t seatUser(std::int32_t id, bool ready = true)
    {
        extension();
        const auto seat = room.join(id, "user" + std::to_string(id));
        EXPECT_TRUE(seat);
        if (ready) {
            ParamObject hello;
            hello.PutUtfString("name", "Player " + std::to_string(id));
            hello.PutUtfString("url", "https://example.invalid/" + std::to_string(id));
            hello.PutInt("avatarId", id % 8);
            room.request(id, "ready", hello);
        }
        return seat.value_or(0);
    }

    std::vector<ParamObject> sent(std::int32_t userId, std::string_view command) const
    {
        std::vector<ParamObject> found;
        for (const auto* each : room.sentTo(userId, command))
            found.push_back(each->params);
        return found;
    }
    // The commands user `userId` was sent, in order.
    std::vector<std::string> commands(std::int32_t userId) const
    {
        std::vector<std::string> found;
        for (const auto* each : room.sentTo(userId))
            found.push_back(each->command);
        return found;
    }
    std::vector<int> cardsOf(std::int32_t userId) const
    {
        auto dealt = sent(userId, "mycards");
        return dealt.empty() ? std::vector<int>{} : dealt.back().GetIntArray("cards").value_or(std::vector<int>{});
    }
    // Runs timers until `done` holds (or none is left); answers `done`.
    bool runUntil(const std::function<bool()>& done, int bound = 100000)
    {
        for (int step = 0; step < bound && !done(); ++step)
            if (!room.runNextTimer())
                break;
        return done();
    }

    void bet(std::int32_t userId, int tricks)
    {
        ParamObject params;
        params.PutInt("bet", tricks);
        room.request(userId, "bet", params);
    }
    void play(std::int32_t userId, int card)
    {
        ParamObject params;
        params.PutInt("index", card);
        room.request(userId, "move", params);
    }

    // A deck that deals seat s the cards hands[s], in that order.
    static Callbreak::Deck stackedDeck(const std::array<std::vector<int>, 4>& hands)
    {
        Callbreak::Deck deck;
        for (std::size_t position = 0; position < 52; ++position)
            deck.deck[position] = Callbreak::Card(hands[position % 4][position / 4]);
        return deck;
    }

    ManualRoom room;
    callbreakroom::CallbreakSettings settings;
    callbreakroom::MatchLogFiles* logFiles = nullptr;
    callbreakroom::CallbreakExtension::DeckSource decks = callbreakroom::secureDeck;
    std::unique_ptr<callbreakroom::CallbreakExtension> made;
};

} // namespace callbreaktest
