// callbreak-audit: checks a match log against the rules of the game and
// judges whether its deals are fair.
#include "MatchAudit.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const std::string usage = "usage: callbreak-audit MATCH-LOG\n"
                              "Checks every line of a match log written by callbreak-sim or by the game\n"
                              "server (--match-log-dir) against the rules of the game, and whether the cards\n"
                              "were dealt fairly. Exits 0 when all is in order, 1 when something is not, 2 when\n"
                              "the log cannot be read.\n";
    // Exactly one argument is needed. A plain --help is an answer that was asked for, so it goes
    // to standard output with exit code 0; a wrong number of arguments goes to standard error with
    // 2.
    if (argc != 2 || std::string(argv[1]) == "--help") {
        (argc == 2 ? std::cout : std::cerr) << usage;
        return argc == 2 ? 0 : 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "callbreak-audit: cannot read '" << argv[1] << "'\n";
        return 2;
    }

    Callbreak::MatchAudit audit;
    // The log is read and checked one line at a time, so it is never held whole in memory.
    for (std::string text; std::getline(in, text);)
        audit.line(text);
    audit.finish();
    const Callbreak::AuditReport& report = audit.report();

    // Caps only what is printed; the summary and the exit code go by the full list.
    constexpr std::size_t shown = 20;
    for (std::size_t i = 0; i < report.violations.size() && i < shown; ++i)
        std::cout << report.violations[i] << "\n";
    if (report.violations.size() > shown)
        std::cout << "... and " << report.violations.size() - shown << " more\n";

    std::printf("%lld lines, %lld matches, %zu violations\n", report.lines, report.matches, report.violations.size());
    const auto& aceOfSpades = report.dealtTo[51];
    // A log without deals would divide by zero, so 1 stands in and the four shares print as 0.0%.
    // With 250 aces in 1000 deals a seat shows 25.0%, about what a fair deal gives each.
    const double deals = report.deals > 0 ? static_cast<double>(report.deals) : 1.0;
    std::printf("deal: %lld deals, chi-square %.1f over %d degrees of freedom (%s); ace of spades to seats 1-4: %.1f%% %.1f%% %.1f%% %.1f%%\n",
                report.deals, report.dealChiSquare(), Callbreak::AuditReport::dealDegreesOfFreedom,
                report.dealLooksFair() ? "fair" : "NOT FAIR", 100 * aceOfSpades[0] / deals, 100 * aceOfSpades[1] / deals,
                100 * aceOfSpades[2] / deals, 100 * aceOfSpades[3] / deals);
    // Both conditions must hold: a log without a single violation still exits 1 when its deal is
    // skewed.
    return report.violations.empty() && report.dealLooksFair() ? 0 : 1;
}
