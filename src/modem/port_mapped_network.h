#pragma once
// The built-in modem's network with the answer port opened on the home router
// while it is in use: from a Listen until nobody listens and no call that came
// in is still up. Everything else passes through unchanged.
#include "router_port_mapping.h"
#include "modem/hayes/network.h"
#include "settings/settings_store.h"

#include <set>

namespace kestro {

class PortMappedNetwork : public Network, private NetworkEvents {
public:
    // `inner`, `settings` and `mapping` must outlive this network.
    PortMappedNetwork(Network& inner, SettingsStore& settings, RouterPortMapping& mapping);
    ~PortMappedNetwork() override;
    PortMappedNetwork(const PortMappedNetwork&) = delete;
    PortMappedNetwork& operator=(const PortMappedNetwork&) = delete;

    ConnectionId Dial(const std::string& host, uint16_t port) override { return inner_.Dial(host, port); }
    bool Listen(uint16_t port) override;
    void StopListening() override;
    bool listening() const override { return inner_.listening(); }
    void Send(ConnectionId id, const std::string& bytes) override { inner_.Send(id, bytes); }
    std::size_t Unsent(ConnectionId id) const override { return inner_.Unsent(id); }
    void Close(ConnectionId id) override;
    void SetReading(ConnectionId id, bool reading) override { inner_.SetReading(id, reading); }

private:
    void ReleaseWhenUnused();

    void OnConnected(ConnectionId id) override;
    void OnDialFailed(ConnectionId id, DialFailure why) override;
    void OnIncoming(ConnectionId id) override;
    void OnData(ConnectionId id, const std::string& bytes) override;
    void OnClosed(ConnectionId id) override;

    Network& inner_;
    SettingsStore& settings_;
    RouterPortMapping& mapping_;
    std::set<ConnectionId> answered_;  // calls that came in and are still up
};

} // namespace kestro
