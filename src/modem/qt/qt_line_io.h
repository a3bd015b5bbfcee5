#pragma once
// The line I/O on Qt: the serial port on QSerialPort, the built-in modem's
// network on TCP, the serial devices as QSerialPortInfo lists them, the games on
// this network through the desktop's mDNS responder (Avahi).
#include "modem/line_io.h"

namespace kestro {

class QtLineIo : public LineIo {
public:
    std::unique_ptr<ModemPort> MakeSerialPort(SettingsStore& settings) override;
    std::unique_ptr<Network> MakeNetwork() override;
    std::vector<std::string> ReachableAddresses() override;
    std::vector<SerialDeviceInfo> SerialDevices() override;
    std::unique_ptr<GameAnnouncement> AnnounceGame(const std::string& name, uint16_t port) override;
    std::unique_ptr<GameSearch> SearchGames(NetworkGameListener& listener) override;
    // UPnP IGD and NAT-PMP; none when the environment says KESTRO_PORT_MAPPING=0
    // (the tests that run on the machine's own network never ask its router).
    std::unique_ptr<PortMapper> MakePortMapper() override;
};

} // namespace kestro
