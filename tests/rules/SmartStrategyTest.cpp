#include "CardNames.h"
#include "SeatViews.h"
#include "rules/Card.h"
#include "rules/CardSet.h"
#include "rules/CardRules.h"
#include "rules/Match.h"
#include "rules/SeatStrategy.h"
#include "rules/SmartStrategy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace Callbreak {
namespace {

using namespace testing;

std::string cardName(int card)
{
    return card < 0 ? "no card" : Card(card).toString();
}

// A moment of a round from seat 0's side: its 13 cards, the bids by seat,
// the seat that led the first trick and every card played since, and the
// cards a strong player may choose now.
struct Situation {
    const char* what;
    std::vector<int> hand;
    std::array<int, 4> bids;
    int firstLeader;
    std::vector<PlayedCard> plays;
    std::vector<int> good;
};

TEST(SmartStrategy, PlaysWhatAStrongPlayerWouldWhereTheChoiceIsClear)
{
    // Seat 0 holds, unless a case says otherwise, a hand around the suit in
    // question; the rest is small cards of the other suits.
    const Situation cases[] = {
        {"last to play: wins as cheaply as it can",
         {hearts(3), hearts(12), hearts(14), diamonds(2), diamonds(5), diamonds(8), clubs(3), clubs(6), clubs(9), clubs(10), spades(2), spades(4), spades(7)},
         {4, 3, 3, 3}, 1, {{1, hearts(5)}, {2, hearts(9)}, {3, hearts(11)}}, {hearts(12)}},
        {"cannot take the trick: plays its lowest card of the suit and keeps the king, now the top heart",
         {hearts(2), hearts(12), hearts(13), diamonds(2), diamonds(5), diamonds(8), clubs(3), clubs(6), clubs(9), clubs(10), spades(2), spades(4), spades(7)},
         {4, 3, 3, 3}, 1, {{1, hearts(14)}, {2, hearts(4)}, {3, hearts(6)}}, {hearts(2)}},
        {"out of the suit led, last to play: trumps with its lowest spade",
         {hearts(2), hearts(6), hearts(13), clubs(2), clubs(5), clubs(8), clubs(9), clubs(11), clubs(12), clubs(13), spades(3), spades(9), spades(13)},
         {4, 3, 3, 3}, 1, {{1, diamonds(5)}, {2, diamonds(13)}, {3, diamonds(14)}}, {spades(3)}},
        {"out of the suit led after a trump: overtrumps as cheaply as it can",
         {hearts(2), hearts(6), hearts(13), clubs(2), clubs(5), clubs(8), clubs(9), clubs(11), clubs(12), clubs(13), spades(5), spades(11), spades(14)},
         {4, 3, 3, 3}, 1, {{1, diamonds(5)}, {2, spades(10)}, {3, diamonds(7)}}, {spades(11)}},
        {"cannot overtrump the ace: throws its lowest spade",
         {hearts(2), hearts(6), hearts(13), clubs(2), clubs(5), clubs(8), clubs(9), clubs(11), clubs(12), clubs(13), clubs(14), spades(5), spades(13)},
         {4, 3, 3, 3}, 1, {{1, diamonds(5)}, {2, spades(14)}, {3, diamonds(7)}}, {spades(5)}},
        {"second to play: keeps its ace from two seats that trump hearts",
         {hearts(5), hearts(7), hearts(14), diamonds(3), diamonds(6), diamonds(9), clubs(3), clubs(6), clubs(9), clubs(10), spades(2), spades(4), spades(7)},
         {3, 3, 3, 3}, 3,
         {{3, hearts(13)}, {0, hearts(5)}, {1, spades(8)}, {2, spades(9)}, // seats 1 and 2 are out of hearts
          {2, diamonds(2)}, {3, diamonds(14)}, {0, diamonds(3)}, {1, diamonds(4)},
          {3, hearts(6)}},
         {hearts(7)}},
        {"its bid made, last to play: takes the trick that would make a player's bid",
         {spades(14), hearts(3), clubs(5), diamonds(14), diamonds(3), diamonds(6), hearts(6), hearts(8), clubs(7), clubs(9), spades(2), spades(3), diamonds(9)},
         {1, 3, 3, 2}, 0,
         {{0, spades(14)}, {1, spades(4)}, {2, spades(5)}, {3, spades(6)}, // seat 0 has made its bid of 1
          {0, hearts(3)}, {1, hearts(2)}, {2, hearts(4)}, {3, hearts(13)}, // seat 3 is one short of 2
          {3, clubs(2)}, {0, clubs(5)}, {1, clubs(14)}, {2, clubs(3)},
          {1, diamonds(4)}, {2, diamonds(5)}, {3, diamonds(13)}},
         {diamonds(14)}},
        {"leading the first trick: its one ace, before anyone runs out of the suit",
         {hearts(3), hearts(7), hearts(10), diamonds(4), diamonds(8), diamonds(11), clubs(2), clubs(6), clubs(14), spades(3), spades(5), spades(9), diamonds(6)},
         {2, 3, 3, 3}, 0, {}, {clubs(14)}},
        {"leading: not into the suit that the one player still short of its bid trumps",
         {spades(14), clubs(2), hearts(3), diamonds(4), clubs(6), clubs(9), hearts(7), hearts(10), diamonds(6), diamonds(8), diamonds(11), spades(3), spades(5)},
         {2, 1, 1, 3}, 1,
         {{1, diamonds(14)}, {2, diamonds(2)}, {3, diamonds(3)}, {0, diamonds(4)}, // seat 1 has made its bid
          {1, hearts(2)}, {2, hearts(14)}, {3, hearts(4)}, {0, hearts(3)},         // so has seat 2
          {2, clubs(12)}, {3, spades(2)}, {0, clubs(2)}, {1, clubs(13)},           // seat 3 trumps clubs
          {3, spades(4)}, {0, spades(14)}, {1, spades(6)}, {2, spades(7)}},
         {hearts(7), hearts(10), diamonds(6), diamonds(8), diamonds(11)}},
    };
    SmartStrategy strategy;
    for (const Situation& s : cases) {
        const SeatView seen = viewAt(0, s.hand, s.bids, s.firstLeader, s.plays);
        ASSERT_TRUE(seen.toPlay) << s.what;
        const int card = strategy.chooseCard(seen);
        EXPECT_TRUE(std::find(s.good.begin(), s.good.end(), card) != s.good.end()) << s.what << ": played the " << cardName(card);
    }
}

TEST(SmartStrategy, BidsWhatTheHandIsWorth)
{
    struct Case {
        const char* what;
        std::vector<int> hand;
        int lowest, highest;
    };
    const Case cases[] = {
        {"seven top spades and three side aces",
         {spades(14), spades(13), spades(12), spades(11), spades(10), spades(9), spades(8), hearts(14), diamonds(14), clubs(14), hearts(2), diamonds(2), clubs(2)},
         9, 13},
        {"no spade and no card above a nine: the least bid",
         {hearts(2), hearts(5), hearts(8), hearts(9), diamonds(3), diamonds(4), diamonds(7), clubs(2), clubs(3), clubs(5), clubs(6), clubs(8), clubs(9)},
         1, 1},
        {"the ace and king of spades and two side aces: about four tricks",
         {spades(14), spades(13), spades(5), hearts(14), hearts(6), hearts(3), diamonds(14), diamonds(9), diamonds(4), clubs(10), clubs(7), clubs(5), clubs(2)},
         3, 4},
    };
    for (const Case& c : cases) {
        SeatView seen;
        seen.seat = 2;
        seen.phase = MatchPhase::Bidding;
        seen.hand = c.hand;
        seen.dealt = c.hand;
        seen.toBid = true;
        const int bid = SmartStrategy().chooseBid(seen);
        EXPECT_GE(bid, c.lowest) << c.what;
        EXPECT_LE(bid, c.highest) << c.what;
    }
}

// A hand bid at different standings, against its bid in round 1 with all
// level: bolder when far behind with few rounds left, more careful when far
// ahead, and the same when the gap is small for the rounds left. Each hand
// lies close enough to a bid's edge for the standing to move it.
TEST(SmartStrategy, BidsBolderBehindAndMoreCarefullyAhead)
{
    // Bids 3 when level, close to bidding 4.
    const std::vector<int> kings{diamonds(2), spades(10), diamonds(13), spades(13), diamonds(3), clubs(9), clubs(4),
                                 spades(2), hearts(11), diamonds(12), hearts(13), spades(12), clubs(7)};
    // Bids 3 when level, close to bidding 2.
    const std::vector<int> aces{hearts(7), clubs(14), hearts(13), spades(2), clubs(12), diamonds(5), clubs(11),
                                hearts(2), clubs(10), spades(4), hearts(11), diamonds(14), hearts(5)};
    struct Case {
        const char* what;
        const std::vector<int>& hand;
        int round;
        std::array<float, 4> totals; // seat 1 bids
        int change;                  // its bid against the level bid: -1, 0, 1
    };
    const Case cases[] = {
        {"12 behind, one round left", kings, 5, {20, 8, 12, 6}, 1},
        {"level in the last round", kings, 5, {10, 10, 9, 8}, 0},
        {"a point behind with four rounds left", kings, 2, {3, 2.1f, 2, -2}, 0},
        {"8 ahead, one round left", aces, 5, {6, 20, 12, 8}, -1},
        {"level in the last round", aces, 5, {10, 10, 9, 8}, 0},
    };
    auto bidAt = [](const std::vector<int>& hand, int round, std::array<float, 4> totals) {
        SeatView seen;
        seen.seat = 1;
        seen.phase = MatchPhase::Bidding;
        seen.round = round;
        seen.hand = hand;
        seen.dealt = hand;
        seen.totals = totals;
        seen.toBid = true;
        return SmartStrategy().chooseBid(seen);
    };
    for (const Case& c : cases) {
        const int level = bidAt(c.hand, 1, {0, 0, 0, 0});
        EXPECT_EQ(level, 3) << c.what;
        EXPECT_EQ(bidAt(c.hand, c.round, c.totals) - level, c.change) << c.what;
    }
}

// Plays whole matches on the state machine with smart seats at `smartSeats`
// and solo computer players elsewhere, one smart player shared by all its
// seats. At every choice it checks the rules (a bid from 1 to 13, a card
// of view.legal, the step accepted) and that the choice came from the
// view alone: a fresh smart player shown the same view chooses the same,
// so nothing it heard as another seat leaks into its play.
void playCheckedMatches(const std::array<bool, 4>& smartSeats, std::uint64_t seed, int matches)
{
    SmartStrategy shared;
    SoloBotStrategy bot;
    for (int m = 0; m < matches; ++m) {
        Match match;
        std::uint64_t deckSeed = seed * 1000 + static_cast<std::uint64_t>(m) * 10;
        while (match.phase() != MatchPhase::MatchOver) {
            MatchStep step;
            if (match.phase() == MatchPhase::Dealing) {
                Deck deck;
                deck.shuffle(deckSeed++);
                step = match.deal(deck);
            } else if (auto bidder = match.bidder()) {
                const SeatView seen = match.view(*bidder);
                const bool smart = smartSeats[static_cast<std::size_t>(*bidder)];
                const int bid = smart ? shared.chooseBid(seen) : bot.chooseBid(seen);
                if (smart) {
                    ASSERT_GE(bid, SmartStrategy::lowestBid);
                    ASSERT_LE(bid, highestBid);
                    ASSERT_EQ(SmartStrategy().chooseBid(seen), bid) << "seat " << *bidder << ", round " << match.round();
                }
                step = match.bid(*bidder, bid);
            } else if (auto turn = match.turn()) {
                const SeatView seen = match.view(*turn);
                const bool smart = smartSeats[static_cast<std::size_t>(*turn)];
                const int card = smart ? shared.chooseCard(seen) : bot.chooseCard(seen);
                if (smart) {
                    ASSERT_TRUE(std::find(seen.legal.begin(), seen.legal.end(), card) != seen.legal.end())
                        << "seat " << *turn << " chose the " << cardName(card) << " in round " << match.round();
                    ASSERT_EQ(SmartStrategy().chooseCard(seen), card) << "seat " << *turn << ", round " << match.round();
                }
                step = match.play(*turn, card);
            } else {
                step = match.phase() == MatchPhase::TrickOver ? match.nextTrick() : match.scoreRound();
            }
            ASSERT_TRUE(step.accepted()) << refusalName(*step.refusal);
        }
    }
}

TEST(SmartStrategy, BidsInRangeAndPlaysLegalCardsFromItsViewAlone)
{
    playCheckedMatches({true, true, true, true}, 3, 60);
    playCheckedMatches({false, true, false, true}, 5, 60);
}

// The other hands' cards that nobody has seen yet, dealt differently,
// change nothing a seat may know, and so nothing the smart player chooses.
TEST(SmartStrategy, ChoosesTheSameWhateverTheUnseenCardsAre)
{
    // Seat 0 is to lead the second trick; the others' cards not yet played
    // are moved between them in two different ways.
    const std::vector<int> mine{hearts(3), hearts(12), hearts(14), diamonds(2), diamonds(5), diamonds(8), clubs(3), clubs(6), clubs(9), clubs(10), spades(2), spades(4), spades(7)};
    const std::vector<PlayedCard> firstTrick{{0, hearts(14)}, {1, hearts(5)}, {2, hearts(9)}, {3, hearts(11)}};
    CardSet unseen = CardSet::wholeDeck();
    for (int card : mine)
        unseen.remove(card);
    for (const PlayedCard& play : firstTrick)
        unseen.remove(play.card);
    const std::vector<int> rest(unseen.begin(), unseen.end()); // 36 cards, 12 each
    std::vector<int> reversed(rest.rbegin(), rest.rend());

    std::vector<int> choices;
    for (const std::vector<int>& order : {rest, reversed}) {
        std::array<std::vector<int>, 4> hands;
        hands[0] = mine;
        for (int seat = 1; seat < 4; ++seat) {
            hands[static_cast<std::size_t>(seat)].push_back(firstTrick[static_cast<std::size_t>(seat)].card);
            for (int k = 0; k < 12; ++k)
                hands[static_cast<std::size_t>(seat)].push_back(order[static_cast<std::size_t>((seat - 1) * 12 + k)]);
        }
        Deck deck;
        for (int k = 0; k < 13; ++k)
            for (std::size_t seat = 0; seat < 4; ++seat)
                deck.deck[static_cast<std::size_t>(k * 4) + seat] = Card(hands[seat][static_cast<std::size_t>(k)]);
        Match match;
        ASSERT_TRUE(match.deal(deck).accepted());
        for (int seat = 0; seat < 4; ++seat)
            ASSERT_TRUE(match.bid(seat, 3).accepted());
        for (const PlayedCard& play : firstTrick)
            ASSERT_TRUE(match.play(play.seat, play.card).accepted());
        ASSERT_TRUE(match.nextTrick().accepted());
        ASSERT_EQ(match.turn(), 0) << "the ace of hearts took the first trick";
        choices.push_back(SmartStrategy().chooseCard(match.view(0)));
    }
    EXPECT_EQ(choices[0], choices[1]);
}

} // namespace
} // namespace Callbreak
