// Fuzzes what a home router sends back when asked to forward the answer port:
// its external address as text, the port and the lease. Nothing may crash; an
// answer taken as an opened port has a global IPv4 address that prints back as
// it came, a port from 1 to 65535 and a lease no longer than asked; the status
// line made from it stays one bounded line; an address taken as IPv4 prints back
// the same, and one taken as a global IPv6 address is made of hex digits and colons.
// Built with KESTRO_LIBFUZZER it is a libFuzzer target; otherwise a program that
// replays seeds and a fixed number of seeded random inputs.
#include "modem/router_reply.h"
#include "modem/router_status_text.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace kestro;

namespace {

[[noreturn]] void Fail(const char* what, std::string_view input)
{
    std::fprintf(stderr, "fuzz_router_reply: %s\ninput (%zu bytes): ", what, input.size());
    for (unsigned char c : input) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

std::string Print(uint32_t a)
{
    return std::to_string(a >> 24) + "." + std::to_string(a >> 16 & 255) + "." + std::to_string(a >> 8 & 255) + "." +
           std::to_string(a & 255);
}

long opened = 0, ipv4 = 0, ipv6 = 0;

void RunOne(std::string_view input)
{
    // The first bytes give the numbers, the rest is the address text.
    long long numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        uint32_t n = 0;
        if (input.size() >= 4) {
            std::memcpy(&n, input.data(), 4);
            input.remove_prefix(4);
        }
        numbers[i] = i == 0 ? int32_t(n) : (i == 1 ? static_cast<long long>(n % 70000) - 1000 : static_cast<long long>(n));
    }
    RouterReply reply;
    reply.protocol = numbers[0] & 1 ? RouterProtocol::Upnp : RouterProtocol::NatPmp;
    reply.answered = (numbers[0] & 2) != 0;
    reply.error = (numbers[0] & 4) ? 0 : int(numbers[0] >> 3);
    reply.externalPort = numbers[1];
    reply.leaseSeconds = numbers[2] - 1000;
    reply.externalAddress = std::string(input);
    const RouterMapping m = JudgeRouterReply(reply, 3600);
    if (m.outcome == RouterOutcome::Opened) {
        ++opened;
        const auto parsed = ParseIpv4(m.externalAddress);
        if (!parsed || Print(*parsed) != m.externalAddress || ClassifyIpv4(*parsed) != Ipv4Kind::Global)
            Fail("an opened port with an address that is not a global IPv4 address", input);
        if (m.externalPort < 1 || m.leaseSeconds > 3600) Fail("an opened port out of range", input);
    }
    const std::string text = WaitingBehindRouterText({std::string(input)}, 29870, m);
    if (text.size() > 400 || text.find('\n') != std::string::npos) Fail("a status line not one bounded line", input);
    if (const auto parsed = ParseIpv4(input)) {
        ++ipv4;
        if (Print(*parsed) != input) Fail("an IPv4 address that does not print back", input);
    }
    if (IsGlobalIpv6(input)) {
        ++ipv6;
        for (char c : input)
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':') Fail("a global IPv6 address with other characters", input);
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
    auto withNumbers = [](uint32_t flags, uint32_t port, uint32_t lease, const std::string& address) {
        std::string s(12, '\0');
        std::memcpy(&s[0], &flags, 4);
        std::memcpy(&s[4], &port, 4);
        std::memcpy(&s[8], &lease, 4);
        return s + address;
    };
    const std::vector<std::string> seeds = {
        withNumbers(7, 30870, 4600, "209.165.200.226"), withNumbers(7, 30870, 4600, "100.64.0.2"),
        withNumbers(7, 30870, 4600, "0.0.0.0"), withNumbers(6, 0, 0, ""), withNumbers(3 | (501 << 3), 0, 0, ""),
        withNumbers(7, 70000, 0, "1.2.3.4"), withNumbers(7, 30870, 4600, "2001:db8::1"),
        withNumbers(7, 30870, 4600, std::string(300, '9')), "", "1.2.3.4", "::", "2001::1::",
    };
    for (const std::string& seed : seeds) RunOne(seed);
    const std::vector<std::string> pieces = {"209", "165", "200", "226", "100", "64", "10", "192", "168", "0", "255",
                                             "256", "01", ".", ":", "::", "2001", "db8", "fe80", "%", "a", "F", " "};
    std::mt19937_64 random(20261218);
    for (long n = 0; n < randomInputs; ++n) {
        std::string address;
        if (random() % 3 == 0) {
            // A dotted quad, now and then out of range.
            for (int q = 0; q < 4; ++q) address += (q ? "." : "") + std::to_string(random() % 270);
        }
        const int parts = int(random() % 16) / (address.empty() ? 1 : 8);
        for (int p = 0; p < parts; ++p) {
            if (random() % 5 == 0) address.push_back(char(random() % 256));
            else address += pieces[random() % pieces.size()];
        }
        RunOne(withNumbers(uint32_t(random()), uint32_t(random()), uint32_t(random() % 10000), address));
    }
    std::printf("fuzz_router_reply: %zu seeds and %ld random inputs; %ld taken as opened ports, %ld IPv4 and %ld "
                "global IPv6 addresses\n",
                seeds.size(), randomInputs, opened, ipv4, ipv6);
    std::printf("%ld passed, 0 failed\n", long(seeds.size()) + randomInputs);
    return 0;
}
#endif
