#include "rules/HandStrength.h"

#include "rules/Card.h"
#include "rules/CardRules.h"

#include <algorithm>
#include <cmath>

namespace Callbreak {

namespace {

enum Feature : std::size_t {
    SpadeAce,
    SpadeKingGuarded, // with at least one more spade
    SpadeKingAlone,
    SpadeQueenGuarded, // with at least two more spades
    SpadeQueenShort,
    SpadeJackGuarded, // with at least three more spades
    EverySpade,
    SpadeBeyondFour,
    SpadeBeyondSix,
    AceShortSuit, // the suit three cards long or less
    AceFourCards,
    AceFiveCards,
    AceLongSuit,
    KingWithAceShort, // three cards or less
    KingWithAceLong,
    KingAndOne, // no ace: the king and one small card
    KingAndMore,
    KingAlone,
    QueenWithHonour, // three cards or more, with the ace or the king
    QueenAndSmall,   // three cards or more, with neither
    OutOfSuitSpade,  // per spade, three at most, for every suit not held
    SingletonSpade,  // per spade, two at most, for every suit held once
    DoubletonSpade,  // one spade, for every suit held twice
    featureCount
};

// The tricks each feature is worth: least squares over 400,000 hands
// played out among four of these computer players. A spade is worth
// almost half a trick by length alone; an ace nearly a whole one however
// long its suit, since a long suit's small cards take tricks of their own.
constexpr std::array<double, featureCount> trickWorth{
    0.963, 0.758, 0.318, 0.525, 0.197, 0.385, 0.448, 0.354, 0.000, 1.001, 1.058, 1.042, 0.924, 0.740, 0.524, 0.730, 0.653, 0.000, 0.202, 0.223, 0.385, 0.314, 0.141,
};
static_assert(trickWorth.size() == featureCount);
// A side ace once nobody else has a spade left.
constexpr double drawnTrumpsAce = 0.95;
// The spread of a hand that is sure of its spades: only the aces are in doubt.
constexpr double sureTricksSpread = 0.4;
// What every hand starts from before its features are counted.
constexpr double baseTricks = -0.540;

// The spread of the tricks taken around the expectation, measured on the
// same hands: under a trick for weak hands, about one for the rest.
double trickSpread(double expected)
{
    return std::clamp(0.68 + 0.08 * expected, 0.68, 0.98);
}

std::array<int, featureCount> countFeatures(CardSet hand)
{
    std::array<int, featureCount> count{};
    auto holds = [&](int suit, int value) { return hand.contains((suit - 1) * 13 + value - 2); };
    const int spades = hand.inSuit(Card::SPADES).size();
    count[SpadeAce] = holds(Card::SPADES, Card::ACE);
    count[SpadeKingGuarded] = holds(Card::SPADES, Card::KING) && spades >= 2;
    count[SpadeKingAlone] = holds(Card::SPADES, Card::KING) && spades == 1;
    count[SpadeQueenGuarded] = holds(Card::SPADES, Card::QUEEN) && spades >= 3;
    count[SpadeQueenShort] = holds(Card::SPADES, Card::QUEEN) && spades <= 2;
    count[SpadeJackGuarded] = holds(Card::SPADES, Card::JACK) && spades >= 4;
    count[EverySpade] = spades;
    count[SpadeBeyondFour] = std::max(0, spades - 4);
    count[SpadeBeyondSix] = std::max(0, spades - 6);
    for (int suit = Card::HEARTS; suit < Card::SPADES; ++suit) {
        const int length = hand.inSuit(suit).size();
        const bool ace = holds(suit, Card::ACE), king = holds(suit, Card::KING), queen = holds(suit, Card::QUEEN);
        if (ace)
            ++count[length <= 3 ? AceShortSuit : length == 4 ? AceFourCards : length == 5 ? AceFiveCards : AceLongSuit];
        if (king && ace)
            ++count[length <= 3 ? KingWithAceShort : KingWithAceLong];
        if (king && !ace)
            ++count[length == 1 ? KingAlone : length == 2 ? KingAndOne : KingAndMore];
        if (queen && length >= 3)
            ++count[ace || king ? QueenWithHonour : QueenAndSmall];
        if (length == 0)
            count[OutOfSuitSpade] += std::min(spades, 3);
        if (length == 1)
            count[SingletonSpade] += std::min(spades, 2);
        if (length == 2)
            count[DoubletonSpade] += std::min(spades, 1);
    }
    return count;
}

// What a hand that holds the top spades is sure of, which the shares above,
// fitted to ordinary hands, undercount: the unbroken run of spades from the
// ace takes a trick each, and when the run is at least as long as the
// others' spades put together, every spade is a winner and, with the
// trumps drawn, so is nearly every side ace.
double sureTricks(CardSet hand)
{
    const CardSet spades = hand.inSuit(Card::SPADES);
    int run = 0;
    while (run < spades.size() && spades.contains(CardSet::suit(Card::SPADES).highest() - run))
        ++run;
    const int othersSpades = 13 - spades.size();
    if (run < othersSpades)
        return run;
    int sideAces = 0;
    for (int suit = Card::HEARTS; suit < Card::SPADES; ++suit)
        sideAces += hand.contains(CardSet::suit(suit).highest()) ? 1 : 0;
    return spades.size() + drawnTrumpsAce * sideAces;
}

double normalBelow(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

} // namespace

TrickEstimate estimateTricks(CardSet hand)
{
    const auto count = countFeatures(hand);
    double tricks = baseTricks;
    for (std::size_t f = 0; f < featureCount; ++f)
        tricks += trickWorth[f] * count[f];
    tricks = std::clamp(tricks, 0.0, 13.0);
    const double sure = sureTricks(hand);
    if (sure > tricks)
        return {sure, sureTricksSpread};
    return {tricks, trickSpread(tricks)};
}

std::array<double, 14> trickCountOdds(const TrickEstimate& estimate)
{
    std::array<double, 14> odds{};
    double below = 0;
    for (int t = 0; t < 13; ++t) {
        const double upTo = normalBelow((t + 0.5 - estimate.expected) / estimate.spread);
        odds[static_cast<std::size_t>(t)] = upTo - below;
        below = upTo;
    }
    odds[13] = 1.0 - below;
    return odds;
}

} // namespace Callbreak
