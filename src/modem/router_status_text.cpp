/*
 * Builds the status sentence for a machine waiting behind a router. The first IPv4 and the first
 * global IPv6 address are picked from the list, then the router's outcome decides which pieces are
 * joined. An opened port leads with the router's own address; the other outcomes lead with the
 * local network and add what became of the request.
 */
#include "router_status_text.h"

#include "game/translation.h"

namespace kestro {

namespace {

std::string FirstIpv4(const std::vector<std::string>& addresses)
{
    // Entries that do not parse, IPv6 ones among them, are passed over; with none left the result
    // is empty, which the caller tests.
    for (const std::string& address : addresses)
        if (ParseIpv4(address)) return address;
    return {};
}

std::string FirstGlobalIpv6(const std::vector<std::string>& addresses)
{
    for (const std::string& address : addresses)
        if (IsGlobalIpv6(address)) return address;
    return {};
}

} // namespace

std::string WaitingBehindRouterText(const std::vector<std::string>& addresses, uint16_t port,
                                    const RouterMapping& router)
{
    const std::string lan = FirstIpv4(addresses);
    const std::string v6 = FirstGlobalIpv6(addresses);
    const std::string lanText = lan + ":" + std::to_string(port);
    // Brackets keep the colons of the address apart from the one before the port, as in
    // [2001:db8::1]:5000.
    const std::string v6Text = v6.empty() ? "" : "[" + v6 + "]:" + std::to_string(port);
    if (router.outcome == RouterOutcome::Opened) {
        std::string text = Tr("Waiting for a call at %1 (opened on your router)",
                              router.externalAddress + ":" + std::to_string(router.externalPort));
        if (!lan.empty()) text += Tr("; on this network %1", lanText);
        if (!v6.empty()) text += Tr("; IPv6 %1", v6Text);
        return text;
    }
    std::string text = lan.empty() ? Tr("Waiting for a call on this network on port %1; ", port)
                                   : Tr("Waiting for a call on this network at %1; ", lanText);
    switch (router.outcome) {
    case RouterOutcome::Asking:
        // Returns at once, so the IPv6 hint at the end is left out while the router's answer is
        // pending.
        return text + Tr("asking your router to open the port...");
    case RouterOutcome::NoRouter:
        text += Tr("no router answered, so callers from the internet cannot reach this machine");
        break;
    case RouterOutcome::Refused:
        // Only a positive code is shown; negative ones come from the library and not from the
        // router.
        text += router.error > 0 ? Tr("your router refused to open the port (error %1)", router.error)
                                 : Tr("your router refused to open the port");
        break;
    case RouterOutcome::SharedAddress:
        text += Tr("callers from the internet cannot reach this machine through the provider's shared address");
        break;
    case RouterOutcome::BadAnswer:
    // Opened has already returned above; it is listed so that the switch names each outcome.
    case RouterOutcome::Opened:
        text += Tr("your router's answer made no sense, so the port is not open");
        break;
    }
    if (!v6.empty()) text += Tr("; from the internet give %1", v6Text);
    return text;
}

} // namespace kestro
