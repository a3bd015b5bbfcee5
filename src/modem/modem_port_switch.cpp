#include "modem_port_switch.h"

namespace kestro {

ModemPortSwitch::ModemPortSwitch(ModemPort& serial, ModemPort& builtIn) : serial_(serial), builtIn_(builtIn)
{
    number_ = serial_.CommPort();
    // An event of the port not chosen (a late one, after a switch) goes nowhere.
    serial_.SetEventHandler([this](int code) {
        if (!builtInChosen()) PassOn(code);
    });
    builtIn_.SetEventHandler([this](int code) {
        if (builtInChosen()) PassOn(code);
    });
}

ModemPortSwitch::~ModemPortSwitch()
{
    serial_.SetEventHandler(nullptr);
    builtIn_.SetEventHandler(nullptr);
}

void ModemPortSwitch::SetCommPort(int number)
{
    const bool toBuiltIn = number == kInternetPortNumber;
    if (toBuiltIn != builtInChosen()) {
        ModemPort& from = chosen();
        if (from.IsOpen()) from.Close();
        ModemPort& to = toBuiltIn ? builtIn_ : serial_;
        const std::string settings = from.Settings();
        // Numbers 1 .. 4 are the serial port's own; it refuses others when opened.
        to.SetCommPort(number);
        number_ = number;
        try {
            to.SetSettings(settings);
        } catch (...) {
            // Settings the other port accepted but this one cannot read keep its own.
        }
        return;
    }
    chosen().SetCommPort(number);
    number_ = number;
}

void ModemPortSwitch::PassOn(int code)
{
    const auto raise = [this, code] { RaiseEvent(code); };
    if (dispatcher_)
        dispatcher_(raise);
    else
        raise();
}

void ModemPortSwitch::SetSettings(const std::string& settings) { chosen().SetSettings(settings); }

} // namespace kestro
