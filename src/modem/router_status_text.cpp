#include "router_status_text.h"

namespace kestro {

namespace {

std::string FirstIpv4(const std::vector<std::string>& addresses)
{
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
    const std::string portText = std::to_string(port);
    const std::string lan = FirstIpv4(addresses);
    const std::string v6 = FirstGlobalIpv6(addresses);
    const std::string here = lan.empty() ? "on port " + portText : "at " + lan + ":" + portText;
    const std::string v6Text = v6.empty() ? "" : "[" + v6 + "]:" + portText;
    if (router.outcome == RouterOutcome::Opened) {
        std::string text = "Waiting for a call at " + router.externalAddress + ":" +
                           std::to_string(router.externalPort) + " (opened on your router)";
        if (!lan.empty()) text += "; on this network " + lan + ":" + portText;
        if (!v6.empty()) text += "; IPv6 " + v6Text;
        return text;
    }
    std::string text = "Waiting for a call on this network " + here + "; ";
    switch (router.outcome) {
    case RouterOutcome::Asking:
        return text + "asking your router to open the port...";
    case RouterOutcome::NoRouter:
        text += "no router answered, so callers from the internet cannot reach this machine";
        break;
    case RouterOutcome::Refused:
        text += "your router refused to open the port";
        if (router.error > 0) text += " (error " + std::to_string(router.error) + ")";
        break;
    case RouterOutcome::SharedAddress:
        text += "callers from the internet cannot reach this machine through the provider's shared address";
        break;
    case RouterOutcome::BadAnswer:
    case RouterOutcome::Opened:
        text += "your router's answer made no sense, so the port is not open";
        break;
    }
    if (!v6.empty()) text += "; from the internet give " + v6Text;
    return text;
}

} // namespace kestro
