/*
 * Replays a match log line by line against the rules of the game and collects what does not fit.
 * The state holds the one type of line that may come next, along with hands, bids, tricks and
 * totals worked out from earlier lines, and each line is checked against it and then moves it on.
 * A wrong value is noted and the replay goes on; a line that breaks the structure makes it skip
 * ahead to the next match. Lines must arrive in log order, with finish() after the last. The
 * report also counts which seat each card was dealt to, for a fairness test over many deals.
 */
#include "MatchAudit.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace Callbreak {

namespace {

constexpr int spades = 4;
constexpr int rounds = 5;
constexpr int tricksPerRound = 13;
// Holds for solo matches only; in mixed ones computer players bid freely.
constexpr int botBid = 2;

// Cards run from 0 to 51 in blocks of 13 per suit: card 0 is suit 1 with value 2, and card 51 is
// 51 / 13 + 1 = 4, a spade, with value 51 % 13 + 2 = 14, the ace.
int suitOf(int card) { return card / 13 + 1; }
int valueOf(int card) { return card % 13 + 2; }

using Json = nlohmann::json;

// What the next line must be.
enum class Expect { Match, Deal, Bid, Play, Trick, Score, End };

// These words are compared with the "type" of each line, so they must match the log's spelling
// exactly.
const char* nameOf(Expect expect)
{
    switch (expect) {
    case Expect::Match: return "match";
    case Expect::Deal: return "deal";
    case Expect::Bid: return "bid";
    case Expect::Play: return "play";
    case Expect::Trick: return "trick";
    case Expect::Score: return "score";
    default: return "end";
    }
}

// The card the automatic rule plays from `hand` (in dealing order) into a
// trick that holds `trick`.
int automaticCard(const std::vector<int>& hand, const std::vector<int>& trick)
{
    if (trick.empty())
        return hand.back();
    const int led = suitOf(trick.front());
    // Searches from the back for the card of a suit that was dealt last. None is -1 and not 0,
    // because 0 is a real card; hence the >= 0 tests below.
    auto lastOf = [&](int suit) {
        auto found = std::find_if(hand.rbegin(), hand.rend(), [&](int card) { return suitOf(card) == suit; });
        return found == hand.rend() ? -1 : *found;
    };
    // When spades are led, the search for a spade below already follows suit.
    if (led != spades) {
        if (int follow = lastOf(led); follow >= 0)
            return follow;
    }
    if (int spade = lastOf(spades); spade >= 0)
        return spade;
    return hand.back();
}

bool holdsSuit(const std::vector<int>& hand, int suit)
{
    return std::any_of(hand.begin(), hand.end(), [&](int card) { return suitOf(card) == suit; });
}

// Index into `cards` of the card that takes the trick: the highest spade,
// else the highest card of the suit led.
std::size_t trickWinner(const std::vector<int>& cards)
{
    // The best card starts as the one led and gives way only to a higher card of its own suit or
    // to a first spade, so a discard of another suit cannot win. For 5, 12, 39, 20 the best moves
    // from 5 to 12 (same suit, higher) to 39 (a spade), and index 2 is returned.
    std::size_t best = 0;
    for (std::size_t k = 1; k < cards.size(); ++k) {
        const int bestSuit = suitOf(cards[best]), suit = suitOf(cards[k]);
        const bool higherSameSuit = suit == bestSuit && valueOf(cards[k]) > valueOf(cards[best]);
        const bool trumps = suit == spades && bestSuit != spades;
        if (higherSameSuit || trumps)
            best = k;
    }
    return best;
}

// A bid of 3 with 5 tricks scores 3.2, and with 2 tricks -3. The sum is done in 32-bit floats
// because the logged score must equal it exactly.
float roundScore(int bid, int tricks)
{
    if (tricks < bid)
        return -static_cast<float>(bid);
    return static_cast<float>(tricks - bid) * 0.1f + static_cast<float>(bid);
}

} // namespace

