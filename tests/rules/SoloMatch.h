// A solo match on a fake clock: the host, its recording table and scripted
// advertisements, with the human seated and round 1 dealt.
#pragma once

#include "RecordingTable.h"
#include "rules/CallbreakServer.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace Callbreak::testing {

class SoloMatch : public ::testing::Test {
protected:
    RecordingTable table;
    ScriptedAds ads;
    CallbreakServer host{table, ads, settings()};

    static HostSettings settings()
    {
        HostSettings hostSettings;
        hostSettings.BotNames = {"Asha", "Bimal"};
        hostSettings.shuffleSeed = 2026;
        return hostSettings;
    }

    void SetUp() override
    {
        Player& human = host.playersList.emplace_back(1, "You", false);
        human.avatarId = 3;
        host.startGame();
    }

    CallbreakGame& game() { return *host.GetGame(); }
    Player& seat(int id) { return host.playersList[static_cast<std::size_t>(id - 1)]; }

    // Advances the clock by `frames` steps of `seconds`.
    void step(int frames, float seconds = 0.5f)
    {
        for (int i = 0; i < frames; ++i)
            host.Update(seconds);
    }

    // Steps frames until `done` holds; fails the test after `limit` frames.
    template <class Condition>
    void stepUntil(Condition done, float seconds = 0.5f, int limit = 100000)
    {
        for (int i = 0; i < limit && !done(); ++i)
            host.Update(seconds);
        ASSERT_TRUE(done()) << "the match did not get there within " << limit << " frames";
    }

    void bidAll(int humanBid = 3) { seat(1).PlaceBet(humanBid); }

    // Plays on until the host pauses at the score card.
    void playToScoreCard()
    {
        stepUntil([&] { return game().isScoreCard && !host.isTimer; });
    }

    // Replaces a seat's hand with `cards`, dealt in that order.
    static void giveHand(Player& player, std::initializer_list<int> cards)
    {
        player.resetCards();
        for (int index : cards)
            player.addCard(Card(index));
        player.checkSpadeCards();
    }
};

} // namespace Callbreak::testing
