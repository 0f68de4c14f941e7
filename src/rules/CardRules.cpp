/*
 * Answers questions of legality, trick taking and scoring from the arguments alone, with no state
 * kept between calls. checkPlay holds the playing rule, and legalCards filters a hand through it,
 * so the two cannot disagree. trickWinner walks a trick with takesOver, which leaves the ranking
 * to Card::CompareTo.
 */
#include "rules/CardRules.h"

#include "rules/Card.h"

#include <algorithm>

namespace Callbreak {

namespace {

bool holdsSuit(std::span<const int> hand, int suit)
{
    return std::any_of(hand.begin(), hand.end(), [&](int card) { return suitOf(card) == suit; });
}

} // namespace

std::string_view refusalName(Refusal refusal)
{
    switch (refusal) {
    case Refusal::NoSuchSeat: return "noSuchSeat";
    case Refusal::NotBidding: return "notBidding";
    case Refusal::NotPlaying: return "notPlaying";
    case Refusal::NotYourTurn: return "notYourTurn";
    case Refusal::BidOutOfRange: return "bidOutOfRange";
    case Refusal::CardNotHeld: return "cardNotHeld";
    case Refusal::MustFollowSuit: return "mustFollowSuit";
    case Refusal::MustPlaySpade: return "mustPlaySpade";
    case Refusal::NotADeck: return "notADeck";
    case Refusal::OutOfOrder: return "outOfOrder";
    }
    return "unknown";
}

std::optional<Refusal> checkPlay(std::span<const int> hand, std::optional<int> ledSuit, int card)
{
    if (std::find(hand.begin(), hand.end(), card) == hand.end())
        return Refusal::CardNotHeld;
    if (!ledSuit || suitOf(card) == *ledSuit)
        return std::nullopt;
    if (holdsSuit(hand, *ledSuit))
        return Refusal::MustFollowSuit;
    // Reached only when the hand has none of the suit led. If that suit is spades, the search for
    // a spade fails too and any card goes.
    if (suitOf(card) != Card::SPADES && holdsSuit(hand, Card::SPADES))
        return Refusal::MustPlaySpade;
    return std::nullopt;
}

std::vector<int> legalCards(std::span<const int> hand, std::optional<int> ledSuit)
{
    std::vector<int> legal;
    for (int card : hand)
        if (!checkPlay(hand, ledSuit, card))
            legal.push_back(card);
    return legal;
}

bool takesOver(int card, int winning)
{
    return Card(winning).CompareTo(Card(card)) == -1;
}

std::size_t trickWinner(std::span<const int> cards)
{
    // For the trick 5, 12, 39, 25 the winner moves from position 0 to 1 (ace of hearts over
    // seven), then to 2 (a spade), and stays there, since the ace of diamonds cannot beat a spade.
    std::size_t winner = 0;
    for (std::size_t k = 1; k < cards.size(); ++k)
        if (takesOver(cards[k], cards[winner]))
            winner = k;
    return winner;
}

float roundScore(int bid, int tricks)
{
    if (tricks < bid)
        return -static_cast<float>(bid);
    // A bid of 4 with 6 tricks scores 4.2; with 3 tricks it scores -4.
    return static_cast<float>(tricks - bid) * 0.1f + static_cast<float>(bid);
}

int automaticCard(std::span<const int> hand, std::optional<int> ledSuit)
{
    auto lastOf = [&](int suit) {
        auto found = std::find_if(hand.rbegin(), hand.rend(), [&](int card) { return suitOf(card) == suit; });
        return found == hand.rend() ? std::optional<int>() : std::optional<int>(*found);
    };
    if (!ledSuit)
        return hand.back();
    // A spade lead needs no search here, because the spade search below already follows suit.
    if (*ledSuit != Card::SPADES)
        if (auto follow = lastOf(*ledSuit))
            return *follow;
    if (auto spade = lastOf(Card::SPADES))
        return *spade;
    return hand.back();
}

} // namespace Callbreak
