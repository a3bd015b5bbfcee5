#pragma once
// What modem play needs of the machine's lines: a serial port, a TCP network for
// the built-in modem, the lists its dialogs show (the serial devices there are,
// the addresses this machine can be reached at), and the games on this network. The program finds it in a
// module of its own, loaded the first time modem play needs it, so that a game
// that never goes to modem play never loads the libraries behind it.
#include "game_discovery.h"
#include "modem_port.h"
#include "port_mapper.h"
#include "modem_setup_form.h"
#include "modem/hayes/network.h"
#include "settings/settings_store.h"

#include <memory>
#include <string>
#include <vector>

namespace kestro {

class LineIo {
public:
    virtual ~LineIo() = default;

    // A serial port (closed, port 1, kSerialPortInitialSettings); `settings` gives
    // the device chosen for each port number and must outlive the port.
    virtual std::unique_ptr<ModemPort> MakeSerialPort(SettingsStore& settings) = 0;
    // The built-in modem's network: TCP, its events from the event loop.
    virtual std::unique_ptr<Network> MakeNetwork() = 0;
    // Every address of an interface that is up, loopback and link-local ones
    // left out, IPv4 first.
    virtual std::vector<std::string> ReachableAddresses() = 0;
    // The serial devices the system lists.
    virtual std::vector<SerialDeviceInfo> SerialDevices() = 0;
    // Publishes a game waiting for a call on `port` under `name` (made by
    // PublishedGameName) while the announcement lives (kGameServiceType).
    virtual std::unique_ptr<GameAnnouncement> AnnounceGame(const std::string& name, uint16_t port) = 0;
    // Looks for the games waiting on this network while the search lives;
    // `listener` hears from the event loop and must outlive the search.
    virtual std::unique_ptr<GameSearch> SearchGames(NetworkGameListener& listener) = 0;
    // The home router, asked to forward the answer port; null when there is
    // none to be asked.
    virtual std::unique_ptr<PortMapper> MakePortMapper() { return nullptr; }
};

// The module's one entry point, an extern "C" function of this name and type,
// returns its line I/O, which lives as long as the module stays loaded.
using LineIoEntryPoint = LineIo* (*)();
inline constexpr const char* kLineIoEntryPointName = "KestroLineIo";

} // namespace kestro
