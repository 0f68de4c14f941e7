// The match log: one JSON object per line, written as a match is played, so
// that the match can be audited later. The simulator and the game server
// write it; the format is in docs/match-log.md.
#pragma once

#include "rules/Match.h"

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace Callbreak {

struct LoggedSeat {
    int id;
    std::string name;
    bool bot;
    // In a mixed match, who decides for the seat: "person", "bot" (the solo
    // computer player) or "smart" (the strong computer player).
    std::string kind = {};
};

// A solo match: id 1 is the human, 2-4 are solo computer players. A mixed
// match (online): any seat may be a person or a computer player of either
// kind; the "match" line says which.
enum class LoggedMatch { Solo, Mixed };

class MatchLog {
public:
    // Lines go to `out`, which must outlive the log.
    explicit MatchLog(std::ostream& stream) : out(&stream) {}

    void match(const std::vector<LoggedSeat>& players, LoggedMatch kind = LoggedMatch::Solo);
    void deal(int round, const std::array<std::vector<int>, 4>& hands);
    void bid(int round, int id, int bid);
    void play(int round, int trick, int id, int card, bool isAuto);
    void trick(int round, int trick, int winner, int tricks);
    void score(int round, const std::vector<float>& scores, const std::vector<float>& totals);
    void end(const std::vector<float>& totals);

    // The line of one event of a match played on the state machine (player
    // id = seat + 1), after its "match" line. Call it for every event of
    // every accepted step, in order; `automatic` marks a played card as
    // chosen by a computer player or at the turn's deadline.
    void record(const MatchEvent& event, bool automatic = false);

private:
    std::ostream* out;
    int recordedRound = 0;
    int recordedTricks = 0;
};

} // namespace Callbreak
