/*
 * Checks how a card turns an index into suit, value and name, and how two cards of a trick
 * compare. Suits count from 1 and values from 2 to 14, so the index is (suit - 1) * 13 + value -
 * 2.
 */
#include "CardNames.h"
#include "rules/Card.h"

#include <gtest/gtest.h>

namespace Callbreak {
namespace {

using namespace testing;

TEST(Card, IndexNamesValueAndSuit)
{
    struct Case {
        int index, value, suit;
    };
    // The rows sit on the edges of suits, where an off-by-one would show: 12 is the last heart and
    // 13 the first diamond.
    for (const Case& c : {Case{0, 2, Card::HEARTS}, Case{12, Card::ACE, Card::HEARTS}, Case{13, 2, Card::DIAMONDS},
                          Case{37, Card::KING, Card::CLUBS}, Case{39, 2, Card::SPADES}, Case{51, Card::ACE, Card::SPADES}}) {
        Card card(c.index);
        EXPECT_EQ(card.getValue(), c.value) << c.index;
        EXPECT_EQ(card.getSuit(), c.suit) << c.index;
    }
}

TEST(Card, EveryIndexRoundTripsThroughSuitAndValue)
{
    for (int id = 0; id < 52; ++id) {
        Card card(id);
        // For id 37 the suit is 3 and the value 13, which gives 2 * 13 + 13 - 2 = 37.
        EXPECT_EQ((card.suit - 1) * 13 + card.value - 2, id);
        EXPECT_EQ(card.getIndex(), id);
    }
}

TEST(Card, Names)
{
    EXPECT_EQ(Card(25).toString(), "Ace of Diamonds");
    EXPECT_EQ(Card(37).toString(), "King of Clubs");
    EXPECT_EQ(Card(8).toString(), "10 of Hearts");
    EXPECT_EQ(Card(spades(12)).toString(), "Queen of Spades");
    EXPECT_EQ(Card(clubs(11)).toString(), "Jack of Clubs");
    // Numbers outside the ranges fall back to the last name of each list.
    EXPECT_EQ(Card(7, 15, 0).getSuitAsString(), "Clubs");
    EXPECT_EQ(Card(1, 1, 0).getValueAsString(), "Ace");
}

TEST(Card, TrickComparison)
{
    struct Case {
        int winning, played, expected;
        const char* why;
    };
    // The sign is seen from the winning card: -1 means that the played card takes over, 1 that the
    // winning card stays.
    const Case cases[] = {
        {hearts(14), spades(2), -1, "a spade takes over a non-spade"},
        {spades(2), hearts(14), 1, "a non-spade never takes over a spade"},
        {diamonds(13), clubs(14), 1, "an off-suit non-spade never takes over"},
        {hearts(9), hearts(10), -1, "a higher card of the same suit takes over"},
        {hearts(10), hearts(9), 1, "a lower card of the same suit does not"},
        {spades(5), spades(12), -1, "a higher spade takes over a spade"},
        {clubs(7), clubs(7), 0, "the same card is equal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Card(c.winning).CompareTo(Card(c.played)), c.expected) << c.why;
    EXPECT_EQ(Card(hearts(2)).CompareTo(std::nullopt), -1) << "no card";
}

} // namespace
} // namespace Callbreak
