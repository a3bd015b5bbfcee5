/*
 * Turns a router's raw reply into a verdict, and picks one of two verdicts. In JudgeRouterReply
 * the first check that fails decides: the address is read by ParseIpv4 and sorted by ClassifyIpv4
 * before the error code, the port and the lease are looked at. MoreTelling compares two finished
 * verdicts by Rank. Nothing here keeps state between calls.
 */
#include "router_reply.h"

#include <algorithm>

namespace kestro {

namespace {

// The answers of a router that has no address of its own on the internet
// (behind the provider's NAT): UPnP IGD's "action failed" with no external
// address, libnatpmp's code for the result "network failure".
constexpr int kUpnpActionFailed = 501;
constexpr int kNatPmpNetworkFailure = -52;

bool Within(uint32_t address, uint32_t network, int prefix)
{
    const uint32_t mask = prefix == 0 ? 0 : ~uint32_t(0) << (32 - prefix);
    return (address & mask) == (network & mask);
}

constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Asking and Opened share rank 0, below the failures, so a rank can only settle a choice between
// failures. An opened port has to be looked for before two answers are compared.
int Rank(RouterOutcome outcome)
{
    switch (outcome) {
    case RouterOutcome::SharedAddress: return 4;
    case RouterOutcome::Refused: return 3;
    case RouterOutcome::BadAnswer: return 2;
    case RouterOutcome::NoRouter: return 1;
    default: return 0;
    }
}

} // namespace

std::optional<uint32_t> ParseIpv4(std::string_view text)
{
    if (text.empty() || text.size() > 15) return std::nullopt;
    uint32_t address = 0;
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        uint32_t part = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') part = part * 10 + uint32_t(text[i++] - '0');
        const std::size_t digits = i - start;
        // A long run of digits may have wrapped `part`, but its digit count refuses it anyway. A
        // leading zero is refused because some readers take 010 as octal 8.
        if (digits == 0 || digits > 3 || part > 255 || (digits > 1 && text[start] == '0')) return std::nullopt;
        address = address << 8 | part;
        if (++parts == 4) break;
        if (i >= text.size() || text[i] != '.') return std::nullopt;
        ++i;
    }
    if (i != text.size()) return std::nullopt;
    return address;
}

Ipv4Kind ClassifyIpv4(uint32_t a)
{
    if (Within(a, Ip(100, 64, 0, 0), 10)) return Ipv4Kind::Shared;
    if (Within(a, Ip(10, 0, 0, 0), 8) || Within(a, Ip(172, 16, 0, 0), 12) || Within(a, Ip(192, 168, 0, 0), 16))
        return Ipv4Kind::Private;
    if (Within(a, Ip(0, 0, 0, 0), 8) || Within(a, Ip(127, 0, 0, 0), 8) || Within(a, Ip(169, 254, 0, 0), 16) ||
        Within(a, Ip(224, 0, 0, 0), 4) || Within(a, Ip(240, 0, 0, 0), 4))
        return Ipv4Kind::Unusable;
    return Ipv4Kind::Global;
}

bool IsGlobalIpv6(std::string_view text)
{
    // Eight groups of four digits with seven colons make 39 characters.
    if (text.size() < 2 || text.size() > 39) return false;
    int groups = 0, gaps = 0;
    std::size_t i = 0;
    unsigned first = 0;
    bool firstSeen = false;
    while (i < text.size()) {
        if (text[i] == ':') {
            if (i + 1 < text.size() && text[i + 1] == ':') {
                if (++gaps > 1) return false;
                if (!firstSeen) return false;  // "::..." starts with zeros: not global
                i += 2;
                continue;
            }
            if (i == 0 || i + 1 == text.size()) return false;
            ++i;
            continue;
        }
        std::size_t digits = 0;
        unsigned value = 0;
        while (i < text.size() && IsHexDigit(text[i])) {
            const char c = text[i++];
            // Bit 0x20 turns A-F into a-f, so one subtraction serves both cases: B becomes b and
            // gives 11.
            value = value * 16 + unsigned(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            ++digits;
        }
        if (digits == 0 || digits > 4) return false;
        if (!firstSeen) {
            first = value;
            firstSeen = true;
        }
        ++groups;
        if (i < text.size() && text[i] != ':') return false;
    }
    // A "::" stands for at least one group of zeros, so at most seven groups may be written beside
    // it; without it all eight must be there.
    if (groups > 8 || (gaps == 0 && groups != 8) || (gaps == 1 && groups > 7)) return false;
    // The top three bits must be 001: first groups 2000 to 3fff pass, while fe80 leaves 0xE000 and
    // fails.
    return (first & 0xE000) == 0x2000;
}

RouterMapping JudgeRouterReply(const RouterReply& reply, uint32_t askedLeaseSeconds)
{
    RouterMapping m;
    m.protocol = reply.protocol;
    if (!reply.answered) {
        m.outcome = RouterOutcome::NoRouter;
        return m;
    }
    m.error = reply.error;
    const std::string& address = reply.externalAddress;
    if (address.size() > kRouterAddressMaxLength) {
        m.outcome = RouterOutcome::BadAnswer;
        return m;
    }
    std::optional<uint32_t> parsed;
    if (!address.empty()) {
        parsed = ParseIpv4(address);
        if (!parsed) {
            m.outcome = RouterOutcome::BadAnswer;
            return m;
        }
        const Ipv4Kind kind = ClassifyIpv4(*parsed);
        // Comes before the error code, because behind such an address even a mapping reported as
        // made cannot be reached from the internet.
        if (kind == Ipv4Kind::Shared || kind == Ipv4Kind::Private) {
            m.outcome = RouterOutcome::SharedAddress;
            return m;
        }
        if (kind == Ipv4Kind::Unusable) {
            m.outcome = reply.error == 0 ? RouterOutcome::BadAnswer : RouterOutcome::SharedAddress;
            return m;
        }
    }
    if (reply.error != 0) {
        // A router without an address of its own on the internet (behind the
        // provider's NAT) gives none and cannot forward anything.
        const int noAddressError = reply.protocol == RouterProtocol::Upnp ? kUpnpActionFailed : kNatPmpNetworkFailure;
        const bool noAddress = address.empty() && reply.error == noAddressError;
        m.outcome = noAddress ? RouterOutcome::SharedAddress : RouterOutcome::Refused;
        return m;
    }
    // A success must name an address, so an empty one fails here. The port is checked before it is
    // narrowed to 16 bits, where 65536 would turn into 0.
    if (!parsed || reply.externalPort < 1 || reply.externalPort > 65535 || reply.leaseSeconds < 0) {
        m.outcome = RouterOutcome::BadAnswer;
        return m;
    }
    m.outcome = RouterOutcome::Opened;
    m.error = 0;
    m.externalAddress = address;
    m.externalPort = uint16_t(reply.externalPort);
    // The smaller of granted and asked counts: 7200 granted for 3600 asked gives 3600. That bound
    // also makes the result fit 32 bits.
    const long long lease = reply.leaseSeconds == 0 ? 0 : std::min<long long>(reply.leaseSeconds, askedLeaseSeconds);
    m.leaseSeconds = uint32_t(lease);
    return m;
}

RouterMapping MoreTelling(const RouterMapping& a, const RouterMapping& b)
{
    // On equal rank the first answer stays.
    return Rank(b.outcome) > Rank(a.outcome) ? b : a;
}

} // namespace kestro
