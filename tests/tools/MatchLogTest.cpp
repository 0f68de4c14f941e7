// The match log that callbreak-sim writes, checked by the auditor: whole
// matches played by the real host must pass, and every kind of tampering
// must be caught.
#include "MatchAudit.h"
#include "MatchRunner.h"
#include "base/Log.h"
#include "base/Random.h"
#include "rules/Match.h"
#include "rules/SeatStrategy.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace Callbreak {
namespace {

// Each match gets its own deck seed, so seed 11 plays its matches with 11000, 11001 and so on, and
// seeds next to each other share no deck while `matches` stays at 1000 or below. The log comes
// back split into lines without their newlines.
std::vector<std::string> playLoggedMatches(int matches, std::uint64_t seed, float frameSeconds = 0.5f)
{
    base::ScopedLogSink silence(nullptr);
    // Whatever draws on the shared generator during a match must repeat too, or SameSeedSameLog
    // could not compare whole logs.
    base::Random::seedShared(seed);
    std::ostringstream out;
    MatchLog log(out);
    MatchSetup setup;
    setup.frameSeconds = frameSeconds;
    setup.host.BotNames = {"Asha", "Bimal", "Chandra"};
    for (int m = 0; m < matches; ++m) {
        setup.host.shuffleSeed = seed * 1000 + static_cast<std::uint64_t>(m);
        EXPECT_TRUE(playMatch(setup, &log).finished);
    }
    // getline yields no empty string after the last newline, so the size of `lines` is the number
    // of log lines the tests count.
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines must go in log order, and finish() must come before the report is read: it alone
// notices a log that stops in the middle of a match.
AuditReport audit(const std::vector<std::string>& lines)
{
    MatchAudit audit;
    for (const std::string& line : lines)
        audit.line(line);
    audit.finish();
    return audit.report();
}

TEST(MatchLog, WholeMatchesFollowTheRulesInEveryLine)
{
    // The same seed is played with three frame lengths, since the order and content of the lines
    // must obey the rules however coarsely the host's time advances.
    for (float frame : {0.5f, 0.1f, 0.9f}) {
        const auto lines = playLoggedMatches(40, 11, frame);
        // A round takes 1 + 4 + 65 + 1 = 71 lines, so a match takes 1 + 5 x 71 + 1 = 357. Other
        // tests use this number to find where a match begins.
        ASSERT_EQ(lines.size(), 40U * 357U) << "1 + 5 x (deal, 4 bids, 13 x 5 trick lines, score) + 1 lines a match";
        const AuditReport report = audit(lines);
        EXPECT_EQ(report.matches, 40);
        // The message after << is built only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(report.violations.empty()) << "frame " << frame << ": " << report.violations.front();
    }
}

TEST(MatchLog, LinesHaveTheDocumentedShape)
{
    // The fixed places in a log are 0 for the match line, 1 for the first deal, 2 to 5 for its
    // bids and 6 for the first card played.
    const auto lines = playLoggedMatches(1, 3);
    auto first = nlohmann::ordered_json::parse(lines[0]);
    // ordered_json keeps the keys as written, so the comparison covers their order as well. Only
    // the human's entry is spelled out; the three others are copied from the line itself, which
    // leaves their names open.
    EXPECT_EQ(first.dump(), R"({"type":"match","players":[{"id":1,"name":"You","bot":false},)" + first["players"][1].dump() + "," +
                                first["players"][2].dump() + "," + first["players"][3].dump() + "]}");
    EXPECT_EQ(nlohmann::ordered_json::parse(lines[2]).begin().key(), "type");
    EXPECT_EQ(lines[2], R"({"type":"bid","round":1,"id":1,"bid":1})") << "nobody moved the slider";
    auto play = nlohmann::ordered_json::parse(lines[6]);
    std::vector<std::string> keys;
    for (auto it = play.begin(); it != play.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "round", "trick", "id", "card", "auto"}));
    EXPECT_EQ(nlohmann::json::parse(lines.back())["type"], "end");
}

