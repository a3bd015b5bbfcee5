#pragma once
// The pieces of a serial line that need no serial port: the line settings text
// ("19200,n,8,1"), the device that a port number stands for, and a watcher that
// follows the modem's result codes in the received characters, for ports that
// cannot report the carrier-detect line themselves.
#include "settings/settings_store.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestro {

// Error raised when a line settings text does not parse.
inline constexpr int kErrInvalidPropertyValue = 380;
// Errors of the serial port beside "no such port" (8002) and "in use" (8005).
inline constexpr int kErrPortStillOpen = 8000;       // the port number changed while open
inline constexpr int kErrPortNotOpen = 8018;         // a write to a closed port
inline constexpr int kErrPortSetupFailed = 8015;     // the line could not be set up

enum class Parity { None, Even, Odd, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

// A serial port starts as port 1 with these line settings.
inline constexpr int kSerialPortInitialNumber = 1;
inline constexpr const char* kSerialPortInitialSettings = "9600,n,8,1";

struct LineSettings {
    int baudRate = 19200;
    Parity parity = Parity::None;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;
};

// The speeds a line may be set to.
inline constexpr int kLineSpeeds[] = {110,   300,   600,   1200,  2400,  4800,   9600,
                                      14400, 19200, 28800, 38400, 57600, 115200};

// "speed,parity,data bits,stop bits": a speed of kLineSpeeds, a parity letter
// n/e/o/m/s (either case), 5 to 8 data bits, 1, 1.5 or 2 stop bits; no blanks and
// nothing more. Anything else gives nothing: a bad text is refused, not guessed.
std::optional<LineSettings> ParseLineSettings(std::string_view text);

// Port n (1, 2, ...) stands for the device /dev/ttyS(n-1) unless the player has
// chosen another device for it, which the store keeps under this key of "Modem".
std::string SerialDeviceKey(int port);
// "/dev/ttyS0" for port 1; empty for a port number below 1.
std::string DefaultSerialDevice(int port);
// A device path the program may open: an absolute path under /dev/ of at most
// 128 characters, made of letters, digits and . _ - + : / only, with no "." or
// ".." step and no empty step.
bool IsSerialDevicePath(std::string_view path);
// The device to open for a port: the chosen one when the store holds a valid
// path, the default when it holds nothing (absent or empty); nothing when the
// port number is below 1 or the stored text is not a device path.
std::optional<std::string> SerialDeviceForPort(SettingsStore& settings, int port);

// Follows the carrier from the modem's own result codes in the received stream:
// a line that begins with "CONNECT" turns it on, a line "NO CARRIER" turns it
// off (either letter case, blanks around ignored). Lines are ended by a carriage
// return or a line feed; a line longer than kLongestResultCode is no result code
// and is skipped to its end, so the watcher holds a bounded amount of text.
class ResultCodeWatcher {
public:
    static constexpr std::size_t kLongestResultCode = 64;

    // Takes one received character; true when it changed the carrier.
    bool Take(char c);
    bool carrier() const { return carrier_; }
    // Forgets the line so far and drops the carrier (the port closed).
    void Reset();

private:
    void EndLine();

    std::string line_;
    bool overlong_ = false;
    bool carrier_ = false;
};

} // namespace kestro
