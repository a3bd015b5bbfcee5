#include "modem_setup_form.h"

#include "game/kestro_game.h"
#include "game/text.h"
#include "serial_line.h"

#include <algorithm>
#include "game/translation.h"

namespace kestro {

namespace {

constexpr std::size_t kLongestDescription = 60;

// The system's description of a device, fit for one line of a list.
std::string OneLine(const std::string& text)
{
    std::string line;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        line.push_back(byte < 0x20 || byte == 0x7f ? ' ' : c);
    }
    return LeftChars(line, kLongestDescription);
}

} // namespace

ModemSetupForm::ModemSetupForm(KestroGame& game, int port) : game_(game), port_(port)
{
    if (port_ < 1) {
        // The connection dialog's stored port list position (0 .. 3 for ports 1 .. 4).
        port_ = 1;
        try {
            const int index = TextToInteger(game_.settings().ReadSetting("Modem", "COMPort", "0"));
            if (index >= 0 && index < 99) port_ = index + 1;
        } catch (const KestroError&) {
            // The connection dialog reports a bad stored port; here port 1 is shown.
        }
    }
}

void ModemSetupForm::SetAvailableDevices(std::vector<SerialDeviceInfo> devices) { available_ = std::move(devices); }

void ModemSetupForm::Load()
{
    Loading_ = true;
    closed_ = false;
    FillModemStringsArray();
    modemNames_.clear();
    for (const ModemModel& model : ModemTable_) modemNames_.emplace_back(model.name);

    game_.host().SetBusyPointer(true);
    // A stored position that is no position of the list is reported; the list then
    // shows the first model, so that closing stores a valid position again.
    int stored = -1;
    game_.ReportingErrors([&] {
        const int index = TextToInteger(game_.settings().ReadSetting("Modem", "ModemName", "0"));
        if (index < 0 || index >= int(ModemTable_.size())) throw KestroError::SubscriptOutOfRange();
        stored = index;
    });
    SelectModem(stored >= 0 ? stored : 0);

    txtClearString_ = game_.settings().ReadSetting("Modem", "ClearString", kDefaultClearString);
    // Read after the model's string, so that a string edited earlier wins.
    txtInitString_ = game_.settings().ReadSetting("Modem", "InitString", kDefaultInitString);

    FillDeviceList();
    Loading_ = false;
    game_.host().SetBusyPointer(false);
}

void ModemSetupForm::FillModemStringsArray()
{
    game_.host().SetBusyPointer(true);
    ModemTable_.assign(kModemTable.begin(), kModemTable.end());
    game_.host().SetBusyPointer(false);
}

void ModemSetupForm::FillDeviceList()
{
    devices_.clear();
    const std::string standard = DefaultSerialDevice(port_);
    devices_.push_back({"", Tr("%1 (standard)", standard)});
    std::vector<SerialDeviceInfo> found = available_;
    std::sort(found.begin(), found.end(),
              [](const SerialDeviceInfo& a, const SerialDeviceInfo& b) { return a.path < b.path; });
    for (const SerialDeviceInfo& device : found) {
        if (device.path == standard || !IsSerialDevicePath(device.path)) continue;
        if (std::any_of(devices_.begin(), devices_.end(),
                        [&](const DeviceChoice& choice) { return choice.path == device.path; }))
            continue;
        const std::string description = OneLine(device.description);
        devices_.push_back({device.path, description.empty() ? device.path : device.path + " (" + description + ")"});
    }

    selectedDevice_ = 0;
    storedDevice_ = game_.settings().ReadSetting("Modem", SerialDeviceKey(port_), "");
    if (storedDevice_.empty()) return;
    if (!IsSerialDevicePath(storedDevice_)) {
        game_.ReportingErrors([] { throw KestroError::TypeMismatch(); });
        return;
    }
    const auto chosen = std::find_if(devices_.begin(), devices_.end(),
                                     [&](const DeviceChoice& choice) { return choice.path == storedDevice_; });
    if (chosen != devices_.end()) {
        selectedDevice_ = int(chosen - devices_.begin());
    } else if (storedDevice_ == standard) {
        // Chosen by name, it is the standard device all the same.
        devices_.front().path = storedDevice_;
    } else {
        // Unplugged for now: the choice is kept until the player makes another.
        devices_.push_back({storedDevice_, Tr("%1 (not found)", storedDevice_)});
        selectedDevice_ = int(devices_.size()) - 1;
    }
}

void ModemSetupForm::SelectModem(int index)
{
    if (index < 0 || index >= int(ModemTable_.size())) return;
    selectedModem_ = index;
    cboModemsClick();
}

void ModemSetupForm::cboModemsClick() { txtInitString_ = ModemTable_[selectedModem_].initString; }

void ModemSetupForm::SetInitString(const std::string& text) { txtInitString_ = text; }

void ModemSetupForm::SetClearString(const std::string& text) { txtClearString_ = text; }

void ModemSetupForm::SelectDevice(int index)
{
    if (index < 0 || index >= int(devices_.size())) return;
    selectedDevice_ = index;
}

void ModemSetupForm::ClickOk() { Close(); }

void ModemSetupForm::Close()
{
    if (closed_) return;
    closed_ = true;
    if (ModemTable_.empty()) return;  // never loaded: nothing to store
    if (txtInitString_.empty()) SelectModem(0);
    if (txtClearString_.empty()) txtClearString_ = kDefaultClearString;
    SettingsStore& settings = game_.settings();
    settings.WriteSetting("Modem", "ModemName", std::to_string(selectedModem_));
    settings.WriteSetting("Modem", "InitString", txtInitString_);
    settings.WriteSetting("Modem", "ClearString", txtClearString_);
    const std::string& device = devices_.empty() ? storedDevice_ : devices_[selectedDevice_].path;
    if (device != storedDevice_) settings.WriteSetting("Modem", SerialDeviceKey(port_), device);
}

} // namespace kestro
