#pragma once
// The built-in modem's network before the real one exists: it makes the real
// network the first time the modem dials or listens, then passes every call
// through and every event back. Until then nothing listens and nothing is
// connected. When no network can be made, listening fails and a dial gets no
// connection (the modem's dial time-out then ends the call), as on a machine
// without a network.
#include "modem/hayes/network.h"

#include <functional>
#include <memory>

namespace kestro {

class DeferredNetwork : public Network, private NetworkEvents {
public:
    // Makes the real network; may throw KestroError when there is none to be had.
    using Maker = std::function<std::unique_ptr<Network>()>;

    explicit DeferredNetwork(Maker make);
    ~DeferredNetwork() override;
    DeferredNetwork(const DeferredNetwork&) = delete;
    DeferredNetwork& operator=(const DeferredNetwork&) = delete;

    ConnectionId Dial(const std::string& host, uint16_t port) override;
    bool Listen(uint16_t port) override;
    void StopListening() override;
    bool listening() const override { return real_ && real_->listening(); }
    void Send(ConnectionId id, const std::string& bytes) override;
    std::size_t Unsent(ConnectionId id) const override { return real_ ? real_->Unsent(id) : 0; }
    void Close(ConnectionId id) override;
    void SetReading(ConnectionId id, bool reading) override
    {
        if (real_) real_->SetReading(id, reading);
    }

    // Whether the real network has been made.
    bool made() const { return real_ != nullptr; }

private:
    // The real network, made if need be; null when it cannot be.
    Network* Real();

    void OnConnected(ConnectionId id) override;
    void OnDialFailed(ConnectionId id, DialFailure why) override;
    void OnIncoming(ConnectionId id) override;
    void OnData(ConnectionId id, const std::string& bytes) override;
    void OnClosed(ConnectionId id) override;

    Maker make_;
    std::unique_ptr<Network> real_;
};

} // namespace kestro
