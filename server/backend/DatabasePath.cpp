// Database path parsing.
#include "backend/DatabasePath.h"

#include <algorithm>

namespace backendserver {

// Splits a database path at its slashes, giving up with nullopt at the first piece that is not 1
// to 128 ASCII letters, digits, '-' or '_'.
bool isPathSegment(std::string_view segment)
{
    return !segment.empty() && segment.size() <= 128 && std::all_of(segment.begin(), segment.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::optional<std::vector<std::string>> parseDatabasePath(std::string_view path)
{
    std::vector<std::string> segments;
    while (true) {
        auto slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        if (!isPathSegment(segment))
            return std::nullopt;
        segments.emplace_back(segment);
        // Must come before the prefix is cut: npos + 1 wraps to 0, so the last segment would be
        // read again without end.
        if (slash == std::string_view::npos)
            return segments;
        path.remove_prefix(slash + 1);
    }
}

} // namespace backendserver
