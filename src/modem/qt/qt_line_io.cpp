/*
 * Builds the concrete serial, TCP, Avahi and router objects behind the line I/O interface; the
 * caller owns each one, and no state is kept between calls.
 */
#include "qt_line_io.h"

#include "avahi_games.h"
#include "router_port_mapper.h"
#include "serial_modem_port.h"
#include "tcp_network.h"

#include <QSerialPortInfo>

#include <cstdlib>
#include <cstring>

namespace kestro {

std::unique_ptr<ModemPort> QtLineIo::MakeSerialPort(SettingsStore& settings)
{
    return std::make_unique<SerialModemPort>(settings);
}

std::unique_ptr<Network> QtLineIo::MakeNetwork() { return std::make_unique<TcpNetwork>(); }

std::vector<std::string> QtLineIo::ReachableAddresses() { return TcpNetwork::ReachableAddresses(); }

std::vector<SerialDeviceInfo> QtLineIo::SerialDevices()
{
    std::vector<SerialDeviceInfo> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices.push_back({info.systemLocation().toStdString(), info.description().toStdString()});
    return devices;
}

std::unique_ptr<GameAnnouncement> QtLineIo::AnnounceGame(const std::string& name, uint16_t port)
{
    return std::make_unique<AvahiGameAnnouncement>(name, port);
}

std::unique_ptr<GameSearch> QtLineIo::SearchGames(NetworkGameListener& listener)
{
    return std::make_unique<AvahiGameSearch>(listener);
}

// Replies come back on the event loop of the thread that calls this, so that thread must run one.
std::unique_ptr<PortMapper> QtLineIo::MakePortMapper()
{
    const char* setting = std::getenv("KESTRO_PORT_MAPPING");
    // Only the exact text "0" gives null, which callers must expect; unset, empty or "00" still
    // makes a mapper.
    if (setting && std::strcmp(setting, "0") == 0) return nullptr;
    return std::make_unique<RouterPortMapper>();
}

} // namespace kestro
