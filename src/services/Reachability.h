// How the device reaches the internet, as the operating system reports it:
// not at all, through the carrier's data network, or through a local-area
// network. A question about the device's links, not about any server.
#pragma once

namespace services {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// The desktop has no carrier: any network interface that is up, other than
// loopback, with an address counts as a local-area network. The answer is
// at most a second old.
NetworkReachability deviceReachability();

} // namespace services
