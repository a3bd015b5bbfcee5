#include "avahi_games.h"

#include "avahi_poll.h"

#include <avahi-common/address.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

#include <QTimer>

#include <algorithm>
#include <cstring>

namespace kestro {

namespace {

// Names that are looked up at once, at most: a flood of services resolves no more.
constexpr std::size_t kMaxResolving = 2 * kMaxNetworkGames;
// Name collisions answered with another name, at most, before the game goes unpublished.
constexpr int kMaxRenames = 20;

// A text from the library, bounded.
std::string Bounded(const char* text, std::size_t limit)
{
    return text ? std::string(text, strnlen(text, limit)) : std::string();
}

} // namespace

AvahiClientKeeper::AvahiClientKeeper(StateChange changed) : changed_(std::move(changed)) { Make(); }

AvahiClientKeeper::~AvahiClientKeeper()
{
    if (client_) avahi_client_free(client_);
}

void AvahiClientKeeper::Make()
{
    int error = 0;
    // The callback may come before avahi_client_new returns: it is given the client.
    client_ = avahi_client_new(QtAvahiPoll(), AVAHI_CLIENT_NO_FAIL, &AvahiClientKeeper::Callback, this, &error);
    // Null: no system bus to reach; there is nothing to wait for.
}

void AvahiClientKeeper::Callback(AvahiClient* client, AvahiClientState state, void* self)
{
    auto* keeper = static_cast<AvahiClientKeeper*>(self);
    if (state != AVAHI_CLIENT_FAILURE) {
        keeper->changed_(client, state);
        return;
    }
    keeper->changed_(nullptr, state);
    if (avahi_client_errno(client) != AVAHI_ERR_DISCONNECTED) return;
    // The daemon went away: a new client waits for it to come back.
    QTimer::singleShot(0, &keeper->context_, [keeper, client] {
        if (keeper->client_ != client) return;
        avahi_client_free(client);
        keeper->client_ = nullptr;
        keeper->Make();
    });
}

// --- Publishing ---

AvahiGameAnnouncement::AvahiGameAnnouncement(const std::string& name, uint16_t port)
    : name_(name), port_(port)
{
    client_ = std::make_unique<AvahiClientKeeper>(
        [this](AvahiClient* client, AvahiClientState state) { ClientChanged(client, state); });
}

AvahiGameAnnouncement::~AvahiGameAnnouncement()
{
    // Withdrawn at once (the daemon says goodbye on the network); the client goes next.
    if (group_) avahi_entry_group_free(group_);
    group_ = nullptr;
}

void AvahiGameAnnouncement::ClientChanged(AvahiClient* client, AvahiClientState state)
{
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        if (!group_) group_ = avahi_entry_group_new(client, &AvahiGameAnnouncement::GroupCallback, this);
        if (group_ && avahi_entry_group_is_empty(group_)) AddService(group_);
        break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The host's own name is being settled: published again once it is.
        if (group_) avahi_entry_group_reset(group_);
        break;
    case AVAHI_CLIENT_FAILURE:
        group_ = nullptr;  // freed with its client
        break;
    case AVAHI_CLIENT_CONNECTING:
        break;
    }
}

void AvahiGameAnnouncement::GroupCallback(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self)
{
    auto* announcement = static_cast<AvahiGameAnnouncement*>(self);
    if (state == AVAHI_ENTRY_GROUP_COLLISION) announcement->Rename(group);
}

void AvahiGameAnnouncement::AddService(AvahiEntryGroup* group)
{
    const int added = avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                    name_.c_str(), kGameServiceType, nullptr, nullptr, port_,
                                                    nullptr);
    if (added == AVAHI_ERR_COLLISION) {
        Rename(group);
        return;
    }
    if (added == AVAHI_OK) avahi_entry_group_commit(group);
}

void AvahiGameAnnouncement::Rename(AvahiEntryGroup* group)
{
    // Another service on the network has this name: "Ann #2", then "Ann #3", ...
    if (++renames_ > kMaxRenames) return;
    char* other = avahi_alternative_service_name(name_.c_str());
    if (!other) return;
    name_ = other;
    avahi_free(other);
    avahi_entry_group_reset(group);
    AddService(group);
}

// --- Browsing ---

AvahiGameSearch::AvahiGameSearch(NetworkGameListener& listener) : listener_(listener)
{
    client_ = std::make_unique<AvahiClientKeeper>(
        [this](AvahiClient* client, AvahiClientState state) { ClientChanged(client, state); });
}

AvahiGameSearch::~AvahiGameSearch()
{
    // The client frees its browser and resolvers, and calls none of them back.
    client_.reset();
}

void AvahiGameSearch::ClientChanged(AvahiClient* client, AvahiClientState state)
{
    if (state == AVAHI_CLIENT_S_RUNNING && !browser_) {
        browser_ = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, kGameServiceType, nullptr,
                                             AvahiLookupFlags(0), &AvahiGameSearch::BrowseCallback, this);
    } else if (state == AVAHI_CLIENT_FAILURE) {
        browser_ = nullptr;  // freed with the client, and its resolvers too
        resolving_.clear();
        listener_.AllGone();
    }
}

void AvahiGameSearch::BrowseCallback(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                                     AvahiBrowserEvent event, const char* name, const char* type,
                                     const char* domain, AvahiLookupResultFlags, void* self)
{
    auto* search = static_cast<AvahiGameSearch*>(self);
    const NetworkGameKey key{int(interface), protocol == AVAHI_PROTO_INET6, Bounded(name, kMaxServiceNameBytes + 1)};
    switch (event) {
    case AVAHI_BROWSER_NEW:
        if (search->resolving_.size() >= kMaxResolving || key.service.size() > kMaxServiceNameBytes) return;
        if (AvahiServiceResolver* resolver = avahi_service_resolver_new(
                avahi_service_browser_get_client(browser), interface, protocol, name, type, domain, protocol,
                AvahiLookupFlags(0), &AvahiGameSearch::ResolveCallback, self))
            search->resolving_.push_back(resolver);
        break;
    case AVAHI_BROWSER_REMOVE:
        search->listener_.Gone(key);
        break;
    case AVAHI_BROWSER_FAILURE:
        search->listener_.AllGone();
        break;
    case AVAHI_BROWSER_CACHE_EXHAUSTED:
    case AVAHI_BROWSER_ALL_FOR_NOW:
        break;
    }
}

void AvahiGameSearch::ResolveCallback(AvahiServiceResolver* resolver, AvahiIfIndex interface,
                                      AvahiProtocol protocol, AvahiResolverEvent event, const char* name,
                                      const char*, const char*, const char* host, const AvahiAddress* address,
                                      uint16_t port, AvahiStringList*, AvahiLookupResultFlags, void* self)
{
    auto* search = static_cast<AvahiGameSearch*>(self);
    search->Forget(resolver);
    if (event != AVAHI_RESOLVER_FOUND || !address) return;
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    if (!avahi_address_snprint(text, sizeof text, address)) return;
    NetworkGameSighting sighting;
    sighting.key = {int(interface), protocol == AVAHI_PROTO_INET6, Bounded(name, kMaxServiceNameBytes + 1)};
    sighting.host = Bounded(host, kMaxServiceHostBytes + 1);
    sighting.address = Bounded(text, sizeof text);
    sighting.port = port;
    search->listener_.Seen(sighting);
}

void AvahiGameSearch::Forget(AvahiServiceResolver* resolver)
{
    resolving_.erase(std::remove(resolving_.begin(), resolving_.end(), resolver), resolving_.end());
    avahi_service_resolver_free(resolver);
}

} // namespace kestro
