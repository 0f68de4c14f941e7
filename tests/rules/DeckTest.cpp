#include "rules/Deck.h"

#include "base/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace Callbreak {
namespace {

std::vector<int> order(const Deck& deck)
{
    std::vector<int> result;
    for (const Card& card : deck.deck)
        result.push_back(card.index);
    return result;
}

TEST(Deck, FreshDeckIsInIndexOrder)
{
    Deck deck;
    ASSERT_EQ(deck.deck.size(), 52U);
    for (int p = 0; p < 52; ++p)
        EXPECT_EQ(deck.deck[static_cast<std::size_t>(p)].index, p);
    EXPECT_EQ(deck.cardsLeft(), 52);
}

TEST(Deck, DealsFromTheTopUntilEmpty)
{
    Deck deck;
    deck.shuffle(5);
    const std::vector<int> shuffled = order(deck);
    for (int dealt = 0; dealt < 52; ++dealt)
        EXPECT_EQ(deck.dealCard().index, shuffled[static_cast<std::size_t>(dealt)]);
    EXPECT_EQ(deck.cardsLeft(), 0);
    EXPECT_THROW(deck.dealCard(), std::out_of_range);
}

TEST(Deck, ShuffleKeepsEveryCardOnceAndStartsDealingAgain)
{
    Deck deck;
    deck.dealCard();
    deck.dealCard();
    deck.shuffle();
    EXPECT_EQ(deck.cardsUsed, 0);
    std::vector<int> cards = order(deck);
    std::sort(cards.begin(), cards.end());
    for (int p = 0; p < 52; ++p)
        EXPECT_EQ(cards[static_cast<std::size_t>(p)], p);
}

TEST(Deck, SameSeedSameOrder)
{
    Deck first, second, other;
    first.shuffle(77);
    second.shuffle(77);
    other.shuffle(78);
    EXPECT_EQ(order(first), order(second));
    EXPECT_NE(order(first), order(other));
}

TEST(Deck, ClockSeededShufflesDiffer)
{
    Deck first, second;
    first.shuffle();
    second.shuffle();
    EXPECT_NE(order(first), order(second));
}

// Pearson's chi-square of where every card lands after `shuffles` shuffles:
// 52 x 52 cells, each expected shuffles / 52 times.
template <class Shuffle>
double positionChiSquare(int shuffles, Shuffle shuffle)
{
    std::vector<std::array<int, 52>> landed(52, std::array<int, 52>{});
    for (int s = 0; s < shuffles; ++s) {
        Deck deck;
        shuffle(deck, static_cast<std::uint64_t>(s) * 0x9E3779B97F4A7C15ULL + 1);
        for (std::size_t p = 0; p < 52; ++p)
            ++landed[static_cast<std::size_t>(deck.deck[p].index)][p];
    }
    const double expected = shuffles / 52.0;
    double chiSquare = 0;
    for (const auto& card : landed)
        for (int count : card)
            chiSquare += (count - expected) * (count - expected) / expected;
    return chiSquare;
}

// The exchange pass that draws every partner from the whole deck: it leaves
// some orders likelier than others.
void wholeDeckExchangePass(Deck& deck, std::uint64_t seed)
{
    base::Random generator(seed);
    for (std::size_t i = 0; i + 1 < deck.deck.size(); ++i)
        std::swap(deck.deck[i], deck.deck[static_cast<std::size_t>(generator.Range(0, 52))]);
}

TEST(Deck, ShuffleIsFair)
{
    // 51 x 51 = 2601 degrees of freedom; a fair shuffle stays below 3000
    // (a chance of about one in a million to fail), the whole-deck exchange
    // pass lands far above it.
    constexpr int shuffles = 52 * 400;
    constexpr double threshold = 3000;
    EXPECT_LT(positionChiSquare(shuffles, [](Deck& deck, std::uint64_t seed) { deck.shuffle(seed); }), threshold);
    EXPECT_GT(positionChiSquare(shuffles, wholeDeckExchangePass), threshold);
}

} // namespace
} // namespace Callbreak
