#pragma once
// The pieces of a serial line that need no serial port: the line settings text
// ("19200,n,8,1"), the device that a port number stands for, and a watcher that
// follows the modem's result codes in the received characters, for ports that
// cannot report the carrier-detect line themselves.
#include "modem/modem_frames.h"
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
//
// During a call the other copy's frames come through the same stream, and what
// a frame holds is the other player's text, never the modem's: from a start
// marker (either kind) to the next end marker (either kind), letter case
// ignored, no line is a result code. A frame also ends the line in front of it
// and begins a new one after it. To find the markers the watcher keeps only the
// last kLongestMarker characters. A marker counts only when it lies wholly
// after the last one taken, as the link reads them.
//
// One "NO CARRIER" inside a frame is remembered all the same: the line may have
// dropped in the middle of the frame, whose end then never comes. The frame's
// end forgets it; LineQuiet() (nothing more came for a while) or a frame grown
// longer than any frame (kMaxFrameBytes) makes it the carrier's loss.
class ResultCodeWatcher {
public:
    static constexpr std::size_t kLongestResultCode = 64;

    // Takes one received character; true when it changed the carrier.
    bool Take(char c);
    bool carrier() const { return carrier_; }
    // A "NO CARRIER" line came inside a frame that has not ended yet.
    bool lossInFrame() const { return lossInFrame_; }
    // The line has gone quiet: a frame that holds a "NO CARRIER" was cut short
    // by the modem hanging up, and the carrier is lost. True when it changed the
    // carrier; nothing happens without such a frame.
    bool LineQuiet();
    // Forgets the line so far and drops the carrier (the port closed).
    void Reset();

private:
    void EndLine();
    // Leaves the frame the watcher is in as no frame at all.
    void GiveUpFrame();

    std::string line_;
    std::string tail_;  // the last characters, at most kLongestMarker of them
    // Characters since the last marker taken, counted up to kMaxFrameBytes + 1.
    std::size_t sinceMarker_ = kMaxFrameBytes + 1;
    bool overlong_ = false;
    bool carrier_ = false;
    bool inFrame_ = false;
    bool lossInFrame_ = false;
};

} // namespace kestro
