// Paths of the document database ("Users/<uid>"): parsing and the rule that
// each segment holds only letters, digits, '-' and '_'.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backendserver {

// The segments of `path` (no leading or trailing '/'); nullopt when a
// segment is empty or holds another character.
std::optional<std::vector<std::string>> parseDatabasePath(std::string_view path);

bool isPathSegment(std::string_view segment);

} // namespace backendserver
