/*
 * Runs tables of hands, led suits and cards through the rule functions and compares the answers
 * with ones written by hand. checkPlay gives a refusal or nothing, legalCards must agree with it
 * on the card of each row, and automaticCard must pick a card that checkPlay allows. The rows
 * change no shared state, so they can be added to or reordered freely.
 */
#include "CardNames.h"
#include "rules/Card.h"
#include "rules/CardRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Callbreak::testing {
namespace {

// `led` is a suit number and is empty when the card would open the trick. An empty `expected`
// means that the play is allowed.
struct PlayCase {
    std::vector<int> hand;
    std::optional<int> led;
    int card;
    std::optional<Refusal> expected;
    const char* why;
};

TEST(CardRules, CheckPlayFollowsSuitElseSpadeElseAnything)
{
    // Two hearts, a spade and a club but no diamond: one hand serves for leading, for following
    // suit and for being void with a spade to play.
    const std::vector<int> mixed{hearts(9), hearts(2), spades(5), clubs(14)};
    const PlayCase cases[] = {
        {mixed, std::nullopt, clubs(14), std::nullopt, "leading: any held card"},
        {mixed, std::nullopt, spades(5), std::nullopt, "spades may be led"},
        {mixed, Card::HEARTS, hearts(2), std::nullopt, "following with a low card: no need to beat"},
        {mixed, Card::HEARTS, spades(5), Refusal::MustFollowSuit, "a spade while holding the suit led"},
        {mixed, Card::HEARTS, clubs(14), Refusal::MustFollowSuit, "another suit while holding the suit led"},
        {mixed, Card::DIAMONDS, spades(5), std::nullopt, "void in the suit led: a spade"},
        {mixed, Card::DIAMONDS, clubs(14), Refusal::MustPlaySpade, "void in the suit led, holding a spade"},
        {{hearts(3), clubs(9)}, Card::DIAMONDS, clubs(9), std::nullopt, "neither the suit nor a spade: anything"},
        {mixed, Card::SPADES, spades(5), std::nullopt, "spades led: a spade"},
        {mixed, Card::SPADES, hearts(9), Refusal::MustFollowSuit, "spades led, holding one"},
        {{hearts(3), clubs(9)}, Card::SPADES, clubs(9), std::nullopt, "spades led, none held: anything"},
        {mixed, Card::HEARTS, hearts(10), Refusal::CardNotHeld, "a card not held"},
        {{}, std::nullopt, hearts(2), Refusal::CardNotHeld, "an empty hand holds nothing"},
    };
    for (const PlayCase& c : cases) {
        EXPECT_EQ(checkPlay(c.hand, c.led, c.card), c.expected) << c.why;
        const auto legal = legalCards(c.hand, c.led);
        // Ties the two functions together: the card is listed exactly when there is no refusal.
        // With hearts led, hearts(2) makes both sides true and spades(5) makes both false.
        EXPECT_EQ(std::find(legal.begin(), legal.end(), c.card) != legal.end(), !c.expected) << c.why;
    }
    EXPECT_EQ(legalCards(mixed, Card::DIAMONDS), std::vector<int>{spades(5)});
    EXPECT_EQ(legalCards(mixed, Card::HEARTS), (std::vector<int>{hearts(9), hearts(2)})) << "in hand order";
}

TEST(CardRules, TrickGoesToTheHighestSpadeElseTheHighestOfTheSuitLed)
{
    struct Case {
        std::vector<int> cards;
        // A position in `cards`, counted from 0 in playing order, not a seat or a card index.
        std::size_t winner;
        const char* why;
    };
    const Case cases[] = {
        {{hearts(10), hearts(13), spades(2), hearts(14)}, 2, "the two of spades beats the ace of hearts after it"},
        {{diamonds(5), clubs(14), diamonds(3), hearts(13)}, 0, "off-suit non-spades never win"},
        {{spades(4), hearts(14), spades(12), spades(9)}, 2, "spades led"},
        {{hearts(3), spades(5), spades(3), spades(14)}, 3, "the highest of several spades"},
        {{clubs(7)}, 0, "a trick of one card"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trickWinner(c.cards), c.winner) << c.why;
    // The first argument is the card just played, the second the card winning so far.
    EXPECT_TRUE(takesOver(spades(2), hearts(14))) << "any spade over a side card";
    EXPECT_TRUE(takesOver(hearts(10), hearts(9)));
    EXPECT_FALSE(takesOver(clubs(14), diamonds(2))) << "an off-suit card that is not a spade never takes over";
    // An equal card does not take over, so the comparison has to be strict.
    EXPECT_FALSE(takesOver(hearts(9), hearts(9)));
    EXPECT_FALSE(takesOver(hearts(14), spades(2))) << "a side card never beats a spade";
}

TEST(CardRules, AutomaticCardIsTheLastDealtOfTheRightSuit)
{
    struct Case {
        std::vector<int> hand;
        std::optional<int> led;
        int expected;
    };
    // Dealing order decides, not rank: with clubs led, the hand 7 of spades, 4 of diamonds, 3 of
    // spades has no club, so the later spade, the 3, is expected.
    const Case cases[] = {
        {{hearts(9), hearts(2), clubs(4), hearts(13)}, Card::HEARTS, hearts(13)},
        {{spades(7), diamonds(4), spades(3)}, Card::CLUBS, spades(3)},
        {{spades(9), hearts(3), spades(4), diamonds(2)}, Card::SPADES, spades(4)},
        {{hearts(3), diamonds(2), clubs(9)}, Card::SPADES, clubs(9)},
        {{spades(14), hearts(3), clubs(9)}, std::nullopt, clubs(9)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(automaticCard(c.hand, c.led), c.expected);
        EXPECT_FALSE(checkPlay(c.hand, c.led, c.expected)) << "always legal";
    }
}

TEST(CardRules, RefusalsHaveStableNames)
{
    EXPECT_EQ(refusalName(Refusal::NotYourTurn), "notYourTurn");
    EXPECT_EQ(refusalName(Refusal::CardNotHeld), "cardNotHeld");
    EXPECT_EQ(refusalName(Refusal::MustFollowSuit), "mustFollowSuit");
    EXPECT_EQ(refusalName(Refusal::MustPlaySpade), "mustPlaySpade");
}

} // namespace
} // namespace Callbreak::testing
