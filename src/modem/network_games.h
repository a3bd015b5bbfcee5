#pragma once
// The games waiting on this network, as the calling side's connection dialog
// offers them: what the network's service discovery resolved, each field
// checked as outside input, and the list of entries made from it. Every name,
// host and address here was sent by some machine on the network: names are
// cleaned like a received player's name, hosts and addresses are taken only
// when they read as one, and the list is bounded.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestro {

// The service type a waiting copy publishes.
inline constexpr const char* kGameServiceType = "_kestro._tcp";
// At most this many services are kept (both address families of one game count twice).
inline constexpr std::size_t kMaxNetworkGames = 32;
// The longest instance name taken (a DNS label's 63 bytes), and the longest host name.
inline constexpr std::size_t kMaxServiceNameBytes = 63;
inline constexpr std::size_t kMaxServiceHostBytes = 253;

// Which service a sighting is: its interface, address family and instance name
// as the network gave it.
struct NetworkGameKey {
    int interfaceIndex = 0;
    bool ipv6 = false;
    std::string service;
    bool operator==(const NetworkGameKey&) const = default;
};

// One resolved service, as raw as it came.
struct NetworkGameSighting {
    NetworkGameKey key;
    std::string host;     // the target host name ("ann-laptop.local")
    std::string address;  // an IPv4 or IPv6 address in text
    int port = 0;
};

// One entry of the offer.
struct NetworkGame {
    std::string name;  // the player's name, cleaned
    std::string host;  // the host's name without ".local", cleaned
    std::string dial;  // what the phone number box is filled with: "host:port"
    std::string Label() const;  // "Ann on ann-desk", in the player's language
    bool operator==(const NetworkGame&) const = default;
};

// The instance name published for a player: the name, or "Kestro" when empty.
std::string PublishedGameName(const std::string& playerName);
// A received instance name as a player's name: printable, cut to a player name's length.
std::string NetworkGameName(const std::string& service);
// A received host name to show: its first label when it is a host name
// (letters, digits, "-", "_"); empty otherwise.
std::string NetworkHostName(const std::string& host);
// What the phone number box gets for a resolved address: "a.b.c.d:port",
// "[v6]:port" or, for a link-local IPv6 address, "[v6%interface]:port"; the
// host's name ("name.local:port") when the address does not fit the box.
// Nothing when neither reads or fits, or the port is out of range.
std::optional<std::string> NetworkGameDial(const NetworkGameSighting& sighting, std::size_t maxChars);

class NetworkGames {
public:
    explicit NetworkGames(std::size_t maxDialChars) : maxDialChars_(maxDialChars) {}
    // Takes or updates a sighting; false when it was dropped (a bad field, the list full).
    bool Add(const NetworkGameSighting& sighting);
    // Forgets a service; false when it was not kept.
    bool Remove(const NetworkGameKey& key);
    void Clear() { kept_.clear(); }
    std::size_t size() const { return kept_.size(); }
    // One entry per player name and host, an IPv4 address before an IPv6 one,
    // in the order of the names.
    std::vector<NetworkGame> Entries() const;

private:
    struct Kept {
        NetworkGameKey key;
        NetworkGame game;
    };
    std::size_t maxDialChars_;
    std::vector<Kept> kept_;
};

} // namespace kestro
