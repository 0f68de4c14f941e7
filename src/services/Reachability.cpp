// Reachability from the interfaces' state.
#include "services/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace services {

NetworkReachability deviceReachability()
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return NetworkReachability::NotReachable;
    bool linked = false;
    for (ifaddrs* entry = interfaces; entry != nullptr && !linked; entry = entry->ifa_next) {
        bool up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        bool loopback = entry->ifa_flags & IFF_LOOPBACK;
        bool addressed = entry->ifa_addr != nullptr &&
                         (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        linked = up && !loopback && addressed;
    }
    freeifaddrs(interfaces);
    return linked ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

} // namespace services
