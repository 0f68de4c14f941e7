// Reachability from the interfaces' state.
#include "services/Reachability.h"

#include <chrono>
#include <mutex>
#include <optional>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace services {

namespace {

// Looks for one network interface that is up and running, is not loopback and has an IPv4 or IPv6
// address, and keeps the answer for a second. Callers go through deviceReachability(), which holds
// a mutex over both the check of the kept answer and the new reading, so threads share one result.
NetworkReachability readInterfaces()
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return NetworkReachability::NotReachable;
    bool linked = false;
    for (ifaddrs* entry = interfaces; entry != nullptr && !linked; entry = entry->ifa_next) {
        bool up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        bool loopback = entry->ifa_flags & IFF_LOOPBACK;
        // An entry may have no address, and an interface can have several entries, so one of
        // another family is passed over while a later one may still match.
        bool addressed = entry->ifa_addr != nullptr &&
                         (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        linked = up && !loopback && addressed;
    }
    freeifaddrs(interfaces);
    return linked ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

} // namespace

NetworkReachability deviceReachability()
{
    // Asked every frame; reading the interfaces is a round of system calls,
    // so the answer is kept for a second.
    using Clock = std::chrono::steady_clock;
    static std::mutex mutex;
    static std::optional<Clock::time_point> readAt;
    static NetworkReachability last = NetworkReachability::NotReachable;
    std::lock_guard lock(mutex);
    const Clock::time_point now = Clock::now();
    // The first call finds `readAt` empty and reads. After a reading at 10.0 s, a call at 10.9 s
    // gets the kept answer and one at 11.0 s reads again.
    if (!readAt || now - *readAt >= std::chrono::seconds(1)) {
        last = readInterfaces();
        readAt = now;
    }
    return last;
}

} // namespace services
