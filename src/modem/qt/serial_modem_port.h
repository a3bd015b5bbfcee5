#pragma once
// The game's serial port (commModem) on a real serial device through QSerialPort:
// "19200,n,8,1" line settings, RTS/CTS handshake, DTR raised while open, and the
// port's event raised from the window's event loop as characters arrive, so that
// nothing ever waits for the line.
//
// A device that goes away while open (a USB modem pulled out, the line hung up
// under the port) closes the port and is a lost carrier, found by the port's
// errors or, at the latest, by a check of the device every kDeviceCheckMs.
//
// Port n is the device /dev/ttyS(n-1) unless the player has chosen another one for
// it (the store's "Modem" key SerialDeviceKey(n), set in the Modem Setup dialog).
//
// The carrier comes from the carrier-detect line where the port reports its modem
// lines. Where it cannot (a pseudo-terminal, many USB adapters), the carrier
// follows the modem's result codes in the received characters ("CONNECT..." on,
// "NO CARRIER" off, never inside the other copy's frames) and clear-to-send
// counts as on while the port is open.
#include "modem/modem_port.h"
#include "modem/serial_line.h"
#include "settings/settings_store.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <string>

namespace kestro {

class SerialModemPort : public QObject, public ModemPort {
    Q_OBJECT
public:
    // The receive buffer holds at most this many characters.
    static constexpr std::size_t kReceiveBufferSize = 1024;
    // At most this many bytes wait to go out. Far more than any frame, so that
    // no move is refused behind a long chat line on a slow line; a text that
    // would go past it is refused whole (transmit buffer full), never cut.
    static constexpr std::size_t kTransmitBound = 64 * 1024;
    // How often the modem lines are read for a change of the carrier.
    static constexpr int kLinePollMs = 100;
    // How long the line stays quiet after a "NO CARRIER" inside a frame that
    // has not ended before that is taken as the modem's: the rest of a frame
    // follows at once, while a modem that hung up says nothing more.
    static constexpr int kFrameQuietMs = 2000;
    // How often the open port checks that its device is still there.
    static constexpr int kDeviceCheckMs = 1000;

    enum class CarrierSource { ModemLines, ResultCodes };

    // `settings` gives the device chosen for each port; it must outlive the port.
    explicit SerialModemPort(SettingsStore& settings, QObject* parent = nullptr);
    ~SerialModemPort() override;

    // Throws 8000 while the port is open and the number changes.
    void SetCommPort(int number) override;
    int CommPort() const override { return port_; }
    // Throws Invalid property value (380) for a text that does not parse; the
    // settings stay as they were. On an open port they apply at once.
    void SetSettings(const std::string& settings) override;
    std::string Settings() const override { return settingsText_; }

    // Throws 8002 when the port's device does not exist or is no serial port,
    // 8005 when it is in use or not permitted; opening an open port does nothing.
    void Open() override;
    void Close() override;
    bool IsOpen() const override { return serial_.isOpen(); }

    // Throws 8018 on a closed port.
    void Output(const std::string& text) override;
    std::string Input() override;
    std::size_t InBufferCount() const override;

    bool CDHolding() const override;
    bool CTSHolding() const override;

    // Where the carrier of the open port comes from.
    CarrierSource carrierSource() const { return source_; }
    // The device the port opened last, or tried to.
    const std::string& device() const { return device_; }

protected:
    // The modem lines as the device reports them; nothing when it cannot (tests
    // stand in for a device that can, on a line that cannot).
    virtual std::optional<QSerialPort::PinoutSignals> ReadPinout();

private:
    bool ApplyLineSettings();
    void DrainOutput();
    // Moves what the serial port holds into the receive buffer, watching it for
    // result codes, and raises the events for it in the order of the stream.
    void Pump();
    void QueuePump();
    void QueueEvent(int code);
    void PollModemLines();
    void OnLineQuiet();
    void OnSerialError(QSerialPort::SerialPortError error);
    // True when the open port's device has gone away or hung up.
    bool DeviceGone();
    // Closes the port of a device that has gone and tells of the lost carrier.
    void LoseDevice();

    SettingsStore& settings_;
    QSerialPort serial_;
    QTimer linePoll_;
    QTimer lineQuiet_;
    QTimer deviceCheck_;
    int port_ = kSerialPortInitialNumber;
    std::string settingsText_ = kSerialPortInitialSettings;
    LineSettings line_;
    std::string device_;
    CarrierSource source_ = CarrierSource::ResultCodes;
    std::string inBuffer_;
    ResultCodeWatcher watcher_;
    bool lineCarrier_ = false;
    bool lineCts_ = false;
    bool pumpQueued_ = false;
    bool inPump_ = false;
    bool pumpAgain_ = false;
    // Counts openings and closings, so that work queued for one opening is not
    // done on the next, and an event handler that closes the port is noticed.
    std::uint64_t generation_ = 0;
};

} // namespace kestro
