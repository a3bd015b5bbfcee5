#pragma once
// What the game sees of its serial port (commModem): the port number and line
// settings, open and close, writing and reading text, the carrier-detect and
// clear-to-send lines, and one event with its code. The serial port, the
// built-in network modem and the tests' scripted line each implement it.
#include <cstddef>
#include <functional>
#include <string>

namespace kestro {

// The codes the port's event carries (CommEvent).
enum CommEventCode : int {
    kCommEvReceive = 2,          // characters are waiting
    kCommEvCD = 5,               // the carrier-detect line changed
    kCommEventCDTO = 1007,       // carrier time-out
    kCommEventRxOver = 1008,     // receive buffer overflow
    kCommEventTxFull = 1010,     // transmit buffer full
};

// At most this many characters are taken by one Input().
inline constexpr std::size_t kPortInputChunk = 25;

class ModemPort {
public:
    virtual ~ModemPort() = default;

    // The port number (1 .. 4, or a later entry of the connection dialog's list).
    virtual void SetCommPort(int number) = 0;
    virtual int CommPort() const = 0;
    // Line settings in the form "19200,n,8,1".
    virtual void SetSettings(const std::string& settings) = 0;
    virtual std::string Settings() const = 0;

    // Opens the port; throws KestroError 8002 (no such port) or 8005 (in use).
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Writes the text, one byte per character.
    virtual void Output(const std::string& text) = 0;
    // Reads and removes at most kPortInputChunk waiting characters.
    virtual std::string Input() = 0;
    // Characters waiting to be read.
    virtual std::size_t InBufferCount() const = 0;

    virtual bool CDHolding() const = 0;
    virtual bool CTSHolding() const = 0;

    // The port's one event (OnComm): called with the event's code.
    void SetEventHandler(std::function<void(int code)> handler) { handler_ = std::move(handler); }

protected:
    void RaiseEvent(int code)
    {
        if (handler_) handler_(code);
    }

private:
    std::function<void(int)> handler_;
};

} // namespace kestro
