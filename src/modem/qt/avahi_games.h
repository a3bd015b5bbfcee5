#pragma once
// The games on this network through the desktop's mDNS responder (Avahi's
// daemon, over the system bus), its client library run on the event loop
// (avahi_poll.h). Without a system bus or a daemon both stay silent; a daemon
// that goes away is waited for, and what it had published or found is
// published again or forgotten.
#include "modem/game_discovery.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestro {

// A client of the daemon, made again when the daemon goes and waiting for it
// to come back. `changed` hears each state with the client (null once it failed:
// the groups, browsers and resolvers made on it are gone with it).
class AvahiClientKeeper {
public:
    using StateChange = std::function<void(AvahiClient*, AvahiClientState)>;
    explicit AvahiClientKeeper(StateChange changed);
    ~AvahiClientKeeper();
    AvahiClientKeeper(const AvahiClientKeeper&) = delete;
    AvahiClientKeeper& operator=(const AvahiClientKeeper&) = delete;

private:
    static void Callback(AvahiClient* client, AvahiClientState state, void* self);
    void Make();

    StateChange changed_;
    AvahiClient* client_ = nullptr;
    QObject context_;  // for the new client made after the call that told of the old one's end
};

class AvahiGameAnnouncement : public GameAnnouncement {
public:
    AvahiGameAnnouncement(const std::string& name, uint16_t port);
    ~AvahiGameAnnouncement() override;

private:
    void ClientChanged(AvahiClient* client, AvahiClientState state);
    static void GroupCallback(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self);
    void AddService(AvahiEntryGroup* group);
    void Rename(AvahiEntryGroup* group);

    std::string name_;
    uint16_t port_;
    int renames_ = 0;
    AvahiEntryGroup* group_ = nullptr;
    std::unique_ptr<AvahiClientKeeper> client_;  // last: made once the rest is ready, freed first
};

class AvahiGameSearch : public GameSearch {
public:
    explicit AvahiGameSearch(NetworkGameListener& listener);
    ~AvahiGameSearch() override;

private:
    void ClientChanged(AvahiClient* client, AvahiClientState state);
    static void BrowseCallback(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                               AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                               AvahiLookupResultFlags flags, void* self);
    static void ResolveCallback(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol protocol,
                                AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                                const char* host, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                                AvahiLookupResultFlags flags, void* self);
    void Forget(AvahiServiceResolver* resolver);

    NetworkGameListener& listener_;
    AvahiServiceBrowser* browser_ = nullptr;
    std::vector<AvahiServiceResolver*> resolving_;
    std::unique_ptr<AvahiClientKeeper> client_;
};

} // namespace kestro
