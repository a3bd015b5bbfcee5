#pragma once
// What a home router answered when asked to forward the answer port, and what
// that answer means. The router is outside input: its answer comes here as the
// adapter heard it (text and numbers as sent) and is checked field by field
// before anything of it is shown or used.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestro {

enum class RouterProtocol { Upnp, NatPmp };
inline constexpr int kRouterProtocolCount = 2;

// One protocol's answer, unchecked.
struct RouterReply {
    RouterProtocol protocol = RouterProtocol::Upnp;
    bool answered = false;         // a router answered at all
    int error = 0;                 // 0: mapped; else the router's error code or the library's (negative)
    std::string externalAddress;   // the router's address on the internet, as it sent it (may be empty)
    long long externalPort = 0;    // the port it forwards
    long long leaseSeconds = 0;    // the lease it granted (0: until removed)
};

enum class RouterOutcome {
    Asking,         // no answer yet
    Opened,         // the router forwards the port
    NoRouter,       // no router answered
    Refused,        // the router answered and would not open the port
    SharedAddress,  // the router's own address is a provider's shared or a private one
    BadAnswer,      // the router's answer made no sense
};

// An answer once checked.
struct RouterMapping {
    RouterOutcome outcome = RouterOutcome::Asking;
    RouterProtocol protocol = RouterProtocol::Upnp;
    std::string externalAddress;  // a dotted IPv4 address (Opened)
    uint16_t externalPort = 0;    // (Opened)
    uint32_t leaseSeconds = 0;    // granted, bounded by what was asked (0: until removed)
    int error = 0;                // the router's error code (Refused)
};

// Longest address text taken from a router.
inline constexpr std::size_t kRouterAddressMaxLength = 45;

RouterMapping JudgeRouterReply(const RouterReply& reply, uint32_t askedLeaseSeconds);

// Of two failed answers, the one that tells the player more.
RouterMapping MoreTelling(const RouterMapping& a, const RouterMapping& b);

// --- Addresses ---

enum class Ipv4Kind {
    Global,    // reachable from the internet
    Shared,    // 100.64.0.0/10, a provider's carrier-grade NAT
    Private,   // 10/8, 172.16/12, 192.168/16
    Unusable,  // unspecified, loopback, link-local, multicast, reserved
};

// A dotted quad, four decimal parts 0-255 without leading zeros; as a number.
std::optional<uint32_t> ParseIpv4(std::string_view text);
Ipv4Kind ClassifyIpv4(uint32_t address);
// An IPv6 address in text form (no zone) in the global unicast range 2000::/3.
bool IsGlobalIpv6(std::string_view text);

} // namespace kestro
