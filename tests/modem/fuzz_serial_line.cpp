// Fuzzes what the serial port reads from outside: the line settings text, a
// device path from the store, and the received characters that the result code
// watcher follows for the carrier. Nothing may crash, a parsed line settings text
// must print back to an equal one, a path taken as a device stays under /dev/
// with no step out of it, the watcher reports each change of the carrier, and
// whatever a frame holds never moves the carrier of a call.
// Built with KESTRO_LIBFUZZER it is a libFuzzer target; otherwise a program that
// replays seeds and a fixed number of seeded random inputs.
#include "modem/modem_frames.h"
#include "modem/serial_line.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace kestro;

namespace {

[[noreturn]] void Fail(const char* what, std::string_view input)
{
    std::fprintf(stderr, "fuzz_serial_line: %s\ninput (%zu bytes): ", what, input.size());
    for (unsigned char c : input) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

std::string Print(const LineSettings& line)
{
    static const char parity[] = {'n', 'e', 'o', 'm', 's'};
    static const char* const stop[] = {"1", "1.5", "2"};
    return std::to_string(line.baudRate) + "," + parity[int(line.parity)] + "," + std::to_string(line.dataBits) +
           "," + stop[int(line.stopBits)];
}

long parsedCount = 0;
long pathCount = 0;
long carrierChanges = 0;

void RunOne(std::string_view input)
{
    if (const auto line = ParseLineSettings(input)) {
        ++parsedCount;
        const auto again = ParseLineSettings(Print(*line));
        if (!again || again->baudRate != line->baudRate || again->parity != line->parity ||
            again->dataBits != line->dataBits || again->stopBits != line->stopBits)
            Fail("a parsed line settings text does not print back", input);
    }

    if (IsSerialDevicePath(input)) {
        ++pathCount;
        if (input.substr(0, 5) != "/dev/" || input.find("/../") != std::string_view::npos ||
            input.find("/./") != std::string_view::npos || input.find("//") != std::string_view::npos ||
            input.back() == '/' || input.size() > 128)
            Fail("a path outside /dev/ was taken for a device", input);
        for (unsigned char c : input)
            if (c < 0x21 || c > 0x7e || c == '%' || c == '\\') Fail("a device path with a strange character", input);
    }

    // A \x01 stands for the line going quiet there.
    ResultCodeWatcher watcher;
    bool carrier = false;
    for (char c : input) {
        const bool changed = c == '\x01' ? watcher.LineQuiet() : watcher.Take(c);
        if (changed == (watcher.carrier() == carrier)) Fail("a change reported wrongly", input);
        carrier = watcher.carrier();
        carrierChanges += changed ? 1 : 0;
    }

    // The input as the body of a frame during a call (its markers left out, as
    // the other copy writes it): the carrier stays on through it.
    const std::string body = WithoutMarkers(std::string(input));
    if (body.size() + kLongestMarker < kMaxFrameBytes) {
        ResultCodeWatcher inCall;
        const std::string kind = input.size() % 2 ? "Kestro" : "Message";
        const std::string stream = "CONNECT\r\nzxzStart" + kind + "xzx" + body + "zxzEnd" + kind + "xzx";
        for (char c : stream) inCall.Take(c);
        if (!inCall.carrier()) Fail("a frame's text dropped the carrier", input);
    }
}

} // namespace

#ifdef KESTRO_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RunOne(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
#else
int main(int argc, char** argv)
{
    const long randomInputs = argc > 1 ? std::atol(argv[1]) : 200000;
    const std::vector<std::string> seeds = {
        "19200,n,8,1", "2400,E,7,2", "14400,n,8,1.5", "19200,n,8,1,", "9600,x,8,1", "",
        "/dev/ttyS0", "/dev/ttyUSB0", "/dev/serial/by-id/usb-x:y-if00", "/dev/../etc/passwd", "/dev//x", "/dev/.",
        "\r\nCONNECT 19200\r\n", "\r\nNO CARRIER\r\n", "CONNECT 14400/ARQ\rNO CARRIER\n",
        std::string(100, 'z') + "\rCONNECT\r",
        "CONNECT\r\nzxzStartMessagexzxhi\r\nNO CARRIER\r\nzxzEndMessagexzx\r\nNO CARRIER\r\n",
        "CONNECT\r\nZXZSTARTKESTROXZXROLL=1\r\nNO CARRIER\r\n\x01", "zxzStartMessagexzxzEndMessagexzx\r\nNO CARRIER\n",
    };
    for (const std::string& seed : seeds) RunOne(seed);

    // Random inputs made mostly of the pieces these texts are built from.
    const std::vector<std::string> pieces = {
        "19200", "2400", "14400", "9600", ",", "n", "E", "o", "8", "7", "1", "1.5", "2", "/dev/", "tty", "S0",
        "USB", "/", "..", ".", ":", "-", "CONNECT", " 19200", "NO CARRIER", "\r", "\n", " ", "OK", "RING",
        "zxzStartKestroxzx", "zxzEndKestroxzx", "zxzStartMessagexzx", "zxzEndMessagexzx", "ZXZENDKESTROXZX",
        "zxzStart", "Kestroxzx", "zxz", "xzx", std::string(1, '\0'), "\x01", "\xff",
    };
    std::mt19937_64 random(20240601);
    for (long n = 0; n < randomInputs; ++n) {
        std::string input;
        if (random() % 3 == 0) {
            // Four fields, as the port is given them, now and then with a piece more.
            static const char* const fields[4][6] = {{"19200", "2400", "14400", "9600", "115200", "0"},
                                                     {"n", "E", "o", "m", "S", "x"},
                                                     {"8", "7", "5", "6", "9", "88"},
                                                     {"1", "1.5", "2", "3", "", "1.0"}};
            for (int f = 0; f < 4; ++f) input += std::string(f ? "," : "") + fields[f][random() % 6];
        }
        const int parts = int(random() % 12) / (input.empty() ? 1 : 6);
        for (int p = 0; p < parts; ++p) {
            if (random() % 4 == 0) input.push_back(char(random() % 256));
            else input += pieces[random() % pieces.size()];
        }
        if (random() % 50 == 0) input += std::string(random() % 300, char('a' + random() % 26)) + "\r";
        RunOne(input);
    }
    std::printf("fuzz_serial_line: %zu seeds and %ld random inputs; %ld line settings parsed, %ld device paths "
                "taken, %ld carrier changes\n",
                seeds.size(), randomInputs, parsedCount, pathCount, carrierChanges);
    std::printf("%ld passed, 0 failed\n", long(seeds.size()) + randomInputs);
    return 0;
}
#endif
