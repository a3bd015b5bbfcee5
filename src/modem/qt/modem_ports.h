#pragma once
// The ports one main window's game can play through: the serial port, the
// built-in network modem (its TCP network and its timers on the event loop), and
// the switch in front of them that the game's modem link uses, and the answer
// port opened on the home router while the built-in modem answers or plays a
// call it answered. Each window owns its own set. The serial port and the network are made from the process's line
// I/O (line_io_loader.h) the first time they are needed.
#include "modem/deferred_network.h"
#include "modem/deferred_serial_port.h"
#include "modem/hayes/hayes_modem.h"
#include "modem/modem_port_switch.h"
#include "modem/port_mapped_network.h"
#include "modem/router_port_mapping.h"
#include "qt_modem_scheduler.h"
#include "settings/settings_store.h"

#include <string>

namespace kestro {

// The built-in modem, reading its answer port from the store each time the port
// opens, so that a port changed in the program applies to the next call.
class StoredAnswerPortModem : public HayesModem {
public:
    StoredAnswerPortModem(ModemScheduler& scheduler, Network& network, SettingsStore& settings);
    void Open() override;

private:
    SettingsStore& settings_;
};

class ModemPorts {
public:
    // `settings` must outlive the ports.
    explicit ModemPorts(SettingsStore& settings);
    ~ModemPorts();
    ModemPorts(const ModemPorts&) = delete;
    ModemPorts& operator=(const ModemPorts&) = delete;

    ModemPortSwitch& port() { return switch_; }
    DeferredSerialPort& serial() { return serial_; }
    HayesModem& builtIn() { return modem_; }
    DeferredNetwork& network() { return network_; }
    RouterPortMapping& router() { return router_; }

private:
    DeferredSerialPort serial_;
    DeferredNetwork network_;
    QtModemScheduler scheduler_;
    RouterPortMapping router_;
    PortMappedNetwork mapped_;
    StoredAnswerPortModem modem_;
    ModemPortSwitch switch_;
};

// What the connection dialog's status line says while this machine waits for a
// call on the built-in modem: where it can be reached.
std::string WaitingForCallText(const std::vector<std::string>& addresses, uint16_t port);

} // namespace kestro
