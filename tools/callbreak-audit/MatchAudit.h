// Checks a match log line by line against the rules of the game, computed
// here afresh and apart from the rule engine that played the matches: turn
// order, legal cards, the computer players' bids and automatic choices,
// trick winners, scores and totals; and gathers which seat each card was
// dealt to, to judge whether the deal is fair.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Callbreak {

struct AuditReport {
    long long lines = 0;
    long long matches = 0; // complete matches, each ending in its "end" line
    long long deals = 0;
    std::vector<std::string> violations; // "line N: what is wrong"
    std::array<std::array<long long, 4>, 52> dealtTo{}; // [card index][seat]: how often

    // Pearson's chi-square of `dealtTo` against every seat being equally
    // likely for every card.
    double dealChiSquare() const;
    // False when the deal is skewed beyond chance: a fair deal fails this
    // about once in a million logs.
    bool dealLooksFair() const;
    // 52 cards x 4 seats, less the fixed totals of cards and of seats.
    static constexpr int dealDegreesOfFreedom = 51 * 3;
};

class MatchAudit {
public:
    MatchAudit();
    ~MatchAudit();
    MatchAudit(const MatchAudit&) = delete;
    MatchAudit& operator=(const MatchAudit&) = delete;

    void line(std::string_view text);
    // Call after the last line: a match cut short is a violation.
    void finish();
    const AuditReport& report() const { return result; }

private:
    struct State;
    AuditReport result;
    std::unique_ptr<State> state;
};

} // namespace Callbreak
