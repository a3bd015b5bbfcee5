/*
 * Carries calls between endpoints by keeping one record for each end of a connection, which names
 * the key of the other end. Dial results, bytes and closes go through Later, so they take effect
 * one latency after the call that caused them. An endpoint knows a connection by its own id and
 * maps that id to the shared key. Delayed actions look the ends up by key again when they run, and
 * do nothing if the ends have gone meanwhile.
 */
#include "memory_network.h"

#include <algorithm>

namespace kestro {

class MemoryNetwork::Endpoint : public Network {
public:
    Endpoint(MemoryNetwork& net, std::vector<std::string> names) : net_(net), names_(std::move(names)) {}
    // Clearing the flag first turns off the delayed actions that would touch this endpoint. The
    // closes made here still run, because they hold only the network and a key, so the far ends
    // are told. Each Close takes its key out of the map, which ends the loop.
    ~Endpoint() override
    {
        *alive_ = false;
        while (!keys_.empty()) Close(keys_.begin()->first);
        // The ends stay in the network until their delayed closes run. Bytes arriving before then
        // find a null owner and are dropped.
        for (auto& [key, end] : net_.ends_)
            if (end.owner == this) end.owner = nullptr;
        auto& list = net_.endpoints_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    ConnectionId Dial(const std::string& host, uint16_t port) override
    {
        const ConnectionId id = nextId_++;
        pending_.insert(id);
        if (net_.unreachable_.count(host) != 0) return id;  // never answered
        // The name is looked up now, but whether the host listens is checked on arrival, so a host
        // that starts listening within the latency still takes the call.
        Endpoint* target = net_.Resolve(host);
        net_.Later([this, id, target, port, alive = alive_] {
            // Close takes the id out of pending_, so a dial given up before its answer ends here
            // with no event and no ends made.
            if (!*alive || pending_.erase(id) == 0) return;
            if (target == nullptr) {
                if (events()) events()->OnDialFailed(id, DialFailure::Unresolved);
                return;
            }
            // The target may have been destroyed during the latency, so IsAlive compares the
            // pointer with the list before anything reads through it.
            if (!IsAlive(target) || !target->listening_ || target->port_ != port) {
                if (events()) events()->OnDialFailed(id, DialFailure::Refused);
                return;
            }
            // Both ends and both key maps are complete before either event is raised, so a handler
            // can Send or Close at once. The first call gets keys 1 and 2, each naming the other
            // as its peer.
            const uint64_t mine = net_.AddEnd(this, id);
            const ConnectionId theirs = target->nextId_++;
            const uint64_t other = net_.AddEnd(target, theirs);
            net_.ends_[mine].peer = other;
            net_.ends_[other].peer = mine;
            keys_[id] = mine;
            target->keys_[theirs] = other;
            if (events()) events()->OnConnected(id);
            if (target->events()) target->events()->OnIncoming(theirs);
        });
        return id;
    }

    bool Listen(uint16_t port) override
    {
        // Only endpoints that share a name compete for a port; "alice" and "bob" can both listen
        // on the same one.
        for (Endpoint* other : net_.endpoints_)
            if (other != this && other->listening_ && other->port_ == port && other->SharesName(*this)) return false;
        listening_ = true;
        port_ = port;
        return true;
    }
    void StopListening() override { listening_ = false; }
    bool listening() const override { return listening_; }

    void Send(ConnectionId id, const std::string& bytes) override
    {
        const auto found = keys_.find(id);
        if (found == keys_.end() || bytes.empty()) return;
        const uint64_t key = found->second;
        unsent_[id] += bytes.size();
        MemoryNetwork* net = &net_;
        net_.Later([this, net, id, key, bytes, alive = alive_] {
            // Looking the id up first keeps a closed connection from getting a new count, and the
            // minimum keeps the unsigned count from wrapping below 0. The delivery below goes on
            // even if this endpoint has closed or gone.
            if (*alive && unsent_.count(id) != 0) unsent_[id] -= std::min(unsent_[id], bytes.size());
            const auto end = net->ends_.find(key);
            if (end == net->ends_.end()) return;
            const auto peer = net->ends_.find(end->second.peer);
            if (peer == net->ends_.end()) return;
            Endpoint* owner = peer->second.owner;
            if (owner != nullptr) owner->Deliver(peer->second.id, bytes);
        });
    }

    void SetReading(ConnectionId id, bool reading) override
    {
        if (!reading) {
            stopped_.insert(id);
            return;
        }
        if (stopped_.erase(id) == 0) return;
        net_.Later([this, id, alive = alive_] {
            // Reading may have been stopped again since the resume; the bytes then stay for the
            // next one.
            if (!*alive || stopped_.count(id) != 0) return;
            const auto waiting = waiting_.find(id);
            if (waiting != waiting_.end()) {
                // The text is taken out of the map before the event, since the handler may close
                // the connection and so erase the same entry.
                const std::string bytes = std::move(waiting->second);
                waiting_.erase(waiting);
                if (events()) events()->OnData(id, bytes);
            }
            // Checked again after OnData: a handler that stopped reading leaves the close noted
            // for later, and one that closed the connection has erased the note, so no OnClosed
            // follows.
            if (stopped_.count(id) == 0 && closedWhileStopped_.erase(id) != 0 && events()) events()->OnClosed(id);
        });
    }

    // Bytes that reached this end: to the modem, or kept while it does not read.
    void Deliver(ConnectionId id, const std::string& bytes)
    {
        if (stopped_.count(id) != 0)
            waiting_[id] += bytes;
        else if (events())
            events()->OnData(id, bytes);
    }

    std::size_t Unsent(ConnectionId id) const override
    {
        const auto found = unsent_.find(id);
        return found == unsent_.end() ? 0 : found->second;
    }

    void Close(ConnectionId id) override
    {
        pending_.erase(id);
        unsent_.erase(id);
        stopped_.erase(id);
        waiting_.erase(id);
        closedWhileStopped_.erase(id);
        const auto found = keys_.find(id);
        // A dial still pending has no key, so forgetting its id above is all it needs.
        if (found == keys_.end()) return;
        const uint64_t key = found->second;
        keys_.erase(found);
        // The close follows the bytes already on their way.
        MemoryNetwork* net = &net_;
        net_.Later([net, key] {
            const auto end = net->ends_.find(key);
            // When both sides close, the first action drops both ends, and the second finds
            // nothing and raises no event.
            if (end == net->ends_.end()) return;
            const uint64_t peerKey = end->second.peer;
            net->DropEnd(key);
            const auto peer = net->ends_.find(peerKey);
            if (peer == net->ends_.end()) return;
            Endpoint* owner = peer->second.owner;
            const ConnectionId theirs = peer->second.id;
            net->DropEnd(peerKey);
            if (owner == nullptr) return;
            owner->keys_.erase(theirs);
            owner->unsent_.erase(theirs);
            // What waits for the far end is left in its waiting_, so it can still read those bytes
            // on resuming before it hears of the close.
            if (owner->stopped_.count(theirs) != 0)
                owner->closedWhileStopped_.insert(theirs);
            else if (owner->events())
                owner->events()->OnClosed(theirs);
        });
    }

    bool Named(const std::string& name) const
    {
        return std::find(names_.begin(), names_.end(), name) != names_.end();
    }
    bool SharesName(const Endpoint& other) const
    {
        for (const std::string& name : names_)
            if (other.Named(name)) return true;
        return false;
    }
    bool IsAlive(const Endpoint* e) const
    {
        return std::find(net_.endpoints_.begin(), net_.endpoints_.end(), e) != net_.endpoints_.end();
    }

    // Delayed actions hold copies of this pointer, so the flag can still be read after the
    // endpoint is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

private:
    friend class MemoryNetwork;
    MemoryNetwork& net_;
    std::vector<std::string> names_;
    bool listening_ = false;
    uint16_t port_ = 0;
    // Starts at 1 because 0 means no connection; dialled and incoming calls draw from the same
    // count.
    ConnectionId nextId_ = 1;
    std::set<ConnectionId> pending_;
    std::map<ConnectionId, uint64_t> keys_;
    std::map<ConnectionId, std::size_t> unsent_;
    // Connections this end does not read now, what reached them meanwhile, and
    // those whose far end closed meanwhile.
    std::set<ConnectionId> stopped_;
    std::map<ConnectionId, std::string> waiting_;
    std::set<ConnectionId> closedWhileStopped_;
};

MemoryNetwork::~MemoryNetwork() { *alive_ = false; }

std::unique_ptr<Network> MemoryNetwork::NewEndpoint(std::vector<std::string> names)
{
    // The network keeps a plain pointer only; the caller owns the endpoint, whose destructor takes
    // it off the list.
    auto endpoint = std::make_unique<Endpoint>(*this, std::move(names));
    endpoints_.push_back(endpoint.get());
    return endpoint;
}

// When several endpoints have the name, the one made first is reached.
MemoryNetwork::Endpoint* MemoryNetwork::Resolve(const std::string& name) const
{
    for (Endpoint* endpoint : endpoints_)
        if (endpoint->Named(name)) return endpoint;
    return nullptr;
}

void MemoryNetwork::Later(std::function<void()> action)
{
    scheduler_.Start(latencyMs_, [alive = alive_, action = std::move(action)] {
        if (*alive) action();
    });
}

uint64_t MemoryNetwork::AddEnd(Endpoint* owner, ConnectionId id)
{
    const uint64_t key = nextKey_++;
    // The peer stays 0 until the dial links the two ends; keys start at 1, so 0 matches no end.
    ends_[key] = End{owner, 0, id};
    return key;
}

void MemoryNetwork::DropEnd(uint64_t key) { ends_.erase(key); }

} // namespace kestro
