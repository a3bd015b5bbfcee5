/*
 * Turns on TCP keepalive probes and a limit on unacknowledged data for one connected socket,
 * through its native descriptor.
 */
#include "silent_peer_watch.h"

#include <QAbstractSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace kestro {

namespace {

bool SetOption(int descriptor, int level, int name, int value)
{
    return ::setsockopt(descriptor, level, name, &value, sizeof value) == 0;
}

} // namespace

bool WatchForSilentPeer(QAbstractSocket& socket)
{
    const auto descriptor = int(socket.socketDescriptor());
    if (descriptor < 0) return false;
    using std::chrono::milliseconds;
    bool set = SetOption(descriptor, SOL_SOCKET, SO_KEEPALIVE, 1);
    // Each call stands before && so that one refused option does not keep the later ones from
    // being tried. The limit below comes to 10 + 5 * 2 = 20 s, passed as 20000 ms.
    set = SetOption(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, int(kSilentPeerFirstProbe.count())) && set;
    set = SetOption(descriptor, IPPROTO_TCP, TCP_KEEPINTVL, int(kSilentPeerProbeInterval.count())) && set;
    set = SetOption(descriptor, IPPROTO_TCP, TCP_KEEPCNT, kSilentPeerProbes) && set;
    // Also bounds the probes: past it the connection goes even while probing.
    set = SetOption(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT,
                    int(std::chrono::duration_cast<milliseconds>(kSilentPeerLimit).count())) &&
          set;
    return set;
}

} // namespace kestro
