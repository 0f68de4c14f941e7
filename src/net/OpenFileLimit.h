// Every connection is a descriptor, and the usual soft limit (1,024 or a
// few thousand) would cap a server or a load run far below what the machine
// holds.
#pragma once

#include <cstdint>

namespace net {

// Raises the soft limit on open descriptors to `wanted` (at most what the
// kernel allows a process), lifting the hard limit too when the process is
// privileged, else as far as the hard limit goes. Never lowers it. Answers
// the soft limit in force afterwards.
std::uint64_t raiseOpenFileLimit(std::uint64_t wanted);

} // namespace net
