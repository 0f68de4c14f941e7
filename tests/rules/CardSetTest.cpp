/*
 * Checks the queries of a card set against sets built by hand. Cards are indexes from 0 to 51, so
 * a suit is a run of 13 neighbouring indexes, and rank queries must stop at the ends of that run.
 */
#include "CardNames.h"
#include "rules/CardSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace Callbreak {
namespace {

using namespace testing;

CardSet setOf(std::initializer_list<int> cards)
{
    CardSet set;
    for (int card : cards)
        set.add(card);
    return set;
}

TEST(CardSet, SuitsAndRanksAreBitRanges)
{
    const CardSet hand = setOf({hearts(2), hearts(9), hearts(14), spades(3), spades(13), clubs(10)});
    EXPECT_EQ(hand.size(), 6);
    EXPECT_EQ(hand.inSuit(4), setOf({spades(3), spades(13)}));
    EXPECT_EQ(hand.inSuit(2), CardSet());
    EXPECT_EQ(hand.above(hearts(9)), setOf({hearts(14)})) << "above stays within the suit";
    EXPECT_EQ(hand.below(hearts(9)), setOf({hearts(2)}));
    EXPECT_EQ(hand.above(hearts(14)), CardSet()) << "nothing ranks above an ace, however many cards follow in the deck";
    EXPECT_EQ(hand.below(spades(3)), CardSet());
    EXPECT_EQ(hand.inSuit(1).lowest(), hearts(2));
    EXPECT_EQ(hand.inSuit(1).highest(), hearts(14));
    // An empty set answers -1, because 0 is a real card, the 2 of hearts.
    EXPECT_EQ(CardSet().lowest(), -1);
    EXPECT_EQ(CardSet::wholeDeck().size(), 52);
    EXPECT_EQ(CardSet::suit(4).lowest(), spades(2));
    EXPECT_EQ(CardSet::suit(4).highest(), spades(14));

    // Iteration goes by rising index, not by order of adding: clubs(10) is 34 and comes before
    // spades(3), 40, though it was added last.
    std::vector<int> listed(hand.begin(), hand.end());
    EXPECT_EQ(listed, (std::vector<int>{hearts(2), hearts(9), hearts(14), clubs(10), spades(3), spades(13)}));
}

} // namespace
} // namespace Callbreak
