/*
 * Tests a player in two settings: its keyed form for the network, and its card play at a solo
 * table. Reading and writing use partly different keys, so each direction has its own test instead
 * of a round trip. The table tests set the turn, the hand and the trick directly, then look at the
 * player's lists, the trick and the recorded table calls to see whether a card was played or
 * refused.
 */
#include "CardNames.h"
#include "SoloMatch.h"
#include "base/Log.h"
#include "rules/Player.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Callbreak::testing {
namespace {

TEST(PlayerForms, WrittenFormHasTheHostsKeysInOrder)
{
    Player player(3, "Asha", true);
    player.score = -2.5f;
    player.currentHandsCount = 4;
    player.totalHandsBid = 2;
    net::ParamObject obj = player.toParamObject();
    // The order of the keys is part of the check, not only their presence.
    EXPECT_EQ(obj.GetKeys(), (std::vector<std::string>{"name", "url", "id", "score", "bot", "currentHand", "bet"}));
    EXPECT_EQ(obj.GetUtfString("name"), "Asha");
    EXPECT_EQ(obj.GetUtfString("url"), "");
    EXPECT_EQ(obj.GetInt("id"), 3);
    EXPECT_EQ(obj.GetFloat("score"), -2.5f);
    EXPECT_EQ(obj.GetBool("bot"), true);
    // Reading is strict about type: a value put in as a float is found by GetFloat and not by
    // GetInt.
    EXPECT_EQ(obj.GetFloat("currentHand"), 4.0f);
    EXPECT_FALSE(obj.GetInt("currentHand")) << "the count is written as a float";
    EXPECT_EQ(obj.GetInt("bet"), 2);
    EXPECT_FALSE(obj.ContainsKey("avatarID"));
}

TEST(PlayerForms, ReadFormTakesTheServersKeys)
{
    net::ParamObject obj;
    obj.PutInt("id", 2);
    obj.PutUtfString("name", "Bimal");
    obj.PutBool("bot", false);
    obj.PutInt("bet", 5);
    // The count comes in under another key and type than it goes out: an int currentHandsCount
    // here, a float currentHand in the written form.
    obj.PutInt("currentHandsCount", 3);
    obj.PutFloat("score", 7.3f);
    obj.PutInt("avatarID", 4);
    obj.PutUtfString("url", "https://example.invalid/a.png");
    Player player = Player::NewFromParamObject(obj);
    EXPECT_EQ(player.id, 2);
    EXPECT_EQ(player.name, "Bimal");
    EXPECT_FALSE(player.isBot);
    EXPECT_EQ(player.totalHandsBid, 5);
    EXPECT_EQ(player.currentHandsCount, 3);
    EXPECT_EQ(player.score, 7.3f);
    EXPECT_EQ(player.avatarId, 4);
    EXPECT_EQ(player.avatarUrl, "https://example.invalid/a.png");
}

TEST(PlayerForms, ReadFormKeepsDefaultsForAbsentKeys)
{
    net::ParamObject obj;
    obj.PutInt("id", 4);
    Player player = Player::NewFromParamObject(obj);
    EXPECT_EQ(player.id, 4);
    EXPECT_EQ(player.name, "");
    EXPECT_EQ(player.score, 0.0f);
    // No fixed default is promised for the avatar, only a number from 0 to 5.
    EXPECT_GE(player.avatarId, 0);
    EXPECT_LT(player.avatarId, 6);
}

TEST(PlayerForms, ConstructorDrawsAnAvatarFromZeroToFive)
{
    // The draw is random, so one try proves little. If a 6 came up once in seven draws, 200 draws
    // would miss it with a chance of (6/7)^200, far below one in a billion.
    for (int i = 0; i < 200; ++i) {
        Player player(1, "x", false);
        ASSERT_GE(player.avatarId, 0);
        ASSERT_LT(player.avatarId, 6);
    }
}

// The automatic card choice, with the seat's hand and the trick set by hand.
class AutomaticChoice : public SoloMatch {
protected:
    void SetUp() override
    {
        SoloMatch::SetUp();
        // The bids must be in before a test sets up a trick, because cards are played only after
        // the bidding.
        bidAll();
    }

