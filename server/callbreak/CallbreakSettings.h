// What a Callbreak room runs with: the waits and deadlines of a match, the
// computer players' names and avatars, and where finished matches are
// logged. callbreak-server sets them from its flags (CallbreakFlags.h).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace callbreakroom {

using std::chrono::milliseconds;

struct CallbreakSettings {
    // How long a quick match waits, after its first ready player, for the
    // room to fill before computer players take the empty seats.
    milliseconds fillWait{8000};
    // A person's bid is made for the seat this long after the deal: longer
    // than the table's own bid countdown, which sends one by itself.
    milliseconds bidDeadline{12000};
    // A person's card is played for the seat ("autoMove") this long after
    // its "setTurn": after the table's 6.5 s turn ring has run out.
    milliseconds turnDeadline{7500};
    // A computer player's bid or card comes this long after its turn opens.
    milliseconds computerThink{250};
    // The pause after a trick is taken, so that every table sweeps it.
    milliseconds trickPause{1000};
    // The pause after a round's "updateScore", while the tables show the
    // scorecard, before the next deal.
    milliseconds roundPause{5000};
    // After the fifth round the room closes once its players have left, or
    // after this long.
    milliseconds closeAfter{60000};
    // A private room whose owner started the match waits this long for the
    // players' tables to say "ready"; then the match starts without them.
    milliseconds tableWait{15000};
    // Names drawn for computer players (they may repeat), and how many
    // avatar pictures the game has (computer players get 0 to count - 1).
    std::vector<std::string> computerNames{"Aarav", "Bikash", "Chandra", "Deepa", "Gita", "Hari", "Kiran", "Laxmi",
                                           "Manish", "Nisha", "Prakash", "Rekha", "Sunil", "Tara"};
    int avatarCount = 8;
    // Folder for the match log of every finished match; none when empty.
    std::string matchLogDir;
};

} // namespace callbreakroom
