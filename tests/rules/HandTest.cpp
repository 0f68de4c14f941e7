/*
 * Checks sorting, removal and replacement in a hand of cards. Results are read from the hand's own
 * list, so order and duplicates count as well as content.
 */
#include "CardNames.h"
#include "rules/Hand.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Callbreak {
namespace {

using namespace testing;

std::vector<int> indexes(const Hand& hand)
{
    std::vector<int> result;
    for (const Card& card : hand.h)
        result.push_back(card.index);
    return result;
}

TEST(Hand, SortsIntoSuitsThenValues)
{
    Hand hand({Card(spades(3)), Card(hearts(14)), Card(clubs(2)), Card(hearts(5)), Card(diamonds(9)), Card(spades(2))});
    hand.sortBySuit();
    EXPECT_EQ(indexes(hand), (std::vector<int>{hearts(5), hearts(14), diamonds(9), clubs(2), spades(2), spades(3)}));
}

TEST(Hand, RemovesByCardAndByPosition)
{
    // Card 1 is in the hand twice, so that removing by card can be seen to take one copy only.
    Hand hand({Card(1), Card(2), Card(1)});
    EXPECT_TRUE(hand.removeCard(Card(1)));
    EXPECT_EQ(indexes(hand), (std::vector<int>{2, 1})) << "only the first equal card goes";
    EXPECT_FALSE(hand.removeCard(Card(40)));
    // A plain int means a position, while a Card means an equal card: this drops card 2 at
    // position 0.
    hand.removeCard(0);
    EXPECT_EQ(indexes(hand), std::vector<int>{1});
    EXPECT_THROW(hand.removeCard(5), std::out_of_range);
    EXPECT_THROW(hand.getCard(-1), std::out_of_range);
}

TEST(Hand, AddCardsReplacesTheList)
{
    Hand hand;
    hand.addCard(Card(4));
    // Card 4 is gone afterwards, so the count is 2 and not 3.
    hand.addCards({Card(7), Card(8)});
    EXPECT_EQ(hand.getCardCount(), 2);
    EXPECT_EQ(hand.getCard(1).index, 8);
    hand.clear();
    EXPECT_EQ(hand.getCardCount(), 0);
}

} // namespace
} // namespace Callbreak
