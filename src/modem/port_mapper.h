#pragma once
// The home router as the built-in modem asks it to forward the answer port:
// UPnP IGD and NAT-PMP in the program (their calls off the user interface
// thread), a scripted router in tests. Only TCP, only the one port.
#include "router_reply.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kestro {

struct MapRequest {
    uint16_t internalPort = 0;   // the answer port on this machine
    uint16_t externalPort = 0;   // the port asked for on the router
    uint32_t leaseSeconds = 0;   // 1 or more
    bool upnp = true;            // which protocols to ask
    bool natPmp = true;
    std::string ipv6Address;     // this machine's global IPv6 address: open a pinhole for it (may be empty)
};

class PortMapper {
public:
    // Each protocol asked answers once, later, from the event loop.
    using Replied = std::function<void(const RouterReply&)>;

    // Removes what it mapped, waiting a bounded time for the router.
    virtual ~PortMapper() = default;
    // Asks the router; asking again for the same port renews the mapping.
    virtual void Map(const MapRequest& request, Replied replied) = 0;
    // Removes every mapping and pinhole made so far; answers still due are dropped.
    virtual void Unmap() = 0;
};

} // namespace kestro
