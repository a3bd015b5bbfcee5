#include "serial_line.h"

#include <algorithm>
#include <cctype>

namespace kestro {

namespace {

std::string_view NextField(std::string_view& text, bool& more)
{
    const std::size_t comma = text.find(',');
    more = comma != std::string_view::npos;
    const std::string_view field = more ? text.substr(0, comma) : text;
    text = more ? text.substr(comma + 1) : std::string_view{};
    return field;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<LineSettings> ParseLineSettings(std::string_view text)
{
    LineSettings settings;
    bool more = false;

    const std::string_view speed = NextField(text, more);
    if (!more || !AllDigits(speed) || speed.size() > 6 || speed.front() == '0') return std::nullopt;
    settings.baudRate = std::stoi(std::string(speed));
    if (std::find(std::begin(kLineSpeeds), std::end(kLineSpeeds), settings.baudRate) == std::end(kLineSpeeds))
        return std::nullopt;

    const std::string_view parity = NextField(text, more);
    if (!more || parity.size() != 1) return std::nullopt;
    switch (std::tolower(static_cast<unsigned char>(parity.front()))) {
    case 'n': settings.parity = Parity::None; break;
    case 'e': settings.parity = Parity::Even; break;
    case 'o': settings.parity = Parity::Odd; break;
    case 'm': settings.parity = Parity::Mark; break;
    case 's': settings.parity = Parity::Space; break;
    default: return std::nullopt;
    }

    const std::string_view dataBits = NextField(text, more);
    if (!more || dataBits.size() != 1 || dataBits.front() < '5' || dataBits.front() > '8') return std::nullopt;
    settings.dataBits = dataBits.front() - '0';

    const std::string_view stopBits = NextField(text, more);
    if (more) return std::nullopt;
    if (stopBits == "1") settings.stopBits = StopBits::One;
    else if (stopBits == "1.5") settings.stopBits = StopBits::OneAndHalf;
    else if (stopBits == "2") settings.stopBits = StopBits::Two;
    else return std::nullopt;
    return settings;
}

std::string SerialDeviceKey(int port) { return "COMPort" + std::to_string(port) + "Device"; }

std::string DefaultSerialDevice(int port)
{
    if (port < 1) return {};
    return "/dev/ttyS" + std::to_string(port - 1);
}

bool IsSerialDevicePath(std::string_view path)
{
    constexpr std::string_view kDev = "/dev/";
    if (path.size() > 128 || path.size() <= kDev.size() || path.substr(0, kDev.size()) != kDev) return false;
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-' || c == '+' || c == ':' || c == '/';
    };
    if (!std::all_of(path.begin(), path.end(), allowed)) return false;
    std::string_view rest = path.substr(1);
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view step = rest.substr(0, slash);
        if (step.empty() || step == "." || step == "..") return false;
        if (slash == std::string_view::npos) return true;
        rest = rest.substr(slash + 1);
    }
}

std::optional<std::string> SerialDeviceForPort(SettingsStore& settings, int port)
{
    if (port < 1) return std::nullopt;
    const std::string chosen = settings.ReadSetting("Modem", SerialDeviceKey(port), "");
    if (chosen.empty()) return DefaultSerialDevice(port);
    if (!IsSerialDevicePath(chosen)) return std::nullopt;
    return chosen;
}

bool ResultCodeWatcher::Take(char c)
{
    if (c == '\r' || c == '\n') {
        const bool before = carrier_;
        EndLine();
        return carrier_ != before;
    }
    if (overlong_) return false;
    if (line_.size() == kLongestResultCode) {
        overlong_ = true;
        line_.clear();
        return false;
    }
    line_.push_back(c);
    return false;
}

void ResultCodeWatcher::EndLine()
{
    if (!overlong_) {
        const std::string code = Upper(Trim(line_));
        if (code == "NO CARRIER") {
            carrier_ = false;
        } else if (code.rfind("CONNECT", 0) == 0 &&
                   (code.size() == 7 || code[7] == ' ' || code[7] == '/')) {
            carrier_ = true;
        }
    }
    line_.clear();
    overlong_ = false;
}

void ResultCodeWatcher::Reset()
{
    line_.clear();
    overlong_ = false;
    carrier_ = false;
}

} // namespace kestro
