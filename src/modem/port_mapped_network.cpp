/*
 * Stands between inner_ and whoever listens to this network: commands go down, events come back up
 * through the On... methods, and each path that can end the port's use finishes with
 * ReleaseWhenUnused.
 */
#include "port_mapped_network.h"

namespace kestro {

PortMappedNetwork::PortMappedNetwork(Network& inner, SettingsStore& settings, RouterPortMapping& mapping)
    : inner_(inner), settings_(settings), mapping_(mapping)
{
    inner_.SetEvents(this);
}

PortMappedNetwork::~PortMappedNetwork()
{
    inner_.SetEvents(nullptr);
    mapping_.Release();
}

bool PortMappedNetwork::Listen(uint16_t port)
{
    if (!inner_.Listen(port)) {
        ReleaseWhenUnused();
        return false;
    }
    // The settings are read at this moment, so a change to them counts from the next Listen.
    if (ReadPortMappingOn(settings_)) mapping_.Want(port, ReadPortMappingLease(settings_));
    return true;
}

void PortMappedNetwork::StopListening()
{
    inner_.StopListening();
    ReleaseWhenUnused();
}

void PortMappedNetwork::Close(ConnectionId id)
{
    answered_.erase(id);
    inner_.Close(id);
    ReleaseWhenUnused();
}

void PortMappedNetwork::ReleaseWhenUnused()
{
    // With listening stopped but one answered call left, the mapping stays until that call's Close
    // or OnClosed.
    if (!inner_.listening() && answered_.empty()) mapping_.Release();
}

void PortMappedNetwork::OnConnected(ConnectionId id)
{
    if (events()) events()->OnConnected(id);
}

void PortMappedNetwork::OnDialFailed(ConnectionId id, DialFailure why)
{
    if (events()) events()->OnDialFailed(id, why);
}

void PortMappedNetwork::OnIncoming(ConnectionId id)
{
    answered_.insert(id);
    if (events()) events()->OnIncoming(id);
}

void PortMappedNetwork::OnData(ConnectionId id, const std::string& bytes)
{
    if (events()) events()->OnData(id, bytes);
}

void PortMappedNetwork::OnClosed(ConnectionId id)
{
    answered_.erase(id);
    if (events()) events()->OnClosed(id);
    // Checked last: a listener that starts listening again inside OnClosed keeps the mapping.
    ReleaseWhenUnused();
}

} // namespace kestro
