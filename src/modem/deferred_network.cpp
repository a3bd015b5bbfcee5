/*
 * Forwards network calls to a real network made on demand, and its events back to the handler set
 * on this object. Dial and Listen create it through Real(); the other calls do nothing while it is
 * missing. Connection ids pass unchanged both ways.
 */
#include "deferred_network.h"

#include "game/errors.h"

namespace kestro {

DeferredNetwork::DeferredNetwork(Maker make) : make_(std::move(make)) {}

DeferredNetwork::~DeferredNetwork()
{
    // real_ is destroyed after this body, so an event raised then would otherwise reach a
    // half-destroyed object.
    if (real_) real_->SetEvents(nullptr);
}

Network* DeferredNetwork::Real()
{
    if (!real_) {
        try {
            // A throw leaves real_ null, so the next Dial or Listen tries again.
            real_ = make_();
        } catch (const KestroError&) {
            return nullptr;
        }
        real_->SetEvents(this);
    }
    return real_.get();
}

ConnectionId DeferredNetwork::Dial(const std::string& host, uint16_t port)
{
    Network* network = Real();
    // Id 0 tells the caller that no network could be made.
    return network ? network->Dial(host, port) : 0;
}

bool DeferredNetwork::Listen(uint16_t port)
{
    Network* network = Real();
    return network && network->Listen(port);
}

void DeferredNetwork::StopListening()
{
    if (real_) real_->StopListening();
}

void DeferredNetwork::Send(ConnectionId id, const std::string& bytes)
{
    if (real_) real_->Send(id, bytes);
}

void DeferredNetwork::Close(ConnectionId id)
{
    if (real_) real_->Close(id);
}

void DeferredNetwork::OnConnected(ConnectionId id)
{
    if (events()) events()->OnConnected(id);
}

void DeferredNetwork::OnDialFailed(ConnectionId id, DialFailure why)
{
    if (events()) events()->OnDialFailed(id, why);
}

void DeferredNetwork::OnIncoming(ConnectionId id)
{
    if (events()) events()->OnIncoming(id);
}

void DeferredNetwork::OnData(ConnectionId id, const std::string& bytes)
{
    if (events()) events()->OnData(id, bytes);
}

void DeferredNetwork::OnClosed(ConnectionId id)
{
    if (events()) events()->OnClosed(id);
}

} // namespace kestro