// What is known of the match so far, kept from one line to the next. Players are numbered 1 to 4
// as in the log, and arrays are indexed by that number less one.
struct MatchAudit::State {
    Expect expect = Expect::Match;
    bool skipping = false; // after a broken structure, until the next "match"
    // Any seat a person or a computer player of either kind, whose bids and
    // automatic choices are free; bidding starts at the round's first player.
    bool mixed = false;
    std::array<bool, 4> bots{};
    int bidsPlaced = 0;
    // Stays 0 until the first deal, which makes it 1.
    int round = 0;
    int trick = 0;
    int nextBidder = 1;
    int leader = 1;
    // Runs in step with trickPlayers: entry k of each tells which card was played and by whom.
    std::vector<int> trickCards;
    std::vector<int> trickPlayers;
    // Cards still held, in dealing order, which the automatic rule depends on; erasing a played
    // card keeps that order.
    std::array<std::vector<int>, 4> hands;
    std::array<int, 4> bids{};
    std::array<int, 4> won{};
    // Added up in 32-bit floats, round by round, so that rounding falls as in the logged totals.
    std::array<float, 4> totals{};
};

MatchAudit::MatchAudit() : state(std::make_unique<State>()) {}
// Defined here because the unique_ptr needs the complete State to destroy it.
MatchAudit::~MatchAudit() = default;

double AuditReport::dealChiSquare() const
{
    // Avoids dividing by zero; a report without deals therefore counts as fair.
    if (deals == 0)
        return 0;
    // Each card goes to one of four seats in a deal, so a seat should get it in a quarter of them.
    const double expected = static_cast<double>(deals) / 4.0;
    double chiSquare = 0;
    for (const auto& seats : dealtTo)
        for (long long count : seats)
            chiSquare += (static_cast<double>(count) - expected) * (static_cast<double>(count) - expected) / expected;
    return chiSquare;
}

// The test says something only over many deals: a single full deal gives each card a share of 3,
// always 156 in all, which is under the limit of about 256.
bool AuditReport::dealLooksFair() const
{
    // Every deal gives each seat exactly 13 cards, so the statistic behaves
    // as 52/51 times a chi-square with 153 degrees of freedom, which passes
    // 251 about once in a million.
    return dealChiSquare() < 251.0 * 52.0 / 51.0;
}