TEST(MatchLog, ScoresReadBackAsTheSameThirtyTwoBitFloats)
{
    const auto lines = playLoggedMatches(3, 5);
    for (const std::string& line : lines) {
        auto entry = nlohmann::json::parse(line);
        if (entry["type"] != "score")
            continue;
        for (const auto& total : entry["totals"]) {
            // A float widened to double before printing would show its extra digits: 10.1f would
            // read 10.100000381469727, which is 18 characters and over the limit of 16, where the
            // short form is just 10.1.
            const float value = static_cast<float>(total.get<double>());
            // Written in the shortest form for a float: no digits beyond what a float holds.
            EXPECT_LE(total.dump().size(), 16U) << total.dump();
            EXPECT_EQ(nlohmann::json(value).get<double>(), static_cast<double>(value));
        }
    }
}

TEST(MatchLog, SameSeedSameLog)
{
    EXPECT_EQ(playLoggedMatches(2, 42), playLoggedMatches(2, 42));
    // Without this check, a log that ignored its seed would pass the one above.
    EXPECT_NE(playLoggedMatches(1, 42), playLoggedMatches(1, 43));
}

// Finds the first line of `type` and lets `change` alter it.
std::vector<std::string> tamper(std::vector<std::string> lines, const std::string& type, int skip,
                                const std::function<void(nlohmann::ordered_json&)>& change)
{
    for (std::string& line : lines) {
        auto entry = nlohmann::ordered_json::parse(line);
        // `skip` goes down only on lines of the wanted type, because the type test comes first.
        // With "bid" and 1, the first bid is passed over and the second altered. If no line fits,
        // the log comes back unchanged, and the test that expects a violation fails.
        if (entry["type"] != type || skip-- > 0)
            continue;
        change(entry);
        line = entry.dump();
        break;
    }
    return lines;
}

TEST(MatchAudit, CatchesEveryKindOfTampering)
{
    const auto lines = playLoggedMatches(1, 9);
    struct Case {
        const char* what;
        std::vector<std::string> log;
    };
    // Each log carries one change. The bid altered is the second, as the first is the human's,
    // which solo play does not hold to 2. The wrong winner is the next seat round the table, so 4
    // becomes 1. The match cut short loses its last trick, score and end lines, which only
    // finish() can notice.
    const Case cases[] = {
        {"a computer player bids 3", tamper(lines, "bid", 1, [](auto& e) { e["bid"] = 3; })},
        {"a trick given to the wrong player", tamper(lines, "trick", 0, [](auto& e) { e["winner"] = e["winner"].template get<int>() % 4 + 1; })},
        {"a wrong trick count", tamper(lines, "trick", 4, [](auto& e) { e["tricks"] = 9; })},
        {"a round score off by a tenth", tamper(lines, "score", 0, [](auto& e) { e["scores"][2] = e["scores"][2].template get<float>() + 0.1f; })},
        {"a total that does not add up", tamper(lines, "score", 2, [](auto& e) { e["totals"][0] = 99.5f; })},
        {"a human play marked as by hand with a card not held", tamper(lines, "play", 0, [](auto& e) {
             // Should the next card happen to be in the hand as well, the change still shows: it
             // leaves the hand here and is missing when its real play comes up.
             e["card"] = (e["card"].template get<int>() + 1) % 52;
             // With the mark cleared, the automatic choice is not checked, so the card is judged
             // only by the hand and the rules.
             e["auto"] = false;
         })},
        {"a bot that plays by hand", tamper(lines, "play", 1, [](auto& e) { e["auto"] = false; })},
        {"a deal with a card twice", tamper(lines, "deal", 0, [](auto& e) { e["hands"][0][0] = e["hands"][1][0]; })},
        {"a play out of turn", tamper(lines, "play", 2, [](auto& e) { e["id"] = 1; })},
        {"final totals changed", tamper(lines, "end", 0, [](auto& e) { e["totals"][1] = -50.0f; })},
        {"final totals cut short", tamper(lines, "end", 0, [](auto& e) { e["totals"].erase(3); })},
        {"a line that is not JSON", [&] { auto log = lines; log[10] = "{not json"; return log; }()},
        {"a match cut short", std::vector<std::string>(lines.begin(), lines.end() - 3)},
    };
    // The untouched log must pass first; otherwise a violation below could come from the log
    // itself and not from the change.
    EXPECT_TRUE(audit(lines).violations.empty());
    for (const Case& c : cases)
        EXPECT_FALSE(audit(c.log).violations.empty()) << c.what;
}

