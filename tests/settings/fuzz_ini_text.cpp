// Fuzzes the settings file's text, which a person may have edited by hand: any
// bytes, as a file of this version (behind the format line) or of an earlier one,
// with its line ends as typed or turned into CR LF or lone CRs. Nothing may crash;
// no entry holds more than the text did, nor a key or section longer than
// kMaxNameLength, an empty key, a key with "=" or a line break in a name; what is
// written of the entries parses back to the same entries; and the text taken as
// one value reads no longer than it is written, and is written so that it reads
// back exactly. Built with KESTRO_LIBFUZZER it is a libFuzzer target; otherwise a
// program that replays seeds (files as the game writes them, earlier versions'
// escapes, broken lines) and seeded random inputs.
#include "settings/ini_text.h"
#include "support/fuzz_driver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace kestro::ini;
using namespace kestro::test;

namespace {

struct Tally {
    long entries = 0, earlierVersionFiles = 0, quotedValues = 0;
} tally;

[[noreturn]] void Fail(const std::string& what, const std::string& input)
{
    std::fprintf(stderr, "fuzz_ini_text: %s\ninput (%zu bytes): ", what.c_str(), input.size());
    for (unsigned char c : input) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

using Triple = std::tuple<std::string, std::string, std::string>;

// The entries grouped by section, file order kept within each: what a file
// written of them holds.
std::vector<Triple> BySection(const std::vector<Entry>& entries)
{
    std::vector<Triple> all;
    for (const Entry& entry : entries) all.emplace_back(entry.section, entry.key, entry.value);
    std::stable_sort(all.begin(), all.end(), [](const Triple& a, const Triple& b) { return std::get<0>(a) < std::get<0>(b); });
    return all;
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

void CheckFile(const std::string& text, const std::string& input)
{
    const std::vector<Entry> entries = ParseIniText(text);
    tally.entries += long(entries.size());
    std::size_t valueBytes = 0;
    for (const Entry& entry : entries) {
        valueBytes += entry.value.size();
        if (entry.key.empty()) Fail("an empty key", input);
        if (entry.key.size() > kMaxNameLength || entry.section.size() > kMaxNameLength) Fail("a name too long", input);
        if (entry.key.find('=') != std::string::npos) Fail("a key holding \"=\"", input);
        if (HasLineBreak(entry.key) || HasLineBreak(entry.section)) Fail("a name holding a line break", input);
    }
    if (valueBytes > text.size()) Fail("values longer than the text", input);
    if (entries.size() > text.size() / 2 + 1) Fail("more entries than lines", input);
    const std::string written = FormatIniText(entries);
    if (written.rfind(std::string(kFormatLine) + "\n", 0) != 0) Fail("a written file without the format line", input);
    if (BySection(ParseIniText(written)) != BySection(entries)) Fail("a written file reads back otherwise", input);
}

// Line ends as typed, as CR LF, or as lone CRs.
std::string WithLineEnds(const std::string& text, uint64_t seed)
{
    if (seed % 3 == 0) return text;
    std::string out;
    for (char c : text) {
        if (c != '\n') out += c;
        else out += seed % 3 == 1 ? "\r\n" : "\r";
    }
    return out;
}

void RunInput(const std::string& input, uint64_t seed)
{
    const std::string text = WithLineEnds(input, seed);
    const bool earlierVersion = text.rfind(std::string(kFormatLine), 0) != 0;
    tally.earlierVersionFiles += earlierVersion ? 1 : 0;
    CheckFile(text, input);
    CheckFile(std::string(kFormatLine) + "\n" + text, input);

    // The whole input as the text after "=" of one line, and as a value to write.
    for (const bool earlier : {false, true})
        if (ReadIniValue(input, earlier).size() > input.size()) Fail("a value read longer than it is written", input);
    const std::string written = WrittenIniValue(input);
    tally.quotedValues += written != input ? 1 : 0;
    if (HasLineBreak(written)) Fail("a written value with a line break", input);
    if (ReadIniValue(written) != input) Fail("a written value reads back otherwise", input);
}

std::vector<std::string> SeedCorpus()
{
    const std::string format(kFormatLine);
    const std::string longName(kMaxNameLength, 'n');
    return {
        "",
        format + "\n\n[Players]\nPlayerOne=Ann\nPlayerTwo=\" Dee \"\n\n[Settings]\nKestroBeep=True\n",
        format + "\n[Modem]\nInitString=AT&F\\N3%C1\nPhone=\"\\x01\\n\\r\\t\\\\\\\"\"\nName=\"open\n",
        "[Players]\nPlayerOne=\"one, two\"\nPlayerTwo=C:\\\\dice\\\\\nPlayerThree=@@home\nP=a\\tb\\x1f\\0\\777\n",
        "[S]\nA=\\x\nB=\\xFFFFFF\nC=\\xD800\nD=\\x10FFFF\nE=\\\nF=\"\\\nG=\\x1\n",
        format + "\n[S]\nA=\"\\x\"\nB=\"\\xF\"\nC=\"\\xfg\"\nD=\"\\\"\nE=\"\"\"\nF=\"a\"b\"\n",
        "\xEF\xBB\xBF; comment\r\nLoose=top\r\n[ Colors ]  words\r\nScreen=12\rScreen=11\r\n[unclosed\n=no key\nx",
        "[" + longName + "]\n" + longName + "=v\n[" + longName + "n]\nk=v\n[S]\n" + longName + "n=v\n",
        "[S]\n k \t= \t v \t\n#c\n;c\n[]\n=\n==\nk==\n[S]x]\nk=[v]\n",
        std::string("[S]\nk=a\0b\nk\0=v\n", 15),
        format,
        format + "\r\n[S]\r\nk=v",
    };
}

// Random text, mostly of the pieces that mean something in the file.
std::string RandomInput(std::mt19937_64& random)
{
    static const std::vector<std::string> pieces = {
        "[", "]", "=", "\"", "\\", "\n", "\r", "\r\n", ";", "#", "@", "@@", " ", "\t", "x", "\\x", "\\0",
        "\\n", "\\\"", "\\\\", "0", "7", "f", "F", "g", "\\u", ",", "Players", "PlayerOne", "[S]\n", "k=",
        std::string(1, '\0'), "\xEF\xBB\xBF", "\xC3\xAB", "\xFF",
    };
    std::string input;
    if (random() % 4 == 0) input += std::string(kFormatLine) + (random() % 2 ? "\n" : "");
    const int count = int(random() % 60);
    for (int i = 0; i < count; ++i) {
        if (random() % 4 == 0) input += char(random() % 256);
        else input += pieces[random() % pieces.size()];
    }
    if (random() % 50 == 0) {
        const std::string name(kMaxNameLength - 1 + random() % 3, char('a' + random() % 26));
        input += random() % 2 ? "[" + name + "]\nk=v\n" : name + "=v\n";
    }
    if (random() % 200 == 0) input += "k=" + std::string(random() % 5000, char(random() % 256)) + "\n";
    return input;
}

} // namespace

#ifdef KESTRO_LIBFUZZER
KESTRO_FUZZ_ENTRY_POINT
#else
// fuzz_ini_text [random inputs] | --write-corpus DIR
int main(int argc, char** argv)
{
    const std::vector<std::string> corpus = SeedCorpus();
    if (WriteCorpusIfAsked(argc, argv, corpus)) return 0;
    const long randomInputs = RandomInputCount(argc, argv, 100000);
    for (std::size_t i = 0; i < corpus.size(); ++i)
        for (uint64_t lineEnds = 0; lineEnds < 3; ++lineEnds) RunInput(corpus[i], lineEnds);
    std::mt19937_64 random(20261216);
    for (long i = 0; i < randomInputs; ++i) RunInput(RandomInput(random), random());
    std::printf("fuzz_ini_text: %zu seed inputs and %ld random inputs, no finding\n"
                "entries read %ld, files of earlier versions %ld, values written in quotes %ld\n",
                corpus.size(), randomInputs, tally.entries, tally.earlierVersionFiles, tally.quotedValues);
    return 0;
}
#endif
