/*
 * Turns a dial string into a host and a port, and reads the stored answer port by the same port
 * rule. ParseDialString first strips the modifiers and prefixes, then takes one of three paths: a
 * bracketed IPv6 address, a bare IPv6 address, or a name with an optional port. The helpers check
 * only the form of the text; nothing is looked up on the network.
 */
#include "dial_string.h"

#include <cctype>

namespace kestro {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 1 .. 65535 in at most five digits, nothing else.
std::optional<uint16_t> ParsePort(std::string_view text)
{
    // The length limit comes before the arithmetic, so value stays at 99999 or below and cannot
    // overflow. "70000" passes here and is refused by the range check below.
    if (text.empty() || text.size() > 5) return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return std::nullopt;
    return uint16_t(value);
}

bool IsHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.') return false;
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) return false;
    return true;
}

bool IsIpv6Text(std::string_view host)
{
    // A link-local address carries its interface: "fe80::1%2", "fe80::1%eth0".
    const std::size_t percent = host.find('%');
    if (percent != std::string_view::npos) {
        // The scope is checked by itself and then cut off the local view, so the length and colon
        // tests below see only the address. The caller's host keeps its "%eth0".
        const std::string_view scope = host.substr(percent + 1);
        if (scope.empty() || scope.size() > 15) return false;
        for (char c : scope)
            if (!std::isalnum(static_cast<unsigned char>(c))) return false;
        host = host.substr(0, percent);
    }
    // The shortest address is "::", and 45 characters hold the longest form, one that ends in a
    // dotted IPv4 part.
    if (host.size() < 2 || host.size() > 45) return false;
    int colons = 0;
    for (char c : host) {
        if (c == ':') ++colons;
        else if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == '.')) return false;
    }
    return colons >= 2;
}

} // namespace

std::optional<DialAddress> ParseDialString(std::string_view dial, uint16_t defaultPort)
{
    if (dial.size() > 512) return std::nullopt;
    std::string text;
    for (char c : dial)
        if (c != ' ' && c != '\t' && c != '@' && c != '!' && c != ';') text += c;
    // Blanks are already gone, so "*70, host" matches as well.
    if (text.rfind("*70,", 0) == 0) text.erase(0, 4);
    // What stands before the last comma is a prefix dialled first (an outside line).
    const std::size_t comma = text.rfind(',');
    // "9,,host:80" becomes "host:80".
    if (comma != std::string::npos) text.erase(0, comma + 1);
    // A prefix of digits ended by a wait for the dial tone ("9W").
    std::size_t digits = 0;
    while (digits < text.size() && (IsDigit(text[digits]) || text[digits] == '*' || text[digits] == '#')) ++digits;
    if (digits > 0 && digits < text.size() && (text[digits] == 'W' || text[digits] == 'w')) text.erase(0, digits + 1);

    DialAddress address;
    address.port = defaultPort;
    // This view points into text, which must not change from here on.
    std::string_view rest = text;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // For "[::1]:80" the bracket closes at index 4, so three characters are taken: "::1".
        address.host = std::string(rest.substr(1, close - 1));
        if (!IsIpv6Text(address.host)) return std::nullopt;
        rest.remove_prefix(close + 1);
        if (!rest.empty() && (rest.back() == 'W' || rest.back() == 'w')) rest.remove_suffix(1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            const auto port = ParsePort(rest.substr(1));
            if (!port) return std::nullopt;
            address.port = *port;
        }
        return address;
    }
    const std::size_t colon = rest.find(':');
    // A second colon rules out "host:port", which has just one.
    if (colon != std::string_view::npos && rest.find(':', colon + 1) != std::string_view::npos) {
        // A bare IPv6 address: no port can follow it.
        if (!IsIpv6Text(rest)) return std::nullopt;
        address.host = std::string(rest);
        return address;
    }
    // Without a colon the length is npos, and the whole rest becomes the host.
    std::string_view host = rest.substr(0, colon);
    if (colon != std::string_view::npos) {
        std::string_view portText = rest.substr(colon + 1);
        if (!portText.empty() && (portText.back() == 'W' || portText.back() == 'w')) portText.remove_suffix(1);
        // "host:" with nothing after the colon is refused; the default port applies only when the
        // colon is missing as well.
        const auto port = ParsePort(portText);
        if (!port) return std::nullopt;
        address.port = *port;
    }
    // A dial string with nothing left after the stripping ends here, since an empty name is
    // refused.
    if (!IsHostName(host)) return std::nullopt;
    address.host = std::string(host);
    return address;
}

uint16_t ReadAnswerPort(SettingsStore& settings)
{
    const std::string text = settings.ReadSetting("Modem", kAnswerPortKey, "");
    return ParsePort(text).value_or(kDefaultAnswerPort);
}

} // namespace kestro
