/*
 * Checks what a seat can work out from the play alone: the cards left, who is out of which suit,
 * and where the unseen cards may lie. Each test scripts its plays through viewAt, which sorts them
 * into finished tricks and the one in progress; SeatKnowledge is built on that view, and
 * HiddenCards on the SeatKnowledge.
 */
#include "CardNames.h"
#include "SeatViews.h"
#include "rules/HiddenCards.h"
#include "rules/SeatKnowledge.h"

#include <gtest/gtest.h>

#include <vector>

namespace Callbreak {
namespace {

using namespace testing;

// Seat 1's hand; seat 0 leads the first trick.
const std::vector<int> dealt{hearts(2), hearts(7), hearts(13), diamonds(4), diamonds(9), clubs(3), clubs(8), clubs(11),
                             clubs(14), spades(2), spades(6), spades(10), spades(12)};

TEST(SeatKnowledge, CountsTheCardsPlayedAndStillHeld)
{
    // Seat 2's trump wins the first trick, so seat 2 also leads the fifth card. It has then played
    // 2 of its 13 cards and seat 3 only 1, which gives the 11 and 12 below.
    const SeatView seen = viewAt(1, dealt, {2, 3, 4, 5}, 0, {{0, hearts(9)}, {1, hearts(13)}, {2, spades(3)}, {3, hearts(14)}, {2, diamonds(2)}});
    const SeatKnowledge seat(seen);
    EXPECT_EQ(seat.hand().size(), 12);
    EXPECT_FALSE(seat.hand().contains(hearts(13))) << "its own card leaves its hand";
    EXPECT_EQ(seat.played().size(), 5);
    EXPECT_TRUE(seat.played().contains(diamonds(2))) << "the trick in progress counts";
    EXPECT_EQ(seat.cardsHeld(2), 11);
    EXPECT_EQ(seat.cardsHeld(3), 12);
    EXPECT_EQ(seat.tricksWon(2), 1) << "the spade took the trick over the ace of hearts";
    // One trick of 13 is finished; the one in progress still counts as left.
    EXPECT_EQ(seat.tricksLeft(), 12);
    EXPECT_EQ(seat.bid(3), 5);

    // Two dealt cards are enough here, but the ace of hearts must be one of them, since viewAt
    // removes seat 3's played card from this hand.
    const SeatView next = viewAt(3, {hearts(14), diamonds(6)}, {2, 3, 4, 5}, 0, {{0, hearts(9)}, {1, hearts(13)}, {2, spades(3)}, {3, hearts(14)}, {2, diamonds(2)}});
    EXPECT_EQ(SeatKnowledge(next).seatsAfter(), (std::vector<int>{0, 1})) << "after seat 3: seats 0 and 1, then the leader again";
}

TEST(SeatKnowledge, LearnsWhichSuitsASeatIsOutOf)
{
    // Seat 2 trumps a heart: out of hearts. Seat 3 throws a club on hearts:
    // out of hearts and of spades, or it would have had to trump. Then
    // spades led by seat 2, and seat 0 throws a diamond: out of spades.
    const SeatView seen = viewAt(1, dealt, {2, 3, 4, 5}, 0,
                                 {{0, hearts(9)}, {1, hearts(2)}, {2, spades(3)}, {3, clubs(2)}, {2, spades(5)}, {3, diamonds(2)}, {0, diamonds(3)}});
    const SeatKnowledge seat(seen);
    EXPECT_TRUE(seat.shownVoid(2, Card::HEARTS));
    EXPECT_FALSE(seat.shownVoid(2, Card::SPADES));
    EXPECT_TRUE(seat.shownVoid(3, Card::HEARTS));
    EXPECT_TRUE(seat.shownVoid(3, Card::SPADES));
    EXPECT_FALSE(seat.shownVoid(3, Card::CLUBS));
    // Learned from the trick still in progress, which has only three cards.
    EXPECT_TRUE(seat.shownVoid(0, Card::SPADES));
    EXPECT_FALSE(seat.shownVoid(0, Card::DIAMONDS));
    EXPECT_FALSE(seat.shownVoid(0, Card::HEARTS)) << "leading tells nothing";
}

TEST(HiddenCards, SharesTheUnseenCardsByWhatEachSeatMayHold)
{
    const SeatView seen = viewAt(1, dealt, {2, 3, 4, 5}, 0, {{0, hearts(9)}, {1, hearts(2)}, {2, spades(3)}, {3, clubs(2)}});
    const SeatKnowledge seat(seen);
    const HiddenCards hidden(seat);
    // The 13 cards dealt to seat 1 include the two of hearts it played, so only the other seats' 3
    // plays come off besides, leaving 36.
    EXPECT_EQ(hidden.unseen().size(), 52 - 13 - 3);
    EXPECT_EQ(hidden.expected(1, Card::HEARTS), 0.0) << "nothing for the seat itself";
    EXPECT_NEAR(hidden.expected(2, Card::HEARTS), 0.0, 1e-6) << "seat 2 is out of hearts";
    EXPECT_NEAR(hidden.voidIn(3, Card::SPADES), 1.0, 1e-6);
    // The fit settles to within a few hundredths of a card.
    double hearts = 0, held = 0;
    for (int other : {0, 2, 3}) {
        hearts += hidden.expected(other, Card::HEARTS);
        for (int suit = 1; suit <= 4; ++suit)
            held += hidden.expected(other, suit);
    }
    // Nine hearts: 13 less the three dealt to seat 1 and the one seat 0 led.
    EXPECT_NEAR(hearts, hidden.unseen().inSuit(Card::HEARTS).size(), 0.05) << "every unseen heart is somewhere";
    EXPECT_NEAR(held, 36.0, 1e-3) << "the others hold 12 cards each";
    EXPECT_NEAR(hidden.expected(0, Card::HEARTS), 9.0, 0.05) << "seats 2 and 3 are out of hearts: seat 0 holds the nine unseen";
}

} // namespace
} // namespace Callbreak
