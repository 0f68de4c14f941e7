/*
 * Turns the argument list into options, or into a message about the first mistake met. Arguments
 * are read from left to right, and a repeated option overwrites the earlier value. Asking for help
 * doesn't stop the reading, so a mistake after it is still reported as an error.
 */
#include "SimOptions.h"

#include <charconv>
#include <cmath>

namespace Callbreak {

// The defaults quoted here repeat those set in SimOptions, so change both together.
const char* const simUsage =
    "usage: callbreak-sim [options]\n"
    "Plays whole solo matches (you against three computer players) through the\n"
    "real rules and match host on a simulated clock, and prints the scores.\n"
    "\n"
    "  --matches N       matches to play (default 1)\n"
    "  --seed S          seed for a reproducible run: the same seed plays the same matches\n"
    "  --log FILE        write the match log, one JSON object per line\n"
    "  --frame SECONDS   simulated frame step, above 0 and under 1 (default 0.5)\n"
    "  --smart-seats N   instead: N smart computer players (0-4, seat 1 first) against\n"
    "                    solo computer players in the other seats, with no host or\n"
    "                    clock; prints each seat's share of wins and mean round score\n"
    "  --quiet           print only the closing summary line\n"
    "  --help            show this text\n";

namespace {

// Succeeds only if the number fills the whole text: "12x" stops at the x and is refused, as are
// empty text, a leading space or plus sign, and a value too large for the type.
template <class Number>
bool parseWhole(const std::string& text, Number& out)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// from_chars also reads "inf" and "nan", hence the finite check. A nan would otherwise pass the
// caller's range test, where both comparisons come out false.
bool parseSeconds(const std::string& text, float& out)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

} // namespace

std::variant<SimOptions, OptionsError> parseSimOptions(const std::vector<std::string>& arguments)
{
    SimOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (flag == "--help") {
            options.help = true;
            continue;
        }
        if (flag == "--quiet") {
            options.quiet = true;
            continue;
        }
        // Checked before looking for a value, so an unknown option at the end of the line is
        // reported as unknown and not as lacking one. It also leaves --frame as the one case for
        // the final else below.
        if (flag != "--matches" && flag != "--seed" && flag != "--log" && flag != "--frame" && flag != "--smart-seats")
            return OptionsError{"unknown option '" + flag + "' (see --help)"};
        if (i + 1 >= arguments.size())
            return OptionsError{flag + " needs a value (see --help)"};
        // Steps past the value as well, so that the loop doesn't read it as an option next.
        const std::string& value = arguments[++i];

        if (flag == "--matches") {
            if (!parseWhole(value, options.matches) || options.matches < 1)
                return OptionsError{"--matches must be a whole number of at least 1, not '" + value + "'"};
        } else if (flag == "--seed") {
            // Parsed into a local first because the option is optional: a seed of 0 is a real
            // seed, distinct from none given.
            std::uint64_t seed = 0;
            if (!parseWhole(value, seed))
                return OptionsError{"--seed must be a whole number from 0 to 18446744073709551615, not '" + value + "'"};
            options.seed = seed;
        } else if (flag == "--log") {
            // An empty path stands for no log, so accepting one here would silently drop the log
            // that was asked for.
            if (value.empty())
                return OptionsError{"--log needs a file name"};
            options.logPath = value;
        } else if (flag == "--smart-seats") {
            // 0 is valid and differs from leaving the option out: it still selects the seated
            // matches, with the solo computer player in every seat.
            int seats = 0;
            if (!parseWhole(value, seats) || seats < 0 || seats > 4)
                return OptionsError{"--smart-seats must be a whole number from 0 to 4, not '" + value + "'"};
            options.smartSeats = seats;
        } else {
            if (!parseSeconds(value, options.frameSeconds))
                return OptionsError{"--frame must be a number of seconds, not '" + value + "'"};
            // Both ends are excluded: 0.999 is accepted, while 0 and 1 are refused.
            if (options.frameSeconds <= 0.0f || options.frameSeconds >= 1.0f)
                return OptionsError{"--frame must be above 0 and under 1 second (the host acts in whole-second windows), not " + value};
        }
    }
    return options;
}

} // namespace Callbreak
