/*
 * Wires up the ports of one game and words the status line for a waiting call. The serial port and
 * the network are made through functions that ask for the line I/O when run, and the built-in
 * modem reaches the network through the router-mapping layer.
 */
#include "modem_ports.h"

#include "modem/hayes/dial_string.h"
#include "line_io_loader.h"
#include "game/translation.h"

namespace kestro {

StoredAnswerPortModem::StoredAnswerPortModem(ModemScheduler& scheduler, Network& network,
                                             SettingsStore& settings)
    : HayesModem(scheduler, network), settings_(settings)
{
    SetAnswerPort(ReadAnswerPort(settings_));
}

void StoredAnswerPortModem::Open()
{
    // An open modem keeps the answer port it was opened with; a changed setting is read at the
    // next opening.
    if (!IsOpen()) SetAnswerPort(ReadAnswerPort(settings_));
    HayesModem::Open();
}

ModemPorts::ModemPorts(SettingsStore& settings)
    : serial_([&settings] { return RequireLineIo().MakeSerialPort(settings); }),
      network_([] { return RequireLineIo().MakeNetwork(); }),
      router_(
          scheduler_,
          [] {
              // Router help is optional: without line I/O this gives null, where the serial port
              // and network factories above throw.
              LineIo* lineIo = LoadedLineIo();
              return lineIo ? lineIo->MakePortMapper() : nullptr;
          },
          [] {
              LineIo* lineIo = LoadedLineIo();
              return lineIo ? lineIo->ReachableAddresses() : std::vector<std::string>();
          }),
      mapped_(network_, settings, router_), modem_(scheduler_, mapped_, settings), switch_(serial_, modem_)
{
    modem_.SetCommPort(kInternetPortNumber);
}

ModemPorts::~ModemPorts() = default;

std::string WaitingForCallText(const std::vector<std::string>& addresses, uint16_t port)
{
    // A few addresses at most: the status line is one line.
    constexpr std::size_t kShown = 3;
    // With addresses a, b, c and d, the text lists "a, b, c".
    if (addresses.empty()) return Tr("Waiting for a call on port %1", port);
    std::string listed;
    for (std::size_t i = 0; i < addresses.size() && i < kShown; ++i) {
        if (i > 0) listed += ", ";
        listed += addresses[i];
    }
    return Tr("Waiting for a call at %1 port %2", listed, port);
}

} // namespace kestro