TEST(MatchAudit, CatchesALegalCardThatIsNotTheAutomaticChoice)
{
    // The first trick is led by the human's forced move: the last card dealt.
    // Leading the first card dealt instead is legal, but not automatic.
    auto lines = playLoggedMatches(1, 13);
    const int firstDealt = nlohmann::json::parse(lines[1])["hands"][0][0];
    auto log = tamper(lines, "play", 0, [&](auto& e) { e["card"] = firstDealt; });
    const AuditReport report = audit(log);
    ASSERT_FALSE(report.violations.empty());
    // Only the first violation is looked at, since the swapped card also leaves the auditor with a
    // different hand and may cause more further on.
    EXPECT_NE(report.violations.front().find("automatic card"), std::string::npos) << report.violations.front();
}

TEST(MatchAudit, TakesUpAgainAtTheNextMatchAfterABrokenOne)
{
    const auto lines = playLoggedMatches(3, 17);
    // Fifty lines are the match line, the deal, four bids and 44 trick lines, so the cut falls in
    // round 1 after the fourth card of the ninth trick. The second match begins at 357.
    std::vector<std::string> log(lines.begin(), lines.begin() + 50);
    log.insert(log.end(), lines.begin() + 357, lines.end());
    const AuditReport report = audit(log);
    // A match counts when its end line is read, so the cut one is left out, though its single deal
    // is still in the number of deals. The one violation is the match line that came too early.
    EXPECT_EQ(report.matches, 2);
    EXPECT_EQ(report.violations.size(), 1U);
    EXPECT_EQ(report.deals, 1 + 2 * 5);
}

TEST(MatchAudit, FlagsASkewedDeal)
{
    AuditReport report;
    report.deals = 10000;
    for (auto& seats : report.dealtTo)
        seats = {2500, 2500, 2500, 2500};
    EXPECT_TRUE(report.dealLooksFair());
    // The other 51 cards add nothing to the statistic; this one adds (3 x 500² + 1500²) / 2500 =
    // 1200, far over the limit of about 256.
    report.dealtTo[51] = {2000, 2000, 2000, 4000}; // the ace of spades to seat 4 in two deals of five
    EXPECT_FALSE(report.dealLooksFair());
}

// A seat that bids and plays at random among what the rules allow, as a
// person might.
class AnyLegalChoice final : public SeatStrategy {
public:
    explicit AnyLegalChoice(std::uint64_t seed) : random(seed) {}
    int chooseBid(const SeatView&) override { return random.Range(0, 9); }
    // The index is valid only if Range leaves out its upper end and `legal` is not empty. By the
    // same rule the bids above run from 0 to 8.
    int chooseCard(const SeatView& seen) override { return seen.legal[static_cast<std::size_t>(random.Range(0, static_cast<int>(seen.legal.size())))]; }

private:
    base::Random random;
};

