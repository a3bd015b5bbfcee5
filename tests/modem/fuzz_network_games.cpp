// Fuzzes what the network's service discovery hands the connection dialog: an
// instance name, a host name, an address and a port, as any machine on the
// network may send them. Nothing may crash; every entry's name is printable
// and as short as a player's name, its host a plain label, its dial text one
// that fits the phone number box and that the modem reads back with the same
// port; the list never holds more than its bound.
// Built with KESTRO_LIBFUZZER it is a libFuzzer target; otherwise a program that
// replays seeds and a fixed number of seeded random inputs.
#include "modem/connect_form.h"
#include "modem/hayes/dial_string.h"
#include "modem/network_games.h"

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
    std::fprintf(stderr, "fuzz_network_games: %s\ninput (%zu bytes): ", what, input.size());
    for (unsigned char c : input) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

long takenCount = 0;
NetworkGames shared(kMaxPhoneChars);  // kept across inputs, so that it fills

void Check(const NetworkGame& game, std::string_view input)
{
    for (unsigned char c : game.name)
        if (c < 0x20 || c == 0x7f) Fail("a control character in a name", input);
    if (game.name.empty() || game.name.size() > kMaxConnectNameChars * 4) Fail("a name of a bad length", input);
    if (game.host.empty() || game.host.size() > kMaxServiceNameBytes) Fail("a host of a bad length", input);
    for (char c : game.host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) Fail("a strange host", input);
    if (game.dial.size() > kMaxPhoneChars) Fail("a dial text longer than the box", input);
    const auto parsed = ParseDialString(game.dial);
    if (!parsed) Fail("a dial text the modem does not read", input);
    if (game.dial.find('%') != std::string::npos && game.dial.front() != '[') Fail("a stray percent", input);
}

// The input split at NUL bytes: service, host, address, port, interface, family.
void RunOne(std::string_view input)
{
    std::vector<std::string> fields(6);
    std::size_t field = 0;
    for (char c : input) {
        if (c == '\0' && field + 1 < fields.size()) ++field;
        else fields[field] += c;
    }
    NetworkGameSighting sighting;
    sighting.key.service = fields[0];
    sighting.host = fields[1];
    sighting.address = fields[2];
    sighting.port = fields[3].empty() ? 29870 : std::atoi(fields[3].substr(0, 9).c_str());
    sighting.key.interfaceIndex = fields[4].empty() ? 2 : std::atoi(fields[4].substr(0, 9).c_str());
    sighting.key.ipv6 = !fields[5].empty();
    NetworkGames games(kMaxPhoneChars);
    if (games.Add(sighting)) {
        ++takenCount;
        if (games.Entries().size() != 1) Fail("a taken sighting gave no entry", input);
        Check(games.Entries()[0], input);
        if (ParseDialString(games.Entries()[0].dial)->port != sighting.port) Fail("the port changed", input);
    } else if (!games.Entries().empty()) {
        Fail("a dropped sighting left an entry", input);
    }
    shared.Add(sighting);
    if (shared.size() > kMaxNetworkGames) Fail("the list grew past its bound", input);
    if (input.size() % 7 == 0) shared.Remove(sighting.key);
    for (const NetworkGame& game : shared.Entries()) Check(game, input);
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
    const long randomInputs = argc > 1 ? std::atol(argv[1]) : 100000;
    using namespace std::string_literals;
    const std::vector<std::string> seeds = {
        "Ann\0ann.local\0" "192.168.1.10\0" "29870"s, "Bob\0bob.local\0fe80::1\0" "2000\0" "3\0" "6"s,
        "Bob\0bob.local\0fe80::a8c1:abff:fe12:3456\0" "2000\0" "3\0" "6"s, "\xff\xfe\0x\0" "1.2.3.4"s,
        "A\r\n\0%s.local\0::1\0" "65535\0" "0\0" "6"s, "Ann\0-x\0" "10.0.0.1\0" "0"s, ""s,
    };
    for (const std::string& seed : seeds) RunOne(seed);
    const std::vector<std::string> pieces = {
        "Ann", "Bob", ".local", ".", "..", "-", "_", "%", "%s", "/", "[", "]", ":", "::", "fe80", "2001:db8", "1",
        "10", "255", "256", "0", "192.168.", "29870", "65535", "65536", "\r", "\n", " ", "\x7f", "\xc3\xa9", "\xff",
        std::string(1, '\0'), "a", "z9",
    };
    std::mt19937_64 random(20261218);
    for (long n = 0; n < randomInputs; ++n) {
        std::string input;
        if (random() % 3 != 0) {
            // Six fields, each mostly what such a field holds, now and then broken.
            static const std::vector<std::vector<std::string>> fields = {
                {"Ann", "Bob", " #2", "\xc3\xa9", "\r", "%n", "x", "\xff"},
                {"ann", "-", ".local", ".", "_x", "9w", "%s", "/", "a b"},
                {"192.168.1.", "10", ".", "256", "0", "01", "fe80::", "2001:db8::", "1", "a8c1:abff:fe12:3456", ":"},
                {"29870", "1", "65535", "65536", "0", "-1", "x"},
                {"2", "0", "-3", "99999999999"},
                {"", "6"},
            };
            for (std::size_t f = 0; f < fields.size(); ++f) {
                if (f) input.push_back('\0');
                const int count = 1 + int(random() % 4);
                for (int p = 0; p < count; ++p) input += fields[f][random() % fields[f].size()];
            }
            RunOne(input);
            continue;
        }
        const int parts = int(random() % 16);
        for (int p = 0; p < parts; ++p) {
            if (random() % 5 == 0) input.push_back(char(random() % 256));
            else input += pieces[random() % pieces.size()];
        }
        if (random() % 40 == 0) input += std::string(random() % 300, char('a' + random() % 26));
        RunOne(input);
    }
    std::printf("fuzz_network_games: %zu seeds and %ld random inputs; %ld sightings taken, %zu kept at the end\n",
                seeds.size(), randomInputs, takenCount, shared.size());
    std::printf("%ld passed, 0 failed\n", long(seeds.size()) + randomInputs);
    return 0;
}
#endif
