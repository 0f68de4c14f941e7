/*
 * Turns the course of a match into lines of JSON. A caller can use the single-line methods
 * directly, or hand state machine events to record, which picks the method that fits. The players'
 * line has no event behind it, so match is called separately, before the rest. Bid and card events
 * carry no round or trick number; record remembers both from earlier events, so it needs the
 * events complete and in order.
 */
#include "rules/MatchLog.h"

#include <nlohmann/json.hpp>

namespace Callbreak {

namespace {

// Ordered keys, and floats held as 32-bit floats: each is written in the
// shortest form that reads back as the very same float.
using LogLine = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// An indent of -1 keeps the object on one line, and a line break inside a name is escaped, so the
// newline added here is the only one.
void write(std::ostream& out, const LogLine& line)
{
    // Names come from players: text that is not UTF-8 is written with
    // replacement characters rather than failing.
    out << line.dump(-1, ' ', false, LogLine::error_handler_t::replace) << '\n';
}

template <std::size_t N>
std::vector<float> asList(const std::array<float, N>& values)
{
    return std::vector<float>(values.begin(), values.end());
}

} // namespace

void MatchLog::match(const std::vector<LoggedSeat>& players, LoggedMatch kind)
{
    // Starting as an array makes an empty player list come out as an empty array and not as null.
    LogLine seats = LogLine::array();
    for (const LoggedSeat& seat : players) {
        LogLine entry{{"id", seat.id}, {"name", seat.name}, {"bot", seat.bot}};
        if (kind == LoggedMatch::Mixed)
            entry["kind"] = seat.kind;
        seats.push_back(std::move(entry));
    }
    // A solo line has neither mode nor kind, so the missing mode is what tells a reader the two
    // forms apart.
    if (kind == LoggedMatch::Mixed)
        write(*out, {{"type", "match"}, {"mode", "mixed"}, {"players", seats}});
    else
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

// BidDue and PlayDue match no branch and leave no line.
void MatchLog::record(const MatchEvent& event, bool automatic)
{
    if (const auto* dealt = std::get_if<RoundDealt>(&event)) {
        recordedRound = dealt->round;
        recordedTricks = 0;
        deal(recordedRound, dealt->hands);
    } else if (const auto* placed = std::get_if<BidPlaced>(&event)) {
        bid(recordedRound, placed->seat + 1, placed->bid);
    } else if (const auto* played = std::get_if<CardPlayed>(&event)) {
        // A trick's cards come before its TrickTaken, so they belong to the trick after the last
        // one taken: 0 + 1 = 1 after a deal, 5 + 1 = 6 once trick 5 is recorded.
        play(recordedRound, recordedTricks + 1, played->seat + 1, played->card, automatic);
    } else if (const auto* taken = std::get_if<TrickTaken>(&event)) {
        recordedTricks = taken->trick;
        trick(recordedRound, taken->trick, taken->winner + 1, taken->tricks);
    } else if (const auto* scored = std::get_if<RoundScored>(&event)) {
        score(scored->round, asList(scored->scores), asList(scored->totals));
    } else if (const auto* ended = std::get_if<MatchEnded>(&event)) {
        end(asList(ended->totals));
    }
}

} // namespace Callbreak
