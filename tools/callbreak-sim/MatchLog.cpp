/*
 * Turns each event of a match into one JSON object on a line of its own, with a "type" key first
 * to tell a reader which keys follow. The methods share a single output stream and pass their
 * objects through one writer. Nothing is held back or reordered, so the lines stand in the order
 * of the calls.
 */
#include "MatchLog.h"

#include <nlohmann/json.hpp>

namespace Callbreak {

namespace {

// Ordered keys, and floats held as 32-bit floats: each is written in the
// shortest form that reads back as the very same float.
using LogLine = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

void write(std::ostream& out, const LogLine& line)
{
    // dump() without an indent adds no line breaks and escapes those inside strings, so an object
    // can't spread over two lines. It throws if a string isn't valid UTF-8.
    out << line.dump() << '\n';
}

} // namespace

void MatchLog::match(const std::vector<LoggedSeat>& players)
{
    // Starts as an explicit array so that an empty player list is written as [] and not as null.
    LogLine seats = LogLine::array();
    for (const LoggedSeat& seat : players)
        seats.push_back({{"id", seat.id}, {"name", seat.name}, {"bot", seat.bot}});
    write(*out, {{"type", "match"}, {"players", seats}});
}

void MatchLog::deal(int round, const std::array<std::vector<int>, 4>& hands)
{
    write(*out, {{"type", "deal"}, {"round", round}, {"hands", hands}});
}

void MatchLog::bid(int round, int id, int bid)
{
    write(*out, {{"type", "bid"}, {"round", round}, {"id", id}, {"bid", bid}});
}

void MatchLog::play(int round, int trick, int id, int card, bool isAuto)
{
    write(*out, {{"type", "play"}, {"round", round}, {"trick", trick}, {"id", id}, {"card", card}, {"auto", isAuto}});
}

void MatchLog::trick(int round, int trick, int winner, int tricks)
{
    write(*out, {{"type", "trick"}, {"round", round}, {"trick", trick}, {"winner", winner}, {"tricks", tricks}});
}

void MatchLog::score(int round, const std::vector<float>& scores, const std::vector<float>& totals)
{
    write(*out, {{"type", "score"}, {"round", round}, {"scores", scores}, {"totals", totals}});
}

void MatchLog::end(const std::vector<float>& totals)
{
    write(*out, {{"type", "end"}, {"totals", totals}});
}

} // namespace Callbreak
