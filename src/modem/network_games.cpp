/*
 * Turns services resolved on the network into entries that can be shown and dialled. Add cleans
 * the name and host, builds the dial text and keeps the result under the service's key when all
 * three come out; Remove looks up that same key. Entries sorts what is kept and merges repeats at
 * the time it is asked, so the stored list stays one item per key.
 */
#include "network_games.h"

#include "connect_form.h"
#include "game/text.h"
#include "game/translation.h"
#include "hayes/dial_string.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace kestro {

std::string NetworkGame::Label() const { return Tr("%1 on %2", name, host); }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Four decimal numbers of 0 .. 255 parted by dots, nothing else.
bool IsIpv4Text(const std::string& text)
{
    if (text.empty() || text.size() > 15) return false;
    int parts = 0, digits = 0, value = 0;
    for (char c : text) {
        if (c == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = value = 0;
        } else if (IsDigit(c) && digits < 3) {
            value = value * 10 + (c - '0');
            // A second digit needs a value of at least 10 and a third at least 100: "07" gives 7
            // and is refused, while a single "0" passes.
            if (++digits > 1 && value < 10 * (digits - 1)) return false;  // no leading zero
            if (value > 255) return false;
        } else {
            return false;
        }
    }
    // The last number has no dot after it, so three counted parts and some pending digits make
    // four; "1.2.3." ends with no digits and fails.
    return parts == 3 && digits > 0;
}

// Hex digits, colons and (for an embedded IPv4 tail) dots, with two colons at least.
bool IsIpv6Text(const std::string& text)
{
    if (text.size() < 2 || text.size() > 45) return false;
    int colons = 0;
    for (char c : text) {
        if (c == ':') ++colons;
        else if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == '.')) return false;
    }
    return colons >= 2;
}

// fe80::/10: "fe" and then 8, 9, a or b.
bool IsLinkLocalIpv6(const std::string& text)
{
    if (text.size() < 3) return false;
    const auto lower = [&](std::size_t i) { return char(std::tolower(static_cast<unsigned char>(text[i]))); };
    return lower(0) == 'f' && lower(1) == 'e' && std::string_view("89ab").find(lower(2)) != std::string_view::npos;
}

// Letters, digits, "-" and "_" in labels parted by single dots.
bool IsHostNameText(const std::string& text)
{
    if (text.empty() || text.size() > kMaxServiceHostBytes || text.front() == '.' || text.front() == '-') return false;
    // Starts as a dot so that a dot is accepted only after another character, which refuses
    // "a..b".
    char last = '.';
    for (char c : text) {
        const bool letter = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        if (!letter && !(c == '.' && last != '.')) return false;
        last = c;
    }
    return true;
}

} // namespace

std::string PublishedGameName(const std::string& playerName)
{
    // The fallback also covers a name of which nothing is left after cleaning.
    const std::string name = NetworkGameName(playerName);
    return name.empty() ? "Kestro" : name;
}

std::string NetworkGameName(const std::string& service)
{
    // The byte limit comes first, so the cleaning below works on 63 bytes at most, however long
    // the received name is.
    const std::string cut = service.size() > kMaxServiceNameBytes ? service.substr(0, kMaxServiceNameBytes) : service;
    return LeftChars(PrintableText(cut), kMaxConnectNameChars);
}

std::string NetworkHostName(const std::string& host)
{
    std::string name = host;
    // A trailing dot marks a fully qualified name: "ann-laptop.local." loses it here and is cut to
    // "ann-laptop" below.
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (!IsHostNameText(name)) return {};
    name = name.substr(0, name.find('.'));
    return name.size() > kMaxServiceNameBytes ? std::string() : name;
}

// The address is preferred and the host name is used only when the address is too long for the
// box. The address family in the key must agree with the text; if it does not, the dial text stays
// empty and nothing is returned, without trying the host name.
std::optional<std::string> NetworkGameDial(const NetworkGameSighting& sighting, std::size_t maxChars)
{
    if (sighting.port < 1 || sighting.port > 65535) return std::nullopt;
    const std::string port = ":" + std::to_string(sighting.port);
    std::string dial;
    if (!sighting.key.ipv6 && IsIpv4Text(sighting.address)) {
        dial = sighting.address + port;
    } else if (sighting.key.ipv6 && IsIpv6Text(sighting.address)) {
        std::string scope;
        if (IsLinkLocalIpv6(sighting.address)) {
            // A link-local address means something only together with its interface, so one
            // without an index cannot be dialled; fe80::1 on interface 3 becomes "[fe80::1%3]"
            // before the port.
            if (sighting.key.interfaceIndex <= 0) return std::nullopt;
            scope = "%" + std::to_string(sighting.key.interfaceIndex);
        }
        dial = "[" + sighting.address + scope + "]" + port;
    }
    if (dial.empty()) return std::nullopt;
    if (dial.size() > maxChars) {
        // The address does not fit the box: the host's name, as the resolver knows it.
        std::string host = sighting.host;
        if (!host.empty() && host.back() == '.') host.pop_back();
        if (!IsHostNameText(host)) return std::nullopt;
        dial = host + port;
        if (dial.size() > maxChars) return std::nullopt;
    }
    // The modem must read back what the box is given, as it was meant.
    const auto read = ParseDialString(dial);
    // The host may start at 0, or at 1 after an opening bracket. A host that is not found gives
    // npos, which is greater than 1 and so is refused too.
    if (!read || read->port != sighting.port || dial.find(read->host) > 1) return std::nullopt;
    return dial;
}

bool NetworkGames::Add(const NetworkGameSighting& sighting)
{
    if (sighting.key.service.empty() || sighting.key.service.size() > kMaxServiceNameBytes) return false;
    NetworkGame game;
    game.name = NetworkGameName(sighting.key.service);
    game.host = NetworkHostName(sighting.host);
    const auto dial = NetworkGameDial(sighting, maxDialChars_);
    if (game.name.empty() || game.host.empty() || !dial) return false;
    game.dial = *dial;
    // Known keys are looked for before the limit is tested, so a full list still takes updates. A
    // sighting refused above leaves an earlier entry of its key unchanged.
    for (Kept& kept : kept_) {
        if (kept.key == sighting.key) {
            kept.game = game;
            return true;
        }
    }
    if (kept_.size() >= kMaxNetworkGames) return false;
    kept_.push_back({sighting.key, game});
    return true;
}

bool NetworkGames::Remove(const NetworkGameKey& key)
{
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& kept) { return kept.key == key; });
    if (found == kept_.end()) return false;
    kept_.erase(found);
    return true;
}

std::vector<NetworkGame> NetworkGames::Entries() const
{
    std::vector<const Kept*> order;
    // The pointers stay valid because kept_ is not changed while they are in use.
    for (const Kept& kept : kept_) order.push_back(&kept);
    // IPv4 first, so that the first of a name and host is the one kept.
    std::stable_sort(order.begin(), order.end(), [](const Kept* a, const Kept* b) {
        if (a->game.name != b->game.name) return a->game.name < b->game.name;
        if (a->game.host != b->game.host) return a->game.host < b->game.host;
        return !a->key.ipv6 && b->key.ipv6;
    });
    std::vector<NetworkGame> entries;
    for (const Kept* kept : order) {
        // Sorting has put equal names and hosts side by side, so comparing with the last entry is
        // enough. Within one address family the stable sort lets the service kept earlier win.
        if (!entries.empty() && entries.back().name == kept->game.name && entries.back().host == kept->game.host)
            continue;
        entries.push_back(kept->game);
    }
    return entries;
}

} // namespace kestro
