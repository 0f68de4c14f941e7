/*
 * Raises this process's descriptor limit through getrlimit and setrlimit, after capping the
 * request at the kernel's own ceiling; 0 is answered when the current limit cannot be read.
 */
#include "net/OpenFileLimit.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>

namespace net {
namespace {

// The kernel's ceiling for any process's limit.
std::uint64_t kernelCeiling()
{
    std::uint64_t ceiling = 0;
    std::ifstream file("/proc/sys/fs/nr_open");
    if (file >> ceiling && ceiling > 0)
        return ceiling;
    return 1024 * 1024;
}

} // namespace

std::uint64_t raiseOpenFileLimit(std::uint64_t wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    // Asking for more than nr_open fails even for a privileged process, so the request is capped
    // first.
    wanted = std::min<std::uint64_t>(wanted, kernelCeiling());
    if (limit.rlim_cur >= wanted)
        return limit.rlim_cur;
    if (limit.rlim_max < wanted) {
        rlimit lifted{static_cast<rlim_t>(wanted), static_cast<rlim_t>(wanted)};
        if (setrlimit(RLIMIT_NOFILE, &lifted) == 0)
            return wanted;
    }
    // Unprivileged: as far as the hard limit lets.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(wanted));
    setrlimit(RLIMIT_NOFILE, &limit);
    // Read back, so that the answer is right even when the set was refused.
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

} // namespace net
