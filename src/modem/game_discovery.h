#pragma once
// Service discovery on this network, as the line I/O offers it: a waiting copy
// announces its game while the announcement lives; a calling copy searches
// while the search lives, and hears each service seen and gone. Where the
// system has no discovery (no daemon), both are made all the same and stay
// silent; nothing waits on the network as they are made.
#include "network_games.h"

#include <cstdint>
#include <string>

namespace kestro {

class GameAnnouncement {
public:
    virtual ~GameAnnouncement() = default;
};

class NetworkGameListener {
public:
    virtual ~NetworkGameListener() = default;
    virtual void Seen(const NetworkGameSighting& sighting) = 0;
    virtual void Gone(const NetworkGameKey& key) = 0;
    // Everything seen so far is gone (the discovery daemon went away).
    virtual void AllGone() = 0;
};

class GameSearch {
public:
    virtual ~GameSearch() = default;
};

} // namespace kestro
