/*
 * Turns command line arguments into a room's settings, and holds the help text for the same flags.
 * The parser walks the arguments once: a flag it knows takes the next argument as its value, and
 * everything else is passed on in order for another parser to read. Settings whose flag is absent
 * keep the values they started with. The first error ends the walk, so a caller must look at the
 * error before using the settings.
 */
#include "server/callbreak/CallbreakFlags.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace callbreakroom {

std::string callbreakUsage()
{
    // The defaults quoted here are plain text that nothing ties to CallbreakSettings, so a changed
    // default must be changed here too.
    return "Callbreak room flags (seconds may have a fraction; 0 acts at once):\n"
           "  --fill-wait S          a quick match fills with computer players this long after its first ready player (default 8)\n"
           "  --bid-deadline S       a person's bid is made for it this long after the deal (default 12)\n"
           "  --turn-deadline S      a person's card is played for it this long after its turn starts (default 7.5)\n"
           "  --computer-think S     a computer player's bid or card comes this long after its turn starts (default 0.25)\n"
           "  --trick-pause S        pause after each trick, so tables can sweep it (default 1)\n"
           "  --round-pause S        pause after a round's scores, before the next deal (default 5)\n"
           "  --close-after S        a finished match's room closes this long after the last round (default 60)\n"
           "  --table-wait S         a started private match waits this long for its players' tables (default 15)\n"
           "  --computer-names LIST  comma-separated names for computer players\n"
           "  --match-log-dir DIR    append each finished match's log to DIR/matches-YYYY-MM-DD.log (default: no log)\n";
}

ParsedCallbreakFlags parseCallbreakFlags(const std::vector<std::string_view>& arguments)
{
    ParsedCallbreakFlags parsed;
    CallbreakSettings& settings = parsed.settings;
    // Each entry points into parsed.settings, so storing through the table fills the result
    // directly.
    const std::vector<std::pair<std::string_view, milliseconds*>> durations{
        {"--fill-wait", &settings.fillWait},         {"--bid-deadline", &settings.bidDeadline},
        {"--turn-deadline", &settings.turnDeadline}, {"--computer-think", &settings.computerThink},
        {"--trick-pause", &settings.trickPause},     {"--round-pause", &settings.roundPause},
        {"--close-after", &settings.closeAfter},     {"--table-wait", &settings.tableWait},
    };
    for (std::size_t i = 0; i < arguments.size() && parsed.error.empty(); ++i) {
        const std::string_view flag = arguments[i];
        auto duration = std::find_if(durations.begin(), durations.end(), [&](const auto& entry) { return entry.first == flag; });
        const bool known = duration != durations.end() || flag == "--computer-names" || flag == "--match-log-dir";
        if (!known) {
            // Only the flag itself is passed on here; its value, if it has one, follows on the
            // next turn of the loop.
            parsed.rest.emplace_back(flag);
            continue;
        }
        if (i + 1 >= arguments.size()) {
            parsed.error = std::string(flag) + " needs a value";
            break;
        }
        const std::string_view value = arguments[++i];
        if (duration != durations.end()) {
            double seconds = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            // The whole text must be a number, so "5s" is refused. from_chars also reads "inf" and
            // "nan", and a NaN would slip past both range comparisons, hence the isfinite test. An
            // accepted 7.5 is stored as 7500 milliseconds.
            if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(seconds) || seconds < 0 || seconds > 86400)
                parsed.error = std::string(flag) + ": not a number of seconds from 0 to 86400: " + std::string(value);
            else
                *duration->second = milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000)));
        } else if (flag == "--computer-names") {
            settings.computerNames.clear();
            for (std::size_t start = 0; start <= value.size();) {
                // Without a further comma the name runs to the end of the value. Empty names are
                // skipped: "A,,B" gives A and B, and the last start, 5, is past the size of 4 and
                // ends the loop.
                const std::size_t comma = std::min(value.find(',', start), value.size());
                if (comma > start)
                    settings.computerNames.emplace_back(value.substr(start, comma - start));
                start = comma + 1;
            }
            if (settings.computerNames.empty())
                parsed.error = "--computer-names needs at least one name";
        } else {
            settings.matchLogDir = value;
        }
    }
    return parsed;
}

} // namespace callbreakroom
