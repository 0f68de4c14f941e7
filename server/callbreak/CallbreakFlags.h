// callbreak-server's flags for its Callbreak rooms: the waits, deadlines and
// pauses of a match, the computer players' names, and the match log folder.
#pragma once

#include "server/callbreak/CallbreakSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace callbreakroom {

struct ParsedCallbreakFlags {
    CallbreakSettings settings;
    // The arguments that are not these flags, in order.
    std::vector<std::string> rest;
    std::string error;
};

ParsedCallbreakFlags parseCallbreakFlags(const std::vector<std::string_view>& arguments);
std::string callbreakUsage();

} // namespace callbreakroom
