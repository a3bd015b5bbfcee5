#pragma once
// What the Modem Setup dialog holds and does: the list of modem models, the
// initialization and clear strings, and the serial device that stands for the
// chosen port. Closing (by OK or the close box) always stores what it holds.
#include "modem_table.h"

#include <string>
#include <vector>

namespace kestro {

class KestroGame;

inline constexpr const char* kDefaultInitString = "AT&F&C1&D2X4";
inline constexpr const char* kDefaultClearString = "ATZ";

// A serial device that exists on the machine, as the system lists it.
struct SerialDeviceInfo {
    std::string path;         // "/dev/ttyUSB0"
    std::string description;  // the system's own words for it; may be empty
};

// One entry of the device list: the path stored for it ("" for the port's
// standard device) and the text shown.
struct DeviceChoice {
    std::string path;
    std::string text;
};

class ModemSetupForm {
public:
    // `port` is the port whose device the dialog shows (the connection dialog's
    // choice); 0 takes the port stored under "COMPort".
    explicit ModemSetupForm(KestroGame& game, int port = 0);

    // The serial devices that exist; the window asks the system before Load.
    void SetAvailableDevices(std::vector<SerialDeviceInfo> devices);

    // Fills the list and the boxes from the store.
    void Load();

    // A model chosen in cboModems: its string goes into the initialization box.
    // Positions outside the list change nothing.
    void SelectModem(int index);
    // Text typed into the boxes.
    void SetInitString(const std::string& text);
    void SetClearString(const std::string& text);
    // An entry chosen in the device list; outside the list changes nothing.
    void SelectDevice(int index);

    void ClickOk();
    // The close box, and the end of OK: the closing rules, then the store.
    void Close();

    int port() const { return port_; }
    const std::vector<ModemModel>& ModemTable() const { return ModemTable_; }
    const std::vector<std::string>& modemNames() const { return modemNames_; }
    int selectedModem() const { return selectedModem_; }
    const std::string& initString() const { return txtInitString_; }
    const std::string& clearString() const { return txtClearString_; }
    const std::vector<DeviceChoice>& devices() const { return devices_; }
    int selectedDevice() const { return selectedDevice_; }
    bool Loading() const { return Loading_; }
    bool closed() const { return closed_; }

private:
    void FillModemStringsArray();
    void cboModemsClick();
    void FillDeviceList();

    KestroGame& game_;
    int port_ = 1;
    std::vector<SerialDeviceInfo> available_;
    std::vector<ModemModel> ModemTable_;
    std::vector<std::string> modemNames_;
    int selectedModem_ = -1;
    std::string txtInitString_;
    std::string txtClearString_;
    std::vector<DeviceChoice> devices_;
    int selectedDevice_ = 0;
    std::string storedDevice_;
    bool Loading_ = false;
    bool closed_ = false;
};

} // namespace kestro
