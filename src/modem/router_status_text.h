#pragma once
// What the connection dialog's status line says while this machine waits for
// a call on the built-in modem and its router has been asked to open the
// answer port: where callers on the internet dial (the router's address and
// port) and callers on this network, or plainly why the internet cannot call.
#include "router_reply.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestro {

// `addresses`: this machine's, IPv4 first; `port`: the answer port.
std::string WaitingBehindRouterText(const std::vector<std::string>& addresses, uint16_t port,
                                    const RouterMapping& router);

} // namespace kestro
