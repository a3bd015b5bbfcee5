/*
 * Calls that set up, open or write to the port go through Real(), which makes it once; Close and
 * the queries fall back to fixed behaviour while real_ is null.
 */
#include "deferred_serial_port.h"

#include "serial_line.h"

namespace kestro {

DeferredSerialPort::DeferredSerialPort(Maker make) : make_(std::move(make)) {}

DeferredSerialPort::~DeferredSerialPort()
{
    // The handler captures this, so it is removed before real_ is destroyed.
    if (real_) real_->SetEventHandler(nullptr);
}

int DeferredSerialPort::CommPort() const { return real_ ? real_->CommPort() : kSerialPortInitialNumber; }

std::string DeferredSerialPort::Settings() const
{
    return real_ ? real_->Settings() : std::string(kSerialPortInitialSettings);
}

void DeferredSerialPort::Close()
{
    if (real_) real_->Close();
}

std::string DeferredSerialPort::Input() { return real_ ? real_->Input() : std::string(); }

ModemPort& DeferredSerialPort::Real()
{
    if (!real_) {
        // A throw leaves real_ null, so the next call needing the port tries again.
        real_ = make_();
        real_->SetEventHandler([this](int code) { RaiseEvent(code); });
    }
    return *real_;
}

} // namespace kestro
