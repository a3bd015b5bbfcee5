#pragma once
// The home router on the network: UPnP IGD through miniupnpc and NAT-PMP through
// libnatpmp, both asked at once on threads of their own, never on the user
// interface thread. Every answer is handed, as heard, to the event loop of the
// thread that made the mapper, where it is judged (router_reply.h). Unmap and the
// destructor remove what was mapped; the destructor waits for that (the
// libraries' own time-outs bound it) but cuts short a NAT-PMP ask in flight.
#include "modem/port_mapper.h"

#include <memory>

namespace kestro {

class RouterPortMapper : public PortMapper {
public:
    RouterPortMapper();
    ~RouterPortMapper() override;
    RouterPortMapper(const RouterPortMapper&) = delete;
    RouterPortMapper& operator=(const RouterPortMapper&) = delete;

    void Map(const MapRequest& request, Replied replied) override;
    void Unmap() override;

    struct Worker;

private:
    std::unique_ptr<Worker> worker_;
};

} // namespace kestro