// Matches played on the state machine with a person (random legal choices)
// at seat 1 and computer players at the others, logged as a mixed match.
std::vector<std::string> playMixedMatches(int matches, std::uint64_t seed)
{
    std::ostringstream out;
    MatchLog log(out);
    for (int m = 0; m < matches; ++m) {
        AnyLegalChoice person(seed + static_cast<std::uint64_t>(m));
        SoloBotStrategy bot;
        // Seats count from 0 and logged ids from 1, so the person at index 1 is player 2 in the
        // log.
        std::array<SeatStrategy*, 4> seats{&bot, &person, &bot, &bot};
        log.match({{1, "Bot", true, "bot"}, {2, "Ravi", false, "person"}, {3, "Bot", true, "bot"}, {4, "Bot", true, "bot"}}, LoggedMatch::Mixed);
        Match match;
        // A match uses five decks, one for each round, and its seeds start ten apart: seed 7 gives
        // 700 to 704, then 710 to 714.
        std::uint64_t deckSeed = seed * 100 + static_cast<std::uint64_t>(m) * 10;
        while (match.phase() != MatchPhase::MatchOver) {
            MatchStep step;
            // Only a card played by a seat other than the person's sets this; the auditor faults a
            // computer player's card without the mark.
            bool automatic = false;
            if (match.phase() == MatchPhase::Dealing) {
                Deck deck;
                deck.shuffle(deckSeed++);
                step = match.deal(deck);
            } else if (auto bidder = match.bidder()) {
                step = match.bid(*bidder, seats[static_cast<std::size_t>(*bidder)]->chooseBid(match.view(*bidder)));
            } else if (auto turn = match.turn()) {
                automatic = *turn != 1;
                step = match.play(*turn, seats[static_cast<std::size_t>(*turn)]->chooseCard(match.view(*turn)));
            } else {
                // With no bidder and no turn, a finished trick must be cleared before the next
                // one, and any other phase left here means the round is due for scoring.
                step = match.phase() == MatchPhase::TrickOver ? match.nextTrick() : match.scoreRound();
            }
            EXPECT_TRUE(step.accepted());
            for (const MatchEvent& event : step.events)
                log.record(event, automatic);
        }
    }
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(MatchAuditMixed, MatchesOnTheStateMachinePassWithFreeBidsAndChoices)
{
    const auto lines = playMixedMatches(30, 7);
    ASSERT_EQ(lines.size(), 30U * 357U);
    EXPECT_EQ(nlohmann::ordered_json::parse(lines[0]).dump(),
              R"({"type":"match","mode":"mixed","players":[{"id":1,"name":"Bot","bot":true,"kind":"bot"},{"id":2,"name":"Ravi","bot":false,"kind":"person"},)"
              R"({"id":3,"name":"Bot","bot":true,"kind":"bot"},{"id":4,"name":"Bot","bot":true,"kind":"bot"}]})");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["id"], 1) << "round 1 is bid first by player 1";
    const AuditReport report = audit(lines);
    EXPECT_EQ(report.matches, 30);
    EXPECT_TRUE(report.violations.empty()) << report.violations.front();
    // A match line without a mode is audited as solo, so this also shows that the free bids pass
    // because of the mode and not because bids go unchecked.
    EXPECT_FALSE(audit(tamper(lines, "match", 0, [](auto& e) { e.erase("mode"); })).violations.empty())
        << "the same log read as solo: bids of other than 2, seat 1 a computer player";
}

TEST(MatchAuditMixed, CatchesWhatBreaksTheRulesInAnyMode)
{
    const auto lines = playMixedMatches(1, 21);
    // Round 2's bidding starts at player 2.
    const auto roundTwoBid = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        auto entry = nlohmann::json::parse(line);
        return entry["type"] == "bid" && entry["round"] == 2;
    });
    // The iterator is dereferenced next, so the test has to stop here if no such bid was found.
    ASSERT_NE(roundTwoBid, lines.end());
    EXPECT_EQ(nlohmann::json::parse(*roundTwoBid)["id"], 2);
    struct Case {
        const char* what;
        std::vector<std::string> log;
    };
    // Skipping four bids reaches the first bid of round 2. The first card played belongs to player
    // 1, a computer player, so clearing its mark is a fault in mixed play too.
    const Case cases[] = {
        {"a seat of an unknown kind", tamper(lines, "match", 0, [](auto& e) { e["players"][1]["kind"] = "robot"; })},
        {"a person marked as a computer player", tamper(lines, "match", 0, [](auto& e) { e["players"][1]["bot"] = true; })},
        {"round 2 bid first by player 1", tamper(lines, "bid", 4, [](auto& e) { e["id"] = 1; })},
        {"a bid above 13", tamper(lines, "bid", 0, [](auto& e) { e["bid"] = 14; })},
        {"a trick given to the wrong player", tamper(lines, "trick", 3, [](auto& e) { e["winner"] = e["winner"].template get<int>() % 4 + 1; })},
        {"a computer player's card marked by hand", tamper(lines, "play", 0, [](auto& e) { e["auto"] = false; })},
        {"a score off by a tenth", tamper(lines, "score", 1, [](auto& e) { e["scores"][1] = e["scores"][1].template get<float>() + 0.1f; })},
        {"an unknown mode", tamper(lines, "match", 0, [](auto& e) { e["mode"] = "team"; })},
    };
    EXPECT_TRUE(audit(lines).violations.empty());
    for (const Case& c : cases)
        EXPECT_FALSE(audit(c.log).violations.empty()) << c.what;
}

} // namespace
} // namespace Callbreak
