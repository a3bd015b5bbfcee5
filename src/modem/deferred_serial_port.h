#pragma once
// The game's serial port before the real one exists: it stands closed on port 1
// with the initial line settings and makes the real port the first time a call
// needs it (a change of number or settings, an open, a write), then passes every
// call and every event through. Until then the questions (open? carrier?
// waiting characters?) are answered as a closed port answers them, so a game
// that never uses the port never makes one.
#include "modem_port.h"

#include <functional>
#include <memory>
#include <string>

namespace kestro {

class DeferredSerialPort : public ModemPort {
public:
    // Makes the real port; may throw KestroError when there is none to be had,
    // which the call that needed the port then throws.
    using Maker = std::function<std::unique_ptr<ModemPort>()>;

    explicit DeferredSerialPort(Maker make);
    ~DeferredSerialPort() override;
    DeferredSerialPort(const DeferredSerialPort&) = delete;
    DeferredSerialPort& operator=(const DeferredSerialPort&) = delete;

    void SetCommPort(int number) override { Real().SetCommPort(number); }
    int CommPort() const override;
    void SetSettings(const std::string& settings) override { Real().SetSettings(settings); }
    std::string Settings() const override;
    void Open() override { Real().Open(); }
    void Close() override;
    bool IsOpen() const override { return real_ && real_->IsOpen(); }
    void Output(const std::string& text) override { Real().Output(text); }
    std::string Input() override;
    std::size_t InBufferCount() const override { return real_ ? real_->InBufferCount() : 0; }
    bool CDHolding() const override { return real_ && real_->CDHolding(); }
    bool CTSHolding() const override { return real_ && real_->CTSHolding(); }

    // Whether the real port has been made.
    bool made() const { return real_ != nullptr; }

private:
    ModemPort& Real();

    Maker make_;
    std::unique_ptr<ModemPort> real_;
};

} // namespace kestro
