/*
 * Holds the parts of serial line handling that work on text alone. ParseLineSettings cuts a
 * settings text into four fields and refuses it at the first bad one. SerialDeviceForPort turns a
 * port number into a device path, letting a stored choice through only if IsSerialDevicePath
 * accepts it. ResultCodeWatcher is fed one character at a time through Take and keeps the carrier
 * state, with frames and lines tracked side by side; LineQuiet and Reset change that state from
 * outside the stream.
 */
#include "serial_line.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace kestro {

namespace {

// Cuts the field off the front of `text`, which then starts behind the comma. `more` tells that a
// comma was there, so "8," gives "8" with `more` set and leaves an empty field to come.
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
    // AllDigits refuses an empty field, which makes front() valid, and six digits at most keep
    // std::stoi within the range of int.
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
    // A comma behind the stop bits means a fifth field, even an empty one.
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
    // Without the leading slash the steps of /dev/ttyS0 are "dev" and "ttyS0"; with it the first
    // step would be empty and each path refused. A slash at the end still leaves an empty last
    // step and is refused.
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

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The length of the marker of `markers` that `tail` ends with, letter case
// ignored, when it lies wholly within the last `since` characters; 0 when none.
std::size_t MarkerEnding(std::string_view tail, std::size_t since,
                         std::initializer_list<std::string_view> markers)
{
    for (const std::string_view marker : markers) {
        // The test against `since` keeps characters that already served the last marker from being
        // used again for the next.
        if (marker.size() > tail.size() || marker.size() > since) continue;
        const std::string_view end = tail.substr(tail.size() - marker.size());
        if (std::equal(end.begin(), end.end(), marker.begin(),
                       [](char a, char b) { return LowerAscii(a) == LowerAscii(b); }))
            return marker.size();
    }
    return 0;
}

} // namespace

bool ResultCodeWatcher::Take(char c)
{
    const bool before = carrier_;
    tail_.push_back(c);
    if (tail_.size() > kLongestMarker) tail_.erase(0, 1);
    // Stops one above kMaxFrameBytes, which is enough for the length test below and cannot
    // overflow on an endless stream.
    if (sinceMarker_ <= kMaxFrameBytes) ++sinceMarker_;

    if (!inFrame_) {
        if (const std::size_t start = MarkerEnding(tail_, sinceMarker_, {kGameStartMarker, kChatStartMarker})) {
            // The line in front ends where the frame begins; the marker, all but
            // this last character already in the line, is no part of it.
            line_.resize(line_.size() - std::min(line_.size(), start - 1));
            // Must run before inFrame_ is set: a NO CARRIER in front of the frame is the modem's
            // own and drops the carrier at once, while inside a frame it would only be remembered.
            EndLine();
            inFrame_ = true;
            lossInFrame_ = false;
            sinceMarker_ = 0;
            return carrier_ != before;
        }
        // An end marker with no frame is passed over, as the link passes it.
        if (MarkerEnding(tail_, sinceMarker_, {kGameEndMarker, kChatEndMarker})) sinceMarker_ = 0;
    } else if (MarkerEnding(tail_, sinceMarker_, {kGameEndMarker, kChatEndMarker})) {
        // A complete frame shows that the line held, so a NO CARRIER within it was the player's
        // text and is dropped. Clearing the line keeps the marker out of the one that follows.
        inFrame_ = false;
        lossInFrame_ = false;
        sinceMarker_ = 0;
        line_.clear();
        overlong_ = false;
        return false;
    } else if (sinceMarker_ > kMaxFrameBytes) {
        // The character still goes through the line handling below, and a carrier lost here is
        // reported by the comparison with `before`.
        GiveUpFrame();
    }

    // A carriage return with a line feed ends two lines, the second of them empty, which matches
    // no code.
    if (c == '\r' || c == '\n') {
        EndLine();
        return carrier_ != before;
    }
    if (overlong_) return carrier_ != before;
    // The 64th character still fits; the 65th marks the line as too long, and the rest is skipped
    // up to the line's end.
    if (line_.size() == kLongestResultCode) {
        overlong_ = true;
        line_.clear();
    } else {
        line_.push_back(c);
    }
    return carrier_ != before;
}

void ResultCodeWatcher::EndLine()
{
    if (!overlong_) {
        const std::string code = Upper(Trim(line_));
        if (code == "NO CARRIER") {
            if (inFrame_) lossInFrame_ = true;
            else carrier_ = false;
        } else if (!inFrame_ && code.rfind("CONNECT", 0) == 0 &&
                   (code.size() == 7 || code[7] == ' ' || code[7] == '/')) {
            // The character behind the word must be a blank or a slash if there is one: "CONNECT
            // 9600" counts, "CONNECTED" does not.
            carrier_ = true;
        }
    }
    line_.clear();
    overlong_ = false;
}

void ResultCodeWatcher::GiveUpFrame()
{
    if (lossInFrame_) carrier_ = false;
    inFrame_ = false;
    lossInFrame_ = false;
    // The line under way began inside what looked like a frame.
    line_.clear();
    // Marking the line as too long makes Take skip its remainder, so the tail of a frame's text
    // cannot pass for a result code.
    overlong_ = true;
}

bool ResultCodeWatcher::LineQuiet()
{
    // A quiet spell in a frame without a remembered loss may be a mere pause, so the frame stays
    // open.
    if (!inFrame_ || !lossInFrame_) return false;
    const bool before = carrier_;
    GiveUpFrame();
    return carrier_ != before;
}

void ResultCodeWatcher::Reset()
{
    line_.clear();
    tail_.clear();
    // The highest count stands for no marker taken yet, so it never holds back the first marker.
    sinceMarker_ = kMaxFrameBytes + 1;
    overlong_ = false;
    carrier_ = false;
    inFrame_ = false;
    lossInFrame_ = false;
}

} // namespace kestro
