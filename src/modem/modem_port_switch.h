#pragma once
// The game's one port (commModem) in front of the two it can be: the serial port
// for port numbers 1 to 4 and the built-in network modem for port 5 ("Internet").
// Every call goes to the port the number chooses, and only that port's events
// reach the game. The line settings follow the choice.
#include "modem_port.h"

#include <functional>
#include <string>

namespace kestro {

// The port number of the built-in modem in the connection dialog's list.
inline constexpr int kInternetPortNumber = 5;

class ModemPortSwitch : public ModemPort {
public:
    // Both ports must outlive the switch; it takes over their event handlers.
    ModemPortSwitch(ModemPort& serial, ModemPort& builtIn);
    ~ModemPortSwitch() override;
    ModemPortSwitch(const ModemPortSwitch&) = delete;
    ModemPortSwitch& operator=(const ModemPortSwitch&) = delete;

    // Chooses the port. Choosing the other one while the chosen one is open
    // closes that one first (the number changes only on a closed port).
    void SetCommPort(int number) override;
    int CommPort() const override { return number_; }
    void SetSettings(const std::string& settings) override;
    std::string Settings() const override { return chosen().Settings(); }
    void Open() override { chosen().Open(); }
    void Close() override { chosen().Close(); }
    bool IsOpen() const override { return chosen().IsOpen(); }
    void Output(const std::string& text) override { chosen().Output(text); }
    std::string Input() override { return chosen().Input(); }
    std::size_t InBufferCount() const override { return chosen().InBufferCount(); }
    bool CDHolding() const override { return chosen().CDHolding(); }
    bool CTSHolding() const override { return chosen().CTSHolding(); }

    bool builtInChosen() const { return number_ == kInternetPortNumber; }

    // Runs each event passed on (the window runs it as one of its events and
    // repaints after it); without one, events are passed on directly.
    using Dispatcher = std::function<void(const std::function<void()>& raise)>;
    void SetDispatcher(Dispatcher dispatcher) { dispatcher_ = std::move(dispatcher); }

private:
    ModemPort& chosen() { return builtInChosen() ? builtIn_ : serial_; }
    const ModemPort& chosen() const { return builtInChosen() ? builtIn_ : serial_; }

    void PassOn(int code);

    Dispatcher dispatcher_;
    ModemPort& serial_;
    ModemPort& builtIn_;
    int number_ = 1;
};

} // namespace kestro
