#pragma once
// A network inside one process for tests: endpoints (one per modem) that reach
// each other by name, with bytes delivered through a virtual scheduler after a
// set latency, in order. A name may be made unreachable (a dial to it is never
// answered), a name nobody has does not resolve, and a host that does not listen
// on the port refuses.
#include "modem_scheduler.h"
#include "network.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestro {

class MemoryNetwork {
public:
    explicit MemoryNetwork(ModemScheduler& scheduler, int64_t latencyMs = 1)
        : scheduler_(scheduler), latencyMs_(latencyMs)
    {
    }
    ~MemoryNetwork();

    // A new endpoint reached by any of `names` ("alice", "10.0.0.1", "::1").
    // The endpoint must not outlive the network.
    std::unique_ptr<Network> NewEndpoint(std::vector<std::string> names);
    // Dials to this name are never answered (the packets go nowhere).
    void AddUnreachable(const std::string& name) { unreachable_.insert(name); }

    // How many connections are open (both ends counted once each).
    std::size_t openEnds() const { return ends_.size(); }

private:
    class Endpoint;
    friend class Endpoint;

    struct End {
        Endpoint* owner = nullptr;
        uint64_t peer = 0;  // the other end's key
        ConnectionId id = 0;
    };

    Endpoint* Resolve(const std::string& name) const;
    // Runs `action` after the latency, in order with everything else.
    void Later(std::function<void()> action);
    uint64_t AddEnd(Endpoint* owner, ConnectionId id);
    void DropEnd(uint64_t key);

    ModemScheduler& scheduler_;
    int64_t latencyMs_;
    std::vector<Endpoint*> endpoints_;
    std::set<std::string> unreachable_;
    std::map<uint64_t, End> ends_;
    uint64_t nextKey_ = 1;
    // Cleared when the network goes, so that deliveries still pending do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace kestro
