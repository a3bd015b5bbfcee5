#pragma once
// The built-in modem's dial string: the address it calls. "host:port", "host"
// (the default port) or "[IPv6 address]:port", behind the dial modifiers a phone
// modem understands, which are dropped first. The text is only ever used as a
// host name or address and a port number.
#include "settings/settings_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestro {

// The port the modem answers on, and calls when the dial string names none.
inline constexpr uint16_t kDefaultAnswerPort = 29870;
// The "Modem" key that holds the answer port.
inline constexpr const char* kAnswerPortKey = "AnswerPort";

struct DialAddress {
    std::string host;  // a name, an IPv4 address or an IPv6 address (no brackets)
    uint16_t port = kDefaultAnswerPort;
};

// Drops blanks, a leading "*70," (call waiting off), the modifiers "@", "!" and
// ";", pauses (",": what comes before the last comma is a prefix to wait behind),
// a "W" (wait for dial tone) after a prefix of digits, and a "W" after the
// port. Then reads the address: a host name of letters, digits, "." "-" "_"
// (at most 253 characters), an IPv4 address, or an IPv6 address in brackets
// (or bare, without a port), a link-local one with its interface after a "%"; a port of 1 .. 65535. Anything else gives nothing.
std::optional<DialAddress> ParseDialString(std::string_view dial, uint16_t defaultPort = kDefaultAnswerPort);

// The stored answer port: decimal digits only, 1 .. 65535; the default otherwise.
uint16_t ReadAnswerPort(SettingsStore& settings);

} // namespace kestro
