// Fuzzes the built-in modem's command interpreter: random text written to a
// modem in pieces, with virtual time passing in between, while a second modem
// waits for calls on an in-memory network that also has an unreachable and an
// unresolvable address. Nothing may crash or hang; the received text stays within
// its bound and is read 25 characters at most at a time; the carrier is on only
// during a call; and nothing the caller sends changes the answering modem's
// settings or leaves its data mode. The command line and dial string parsers
// are checked on the same inputs. Built with KESTRO_LIBFUZZER it is a libFuzzer
// target; otherwise a program that replays seeds (every command, the 79
// initialization strings, dial strings, escapes) and seeded random inputs.
#include "hayes_fixture.h"
#include "support/fuzz_driver.h"
#include "modem/hayes/dial_string.h"
#include "modem/hayes/hayes_commands.h"
#include "modem/modem_table.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace kestro;
using namespace kestro::test;

namespace {

struct Tally {
    long connects = 0, commandLines = 0, dials = 0, escapes = 0;
} tally;

[[noreturn]] void Fail(const std::string& what, const std::string& input)
{
    std::fprintf(stderr, "fuzz_hayes_modem: %s\ninput (%zu bytes): ", what.c_str(), input.size());
    for (unsigned char c : input) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

bool InCall(HayesModem::State state)
{
    return state == HayesModem::State::Online || state == HayesModem::State::OnlineCommand;
}

void CheckEnd(ModemEnd& end, const std::string& input)
{
    if (end.modem.InBufferCount() > HayesModem::kReceiveBufferSize) Fail("receive buffer past its bound", input);
    if (end.longestInput > kPortInputChunk) Fail("Input took more than 25 characters", input);
    if (end.modem.CDHolding() != InCall(end.modem.state())) Fail("carrier does not follow the call", input);
    if (end.modem.CTSHolding() != end.modem.IsOpen()) Fail("clear-to-send does not follow the port", input);
    if (end.text.size() > 1 << 20) end.text.clear();
}

void CheckParsers(const std::string& input)
{
    const CommandLine line = ParseCommandLine(input);
    for (const HayesCommand& command : line.commands) {
        if (command.number > 99999 || command.value < 0 || command.value > 255) Fail("command number out of range", input);
        if (command.kind == HayesCommand::Kind::WriteRegister && command.number >= kRegisterCount)
            Fail("register out of range", input);
        if (command.kind != HayesCommand::Kind::Dial) continue;
        const auto address = ParseDialString(command.dial);
        if (!address) continue;
        if (address->host.empty() || address->host.size() > 253 || address->port == 0) Fail("bad address", input);
        for (char c : address->host)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_' && c != ':')
                Fail("address with a character it may not have", input);
        if (address->host.find("..") != std::string::npos && address->host.find(':') == std::string::npos &&
            address->host.front() == '.')
            Fail("path-like address", input);
    }
}

// Writes `input` to the caller in pieces whose sizes and the time between them
// come from `seed`, then lets the line run on.
void RunInput(const std::string& input, uint64_t seed)
{
    CheckParsers(input);
    ModemLine line;
    line.net.AddUnreachable("10.9.9.9");
    line.answerer.Write("ATE0S0=1S7=30\r");
    line.Run();
    std::mt19937_64 random(seed);
    std::size_t at = 0;
    bool answererWasOnline = false;
    for (int steps = 0; at < input.size(); ++steps) {
        if (steps > 100000) Fail("too many steps", input);
        if (!line.caller.modem.IsOpen()) line.caller.modem.Open();
        // "+++" goes alone, with the guard time around it, so the escape is reached.
        if (input.compare(at, 3, "+++") == 0) {
            line.Run(1100);
            line.caller.Write("+++");
            line.Run(1100);
            tally.escapes += line.caller.modem.state() == HayesModem::State::OnlineCommand;
            at += 3;
            continue;
        }
        std::size_t piece = 1 + random() % 48;
        const std::size_t escape = input.find("+++", at);
        if (escape != std::string::npos && escape > at) piece = std::min(piece, escape - at);
        const std::string text = input.substr(at, piece);
        at += piece;
        const auto before = line.caller.modem.state();
        line.caller.Write(text);
        tally.commandLines += long(std::count(text.begin(), text.end(), '\r'));
        tally.dials += before != HayesModem::State::Dialling && line.caller.modem.state() == HayesModem::State::Dialling;
        // Mostly let a call come up before writing on; sometimes a key ends the dial.
        const auto now = line.caller.modem.state();
        if ((now == HayesModem::State::Dialling || now == HayesModem::State::Settling) && random() % 4 != 0)
            line.Run(1100);
        switch (random() % 8) {
        case 0: line.Run(0); break;
        case 1: line.Run(1100); break;
        case 2: line.Run(int64_t(random() % 8000)); break;
        case 3:
            if (random() % 16 == 0) line.caller.modem.Close();
            break;
        default: line.Run(int64_t(random() % 50)); break;
        }
        HayesModem& answerer = line.answerer.modem;
        if (answerer.Register(7) != 30 || answerer.state() == HayesModem::State::OnlineCommand)
            Fail("the far end changed the answering modem", input);
        if (answerer.state() == HayesModem::State::Online && !answererWasOnline) ++tally.connects;
        answererWasOnline = answerer.state() == HayesModem::State::Online;
        // Waiting for the next call once a call has ended.
        if (answerer.state() == HayesModem::State::Idle && !answerer.listening()) line.answerer.Write("ATS0=1\r");
        CheckEnd(line.caller, input);
        CheckEnd(line.answerer, input);
    }
    line.Run(300000);
    CheckEnd(line.caller, input);
    CheckEnd(line.answerer, input);
    if (line.caller.modem.state() == HayesModem::State::Dialling) Fail("a dial that never ends", input);
}

// --- Inputs ---

std::vector<std::string> SeedCorpus()
{
    std::vector<std::string> corpus;
    for (const std::string letter :
         {"A", "B", "D", "E", "H", "I", "L", "M", "N", "O", "P", "Q", "S", "T", "V", "W", "X", "Y", "Z", "&C", "&D",
          "&F", "&K", "&Q", "&W", "\\N", "%C", "*E", "$BA", "+MS=", "#"})
        for (const std::string number : {"", "0", "1", "2", "3", "4", "5", "9", "99999", "123456"})
            corpus.push_back("AT" + letter + number + "\r");
    for (const std::string reg : {"0", "1", "2", "3", "4", "5", "7", "12", "255", "256"})
        for (const std::string value : {"", "0", "1", "30", "255", "256"}) {
            corpus.push_back("ATS" + reg + "=" + value + "\r");
            corpus.push_back("ATS" + reg + "=" + value + "S" + reg + "?\r");
        }
    corpus.push_back("ATZ\r\n");
    for (const ModemModel& model : kModemTable) corpus.push_back(std::string(model.initString) + "\r\n");
    for (const std::string dial :
         {"bob.example", "bob.example:29870", "*70,bob.example:29870", "[::1]:29870", "[::1]", "10.0.0.2",
          "10.9.9.9", "nowhere.invalid", "bob.example:1", "9Wbob.example", "@bob.example!;", "[::1", ":", ""}) {
        corpus.push_back("ATDT " + dial + "\r");
        corpus.push_back("ATS7=5DP" + dial + "\r");
        corpus.push_back("ATE0V0X0D" + dial + "\rhello+++ATH\r");
    }
    const std::string call = "ATZ\r\nAT&F&C1&D2X4\r\nATDT bob.example\r";
    corpus.push_back(call + "zxzStartKestroxzxOpponentName=Annzxzxzx+++ATH\r");
    corpus.push_back(call + std::string(3000, 'x'));
    corpus.push_back("AT" + std::string(2000, 'E') + "\rAT\r");
    corpus.push_back(std::string(5000, '+'));
    return corpus;
}

std::string RandomInput(std::mt19937_64& random)
{
    static const std::vector<std::string> pieces = {
        "AT", "at", "aT", "ATD", "ATDT", "ATDP", "DT ", "D", "S0=1", "S7=", "S12=0", "S2=", "S3=", "S4=", "S5=",
        "?", "=", "&C1", "&D2", "&F", "Z", "H", "H1", "O", "A", "E0", "E1", "V0", "V1", "Q1", "Q0", "X0", "X4",
        "+++", "+", "\r", "\r\n", "\n", "\b", " ", "bob.example", "[::1]", ":29870", ":", "10.9.9.9", "*70,",
        "nowhere.invalid", ",", "W", "@", ";", "!", "\\N3", "%C1", "$BA0", "+MS=11"};
    // Half the inputs place a call first, so that data mode and the escape are reached.
    std::string input = random() % 2 ? "" : random() % 2 ? "ATDT bob.example\r" : "ATD [::1]:29870\r";
    const int count = int(random() % 40);
    for (int i = 0; i < count; ++i) {
        switch (random() % 5) {
        case 0:
        case 1:
        case 2:
            input += pieces[random() % pieces.size()];
            break;
        case 3:
            for (int d = int(random() % 6); d > 0; --d) input += char('0' + random() % 10);
            break;
        default:
            for (int n = int(random() % 6); n > 0; --n) input += char(random() % 256);
            break;
        }
    }
    if (random() % 100 == 0) input += std::string(random() % 4000, char(random() % 256));
    return input;
}

} // namespace

#ifdef KESTRO_LIBFUZZER
KESTRO_FUZZ_ENTRY_POINT
#else
// fuzz_hayes_modem [random inputs] | --write-corpus DIR
int main(int argc, char** argv)
{
    const std::vector<std::string> corpus = SeedCorpus();
    if (WriteCorpusIfAsked(argc, argv, corpus)) return 0;
    const long randomInputs = RandomInputCount(argc, argv, 100000);
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        RunInput(corpus[i], 0);
        RunInput(corpus[i], i + 1);
    }
    std::mt19937_64 random(20261216);
    for (long i = 0; i < randomInputs; ++i) RunInput(RandomInput(random), random());
    std::printf("fuzz_hayes_modem: %zu seed inputs and %ld random inputs, no finding\n"
                "command lines %ld, dials %ld, calls answered %ld, escapes to command mode %ld\n",
                corpus.size(), randomInputs, tally.commandLines, tally.dials, tally.connects, tally.escapes);
    return 0;
}
#endif
