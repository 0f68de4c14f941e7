// The match log: one JSON object per line, written as a match is played, so
// that the match can be audited later. The format is in docs/match-log.md.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace Callbreak {

struct LoggedSeat {
    int id;
    std::string name;
    bool bot;
};

class MatchLog {
public:
    // Lines go to `out`, which must outlive the log.
    explicit MatchLog(std::ostream& stream) : out(&stream) {}

    void match(const std::vector<LoggedSeat>& players);
    void deal(int round, const std::array<std::vector<int>, 4>& hands);
    void bid(int round, int id, int bid);
    void play(int round, int trick, int id, int card, bool isAuto);
    void trick(int round, int trick, int winner, int tricks);
    void score(int round, const std::vector<float>& scores, const std::vector<float>& totals);
    void end(const std::vector<float>& totals);

private:
    std::ostream* out;
};

} // namespace Callbreak