void MatchAudit::line(std::string_view text)
{
    // Skipped lines are counted too, so the numbers in the messages match the log file.
    ++result.lines;
    const std::string where = "line " + std::to_string(result.lines) + ": ";
    auto fault = [&](const std::string& what) { result.violations.push_back(where + what); };
    // A line out of place leaves nothing after it checkable until the next match.
    auto broken = [&](const std::string& what) {
        fault(what);
        state->skipping = true;
    };

    // With exceptions turned off, bad text gives a discarded value. This comes before the skipping
    // test, so unreadable lines are reported even while skipping.
    Json entry = Json::parse(text, nullptr, false);
    if (entry.is_discarded() || !entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
        broken("not a log line: " + std::string(text.substr(0, 80)));
        return;
    }
    const std::string type = entry["type"];
    State& s = *state;
    if (type == "match") {
        // Every match line starts afresh, whatever came before it.
        if (s.expect != Expect::Match && !s.skipping)
            fault(std::string("a new match starts where a \"") + nameOf(s.expect) + "\" line was due");
        s.skipping = false;
        // Resetting this lets the match line pass the type check below even when another type was
        // due.
        s.expect = Expect::Match;
    } else if (s.skipping) {
        return;
    }
    if (type != nameOf(s.expect)) {
        broken(std::string("expected a \"") + nameOf(s.expect) + "\" line, found \"" + type + "\"");
        return;
    }

    try {
        if (type == "match") {
            const Json& players = entry.at("players");
            if (players.size() != 4)
                return broken("a match seats four players");
            // Logs of solo matches may leave the mode out.
            const std::string mode = entry.value("mode", "solo");
            if (mode != "solo" && mode != "mixed")
                return broken("unknown mode \"" + mode + "\"");
            s.mixed = mode == "mixed";
            for (int k = 0; k < 4; ++k) {
                const Json& player = players.at(static_cast<std::size_t>(k));
                if (player.at("id") != k + 1)
                    fault("player " + std::to_string(k + 1) + " has id " + player.at("id").dump());
                const bool bot = player.at("bot");
                s.bots[static_cast<std::size_t>(k)] = bot;
                if (!s.mixed && bot != (k > 0))
                    fault("in solo play id 1 is the human and ids 2-4 are computer players");
                if (s.mixed) {
                    const std::string kind = player.at("kind");
                    if (kind != "person" && kind != "bot" && kind != "smart")
                        fault("player " + std::to_string(k + 1) + " is of an unknown kind \"" + kind + "\"");
                    else if (bot != (kind != "person"))
                        fault("player " + std::to_string(k + 1) + " is a " + kind + " but \"bot\" says " + (bot ? "true" : "false"));
                }
            }
            s.round = 0;
            s.totals = {};
            s.leader = 1;
            s.expect = Expect::Deal;
        } else if (type == "deal") {
            // The round is counted here and not taken from the line, so a wrong number in the log
            // is a fault but does not carry over.
            ++s.round;
            if (entry.at("round") != s.round)
                fault("expected round " + std::to_string(s.round));
            const Json& hands = entry.at("hands");
            std::set<int> seen;
            for (std::size_t k = 0; k < 4; ++k) {
                s.hands[k] = hands.at(k).get<std::vector<int>>();
                if (s.hands[k].size() != tricksPerRound)
                    fault("player " + std::to_string(k + 1) + " is dealt " + std::to_string(s.hands[k].size()) + " cards");
                for (int card : s.hands[k]) {
                    // Has to stop before the count below, where the card is used as an index.
                    if (card < 0 || card > 51)
                        return broken("card " + std::to_string(card) + " is not a card");
                    seen.insert(card);
                    ++result.dealtTo[static_cast<std::size_t>(card)][k];
                }
            }
            // The set drops duplicates, so one card dealt twice in place of another leaves 51.
            if (seen.size() != 52)
                fault("the deal does not hold each of the 52 cards once");
            ++result.deals;
            s.bids = {};
            s.won = {};
            // The solo host asks the human first; a mixed match starts at
            // the round's first player.
            s.nextBidder = s.mixed ? (s.round - 1) % 4 + 1 : 1;
            s.bidsPlaced = 0;
            s.expect = Expect::Bid;
        } else if (type == "bid") {
            const int id = entry.at("id"), bid = entry.at("bid");
            if (entry.at("round") != s.round)
                fault("bid for the wrong round");
            // Going on only with the expected id also keeps the index below within the four seats.
            if (id != s.nextBidder)
                return broken("player " + std::to_string(id) + " bids out of turn (expected " + std::to_string(s.nextBidder) + ")");
            if (!s.mixed && s.bots[static_cast<std::size_t>(id - 1)] && bid != botBid)
                fault("computer player " + std::to_string(id) + " bids " + std::to_string(bid) + ", not " + std::to_string(botBid));
            if (bid < 0 || bid > tricksPerRound)
                fault("bid " + std::to_string(bid) + " is out of range");
            s.bids[static_cast<std::size_t>(id - 1)] = bid;
            s.nextBidder = s.nextBidder % 4 + 1;
            if (++s.bidsPlaced == 4) {
                s.trick = 1;
                // The first lead moves round the table with the rounds: player 1 in round 1,
                // player 4 in round 4 and player 1 again in round 5.
                s.leader = (s.round - 1) % 4 + 1;
                s.trickCards.clear();
                s.trickPlayers.clear();
                s.expect = Expect::Play;
            }
        } else if (type == "play") {
            const int id = entry.at("id"), card = entry.at("card");
            const bool isAuto = entry.at("auto");
            if (entry.at("round") != s.round || entry.at("trick") != s.trick)
                fault("play numbered for the wrong round or trick");
            // With player 3 leading and two cards down, this gives (3 - 1 + 2) % 4 + 1 = 1.
            const int expectedId = (s.leader - 1 + static_cast<int>(s.trickCards.size())) % 4 + 1;
            if (id != expectedId)
                return broken("player " + std::to_string(id) + " plays out of turn (expected " + std::to_string(expectedId) + ")");
            std::vector<int>& hand = s.hands[static_cast<std::size_t>(id - 1)];
            auto held = std::find(hand.begin(), hand.end(), card);
            if (held == hand.end())
                return broken("player " + std::to_string(id) + " plays card " + std::to_string(card) + ", which it does not hold");
            if (!s.trickCards.empty()) {
                const int led = suitOf(s.trickCards.front());
                const int suit = suitOf(card);
                if (suit != led && holdsSuit(hand, led))
                    fault("player " + std::to_string(id) + " does not follow the suit led");
                else if (suit != led && suit != spades && holdsSuit(hand, spades))
                    fault("player " + std::to_string(id) + " plays neither the suit led nor a spade while holding spades");
            }
            if (s.bots[static_cast<std::size_t>(id - 1)] && !isAuto)
                fault("computer player " + std::to_string(id) + " plays by hand");
            // Must run before the card leaves the hand, as the rule chooses from the hand that
            // still holds it.
            if (!s.mixed && isAuto && card != automaticCard(hand, s.trickCards))
                fault("player " + std::to_string(id) + "'s automatic card should be " + std::to_string(automaticCard(hand, s.trickCards)));
            hand.erase(held);
            s.trickCards.push_back(card);
            s.trickPlayers.push_back(id);
            if (s.trickCards.size() == 4)
                s.expect = Expect::Trick;
        } else if (type == "trick") {
            const int winner = s.trickPlayers[trickWinner(s.trickCards)];
            if (entry.at("round") != s.round || entry.at("trick") != s.trick)
                fault("trick numbered for the wrong round or trick");
            // The replay goes on with the winner worked out here, so one wrong name in the log
            // does not upset the turns that follow.
            if (entry.at("winner") != winner)
                fault("the trick goes to player " + std::to_string(winner));
            const int tricks = ++s.won[static_cast<std::size_t>(winner - 1)];
            if (entry.at("tricks") != tricks)
                fault("player " + std::to_string(winner) + " has taken " + std::to_string(tricks) + " tricks this round");
            s.leader = winner;
            s.trickCards.clear();
            s.trickPlayers.clear();
            // After the thirteenth trick the counter reaches 14 and the round is scored.
            s.expect = ++s.trick > tricksPerRound ? Expect::Score : Expect::Play;
        } else if (type == "score") {
            if (entry.at("round") != s.round)
                fault("score for the wrong round");
            const auto scores = entry.at("scores").get<std::vector<double>>();
            const auto totals = entry.at("totals").get<std::vector<double>>();
            if (scores.size() != 4 || totals.size() != 4)
                return broken("scores and totals hold one number per player");
            for (std::size_t k = 0; k < 4; ++k) {
                const float expected = roundScore(s.bids[k], s.won[k]);
                s.totals[k] += expected;
                // The log holds short decimals: 3.2 is read as a double and matches only after
                // narrowing to the float it was written from.
                if (static_cast<float>(scores[k]) != expected)
                    fault("player " + std::to_string(k + 1) + " should score " + Json(expected).dump());
                if (static_cast<float>(totals[k]) != s.totals[k])
                    fault("player " + std::to_string(k + 1) + "'s total should be " + Json(s.totals[k]).dump());
            }
            s.expect = s.round == rounds ? Expect::End : Expect::Deal;
        } else {
            const auto totals = entry.at("totals").get<std::vector<double>>();
            // The length is settled first, so a short list is reported without reading past its
            // end.
            bool same = totals.size() == 4;
            for (std::size_t k = 0; same && k < 4; ++k)
                same = static_cast<float>(totals[k]) == s.totals[k];
            if (!same)
                fault("the final totals differ from the fifth round's");
            // Counted only at the end line, so a match that breaks off is not included.
            ++result.matches;
            s.expect = Expect::Match;
        }
    } catch (const Json::exception& error) {
        // A missing key or a value of the wrong type lands here. The state may be half updated by
        // then, so the rest of the match is skipped.
        broken(std::string("malformed \"") + type + "\" line: " + error.what());
    }
}

void MatchAudit::finish()
{
    // While skipping, the break has already been reported, so the early end adds no second
    // violation.
    if (state->expect != Expect::Match && !state->skipping)
        result.violations.push_back("the log ends in the middle of a match (expected a \"" + std::string(nameOf(state->expect)) + "\" line)");
}

} // namespace Callbreak