    // Seat 2 holds `hand` and is to play to a trick that holds `trick`.
    int choose(std::initializer_list<int> hand, std::initializer_list<int> trick)
    {
        // The turn has to point at this seat, since a card from any other seat is refused.
        host.whoseTurn = &seat(2);
        giveHand(seat(2), hand);
        // Starts from an empty trick, so that cards from an earlier call do not remain.
        game().currentSubRound = Subround();
        for (int card : trick) {
            game().currentSubRound.cards.emplace_back(card);
            // Every card is put down to player 1. This only keeps the list as long as the list of
            // cards; the choice is checked by suit and dealing order, not by who played.
            game().currentSubRound.playerTurnSequence.push_back(1);
        }
        // Here currentTrump holds the suit of the first card in the trick, or -1 when the seat
        // leads. Suits count from 1, so -1 matches none of them.
        game().currentTrump = trick.size() > 0 ? Card(*trick.begin()).suit : -1;
        // This plays the card as well as choosing it: the card leaves the hand, joins the trick,
        // and the turn moves on to seat 3.
        auto played = seat(2).FindBestCard();
        return played ? played->index : -1;
    }
};

TEST_F(AutomaticChoice, PicksTheLastDealtCardOfTheRightList)
{
    struct Case {
        std::initializer_list<int> hand;
        std::initializer_list<int> trick;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {{hearts(9), hearts(2), clubs(4), hearts(13)}, {hearts(5)}, hearts(13), "follows with the last heart dealt, not by rank"},
        {{spades(7), diamonds(4), spades(3)}, {clubs(10)}, spades(3), "no clubs: the last spade dealt"},
        {{spades(9), hearts(3), spades(4), diamonds(2)}, {spades(11)}, spades(4), "spades led: the last spade"},
        {{hearts(3), diamonds(2), clubs(9)}, {spades(11)}, clubs(9), "spades led, none held: the last card of the hand"},
        {{hearts(3), clubs(9), hearts(8)}, {diamonds(6)}, hearts(8), "neither the suit nor spades: the last card of the hand"},
        {{spades(14), hearts(3), clubs(9)}, {}, clubs(9), "leading: the last card of the hand, whatever its suit"},
        {{hearts(3), clubs(9), spades(2)}, {}, spades(2), "spades may be led"},
    };
    // Each call sets the turn, hand and trick again, so the card played for one row does not
    // affect the next.
    for (const Case& c : cases)
        EXPECT_EQ(choose(c.hand, c.trick), c.expected) << c.why;
}

TEST_F(AutomaticChoice, PlayingTellsTheTableAndTakesTheCardFromEveryList)
{
    base::LogCapture log;
    const int played = choose({hearts(9), spades(5), hearts(2)}, {hearts(12)});
    EXPECT_EQ(played, hearts(2));
    EXPECT_EQ(table.calls.back(), "StartTimer 3") << "the turn passes after the card reaches the engine";
    EXPECT_EQ(table.count("AutoMoveReceived " + std::to_string(hearts(2)) + " 2"), 1U);
    EXPECT_TRUE(log.contains("Best " + std::to_string(hearts(2)))) << "the last card held, before the suit is looked at";
    // The card must leave both the list of indexes and the list of its suit. Of the two hearts one
    // is left, and the spade stays.
    EXPECT_EQ(seat(2).currentCardsIndex, (std::vector<int>{hearts(9), spades(5)}));
    EXPECT_EQ(seat(2).currentHeartCards.size(), 1U);
    EXPECT_EQ(seat(2).currentSpadeCards.size(), 1U);
    // The queen of hearts set up by choose() and the 2 just played.
    EXPECT_EQ(game().currentSubRound.cards.size(), 2U);
}

TEST_F(AutomaticChoice, CardsNotHeldOrOutOfTurnAreRefused)
{
    host.whoseTurn = &seat(2);
    giveHand(seat(2), {hearts(9), spades(5)});
    // Counted after the hand has been given, so that only calls made by the refused cards could
    // change it.
    const auto before = table.calls.size();
    EXPECT_FALSE(seat(2).throwCard(clubs(3), true)) << "not held";
    // Seat 3 offers a card it does hold, so the turn alone must be the reason for the refusal.
    EXPECT_FALSE(seat(3).throwCard(seat(3).currentCardsIndex.front(), true)) << "not seat 3's turn";
    EXPECT_EQ(table.calls.size(), before) << "a refused card tells the table nothing";
    EXPECT_EQ(seat(2).currentCardsIndex.size(), 2U);
}

TEST_F(AutomaticChoice, ACardTheRulesDoNotAllowIsRefused)
{
    choose({hearts(9), spades(5), hearts(2)}, {hearts(12)});
    // Seat 3 now holds the turn with one heart on the table; give it a heart.
    giveHand(seat(3), {hearts(7), spades(9), clubs(4)});
    const auto before = table.calls.size();
    EXPECT_FALSE(seat(3).throwCard(spades(9), false)) << "a spade while holding the suit led";
    EXPECT_FALSE(seat(3).throwCard(clubs(4), false)) << "another suit while holding the suit led";
    EXPECT_EQ(table.calls.size(), before);
    // The two refusals left the turn with seat 3, so its heart is still accepted.
    EXPECT_TRUE(seat(3).throwCard(hearts(7), false));
}

TEST_F(SoloMatch, HumanPlayByHandTellsTheTableToRemoveIt)
{
    base::LogCapture log;
    bidAll();
    ASSERT_EQ(host.whoseTurn, &seat(1));
    // Seat 1 leads here, so any card it holds is allowed, whatever its suit.
    const int card = seat(1).currentCardsIndex.front();
    ASSERT_TRUE(seat(1).throwCard(card, false));
    EXPECT_TRUE(log.contains("auto remove cards"));
    EXPECT_EQ(table.count("autoRemoveCards " + std::to_string(card)), 1U);
    EXPECT_EQ(table.count("AutoMoveReceived"), 0U);
}

TEST_F(SoloMatch, SecondCardFromTheSameSeatDuringAPlayIsRefused)
{
    bidAll();
    const int first = seat(1).currentCardsIndex.front();
    const int second = seat(1).currentCardsIndex.back();
    // Empty until the callback has tried the second card. After that, an index of -1 records that
    // the card was refused.
    std::optional<Card> nested;
    table.onCall = [&](const std::string& call) {
        // Throws the second card from inside the table call of the first, while that play is still
        // under way. Checking `nested` limits this to one attempt.
        if (call.rfind("autoRemoveCards", 0) == 0 && !nested)
            nested = seat(1).throwCard(second, false).value_or(Card(-1));
    };
    ASSERT_TRUE(seat(1).throwCard(first, false));
    EXPECT_EQ(nested->index, -1) << "a double tap does not play a second card";
    EXPECT_EQ(game().currentSubRound.cards.size(), 1U);
    EXPECT_EQ(game().currentSubRound.cards[0].index, first);
    // The refused card must still be in the hand, and only once.
    EXPECT_EQ(std::count(seat(1).currentCardsIndex.begin(), seat(1).currentCardsIndex.end(), second), 1);
}

TEST_F(SoloMatch, DealtHandIsSortedIntoSuitsInDealingOrder)
{
    Player& human = seat(1);
    giveHand(human, {hearts(9), spades(3), hearts(2), diamonds(5)});
    // The table gets the hand in dealing order, and the suit lists keep that order too: the 9 of
    // hearts stays ahead of the 2.
    EXPECT_EQ(table.lastCards, (std::vector<int>{hearts(9), spades(3), hearts(2), diamonds(5)}));
    ASSERT_EQ(human.currentHeartCards.size(), 2U);
    EXPECT_EQ(human.currentHeartCards[0].index, hearts(9));
    EXPECT_EQ(human.currentHeartCards[1].index, hearts(2));
    EXPECT_EQ(human.currentDiamondCards.size(), 1U);
    EXPECT_TRUE(human.currentClubCards.empty());
    // checkSpadeCards() is true when the hand has no spade, the reverse of what its name may
    // suggest.
    EXPECT_FALSE(human.checkSpadeCards());
    // A new hand replaces the suit lists as well; a 3 of spades left over from the first hand
    // would make the next check fail.
    giveHand(human, {hearts(9)});
    EXPECT_TRUE(human.checkSpadeCards()) << "no spade held";
}

TEST_F(SoloMatch, ResetKeepsOnlyTheScore)
{
    bidAll();
    Player& bot = seat(3);
    bot.score = 4.2f;
    // Adds an entry so that there is something for the reset to clear.
    bot.handsMade.emplace_back();
    bot.resetCards();
    EXPECT_TRUE(bot.currentCards.empty());
    EXPECT_TRUE(bot.currentCardsIndex.empty());
    EXPECT_TRUE(bot.handsMade.empty());
    EXPECT_TRUE(bot.currentSpadeCards.empty());
    EXPECT_FALSE(bot.placedBet);
    EXPECT_EQ(bot.totalHandsBid, 0);
    EXPECT_EQ(bot.score, 4.2f);
}

} // namespace
} // namespace Callbreak::testing
