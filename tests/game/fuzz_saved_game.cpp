// Fuzzes the saved game's reader, which reads a file anyone could have edited:
// real saves cut, flipped, with lines doubled or dropped, and with field values
// replaced by random ones and the checksum made to match again, so that the
// checks behind the checksum are reached. Nothing may crash; a text that is
// accepted is exactly the text the writer makes of what was read, its board
// keeps the rules of play, and a game resumed from it plays on, by computer
// ticks and random clicks, without breaking them. Built with KESTRO_LIBFUZZER it
// is a libFuzzer target; otherwise a program that replays seeds (saves of real
// games) and seeded random inputs.
#include "game/invariants.h"
#include "game/saved_game.h"
#include "game/virtual_clock.h"
#include "support/fake_host.h"
#include "support/fuzz_driver.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace kestro;
using namespace kestro::test;

namespace {

struct Tally {
    long accepted = 0, refused = 0, playedOn = 0;
} tally;

[[noreturn]] void Fail(const std::string& what, const std::string& input)
{
    std::fprintf(stderr, "fuzz_saved_game: %s\ninput (%zu bytes):\n", what.c_str(), input.size());
    for (unsigned char c : input) std::fprintf(stderr, c == '\n' || (c >= 32 && c < 127) ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

void SeatPlayers(SettingsStore& settings, int count, bool allComputer)
{
    settings.WriteSetting("Settings", "PlayingOrder", "0");
    settings.WriteSetting("Settings", "ComputerSpeed", "1");
    settings.WriteSetting("Players", "NumOfPlayers", std::to_string(count));
    for (int row = 1; row <= count; ++row)
        settings.WriteSetting("Players", PlayerKindKey(row), allComputer || row > 1 ? "1" : "0");
}

// A copy of the game resumed from `text`, played on for a while.
void PlayOn(const std::string& text, uint64_t seed)
{
    MemorySettingsStore settings;
    SeatPlayers(settings, 2, false);
    FakeHost host;
    host.script.answers = {MessageAnswer::Yes};
    StdRandomSource random;
    MemorySavedGameStore store;
    store.text = text;
    KestroGame game(host, settings, random);
    game.setSavedGameStore(&store);
    game.Load();
    random.Seed(seed);
    if (game.keeper().writes() != 0 || host.playersDialogsShown != 0) Fail("the save was not resumed", text);
    ++tally.playedOn;
    VirtualClock clock(game);
    std::mt19937_64 choose(seed);
    for (int step = 0; step < 60 && !game.ended() && host.finalWinners.empty(); ++step) {
        if (!clock.FireNext()) {
            game.BeginEvent();
            switch (choose() % 4) {
            case 0: game.ClickRoll(); break;
            case 1: game.ClickScore(); break;
            case 2: game.ClickContinue(); break;
            default: game.ClickDie(int(choose() % kDiceCount)); break;
            }
            game.EndEvent();
        }
        if (std::string fault = CheckBoardInvariants(game.state()); !fault.empty())
            Fail("the board broke after a resume: " + fault, text);
    }
}

void RunInput(const std::string& input, uint64_t seed)
{
    GameState restored;
    const SavedGameReading reading = RestoreSavedGame(input, restored);
    if (reading.ok() != CheckSavedGame(input).ok()) Fail("the check and the restore disagree", input);
    if (!reading.ok()) {
        ++tally.refused;
        return;
    }
    ++tally.accepted;
    if (EncodeSavedGame(restored) != input) Fail("an accepted text is not what the writer makes of it", input);
    if (std::string fault = CheckBoardInvariants(restored); !fault.empty())
        Fail("an accepted board breaks the rules: " + fault, input);
    // A modem game is resumed only with the other machine, through the connection.
    if (!restored.ModemGame) PlayOn(input, seed);
}

std::string Resigned(std::string text)
{
    const std::size_t at = text.rfind("Checksum=");
    if (at == std::string::npos) return text;
    text.erase(at);
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", SavedGameChecksum(text));
    return text + "Checksum=" + digits + "\n";
}

// Saves of real games: every fortieth write of all-computer games and of a game
// with a person, from their first action to their end.
std::vector<std::string> SeedCorpus()
{
    std::vector<std::string> corpus;
    for (int players = 1; players <= 8; ++players) {
        MemorySettingsStore settings;
        SeatPlayers(settings, players, players % 2 == 1);
        FakeHost host;
        StdRandomSource random;
        MemorySavedGameStore store;
        KestroGame game(host, settings, random);
        game.setSavedGameStore(&store);
        game.Load();
        random.Seed(uint64_t(players));
        VirtualClock clock(game);
        std::mt19937_64 choose{uint64_t(players)};
        for (int step = 0; step < 4000 && host.finalWinners.empty(); ++step) {
            if (!clock.FireNext()) {
                game.BeginEvent();
                switch (choose() % 4) {
                case 0: game.ClickRoll(); break;
                case 1: game.ClickScore(); break;
                default: game.ClickDie(int(choose() % kDiceCount)); break;
                }
                game.EndEvent();
            }
            if (store.text && store.writes % 40 == 1 && (corpus.empty() || corpus.back() != *store.text))
                corpus.push_back(*store.text);
        }
    }
    return corpus;
}

// A seed changed: bytes flipped or dropped, lines doubled, dropped or swapped,
// or a field given a random value, mostly with the checksum made to match.
std::string Mutated(const std::string& seed, std::mt19937_64& random)
{
    std::string text = seed;
    const int changes = 1 + int(random() % 3);
    for (int c = 0; c < changes && !text.empty(); ++c) {
        const std::size_t at = random() % text.size();
        const std::size_t lineStart = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        const std::size_t lineEnd = text.find('\n', at) == std::string::npos ? text.size() : text.find('\n', at) + 1;
        switch (random() % 7) {
        case 0: text[at] = char(text[at] ^ (1 << (random() % 8))); break;
        case 1: text.erase(at, 1 + random() % 20); break;
        case 2: text.insert(lineStart, text.substr(lineStart, lineEnd - lineStart)); break;
        case 3: text.erase(lineStart, lineEnd - lineStart); break;
        default: {
            // A field's value replaced by a number, a list or a text.
            const std::size_t equals = text.find('=', lineStart);
            if (equals == std::string::npos || equals >= lineEnd) break;
            static const std::vector<std::string> values = {
                "-1", "0", "1", "2", "5", "6", "7", "9", "10", "25", "35", "99", "100", "32767", "-32768",
                "32768", "1,2", "1,2,3", "3,2,1", "-1,-1,-1,-1,-1,-1", "0,0,0,0,0,0", "6,6,6,6,6,6", "",
                "C", "12", "C1", "Ann", "\\x0a", "\\\\", "\xC3\xAB", std::string(70, 'x'),
            };
            std::string value = values[random() % values.size()];
            if (random() % 4 == 0) value = std::to_string(long(random() % 200) - 100);
            text.replace(equals + 1, lineEnd - equals - 2, value);
            break;
        }
        }
    }
    return random() % 8 == 0 ? text : Resigned(text);
}

} // namespace

#ifdef KESTRO_LIBFUZZER
KESTRO_FUZZ_ENTRY_POINT
#else
// fuzz_saved_game [random inputs] | --write-corpus DIR
int main(int argc, char** argv)
{
    const std::vector<std::string> corpus = SeedCorpus();
    if (WriteCorpusIfAsked(argc, argv, corpus)) return 0;
    const long randomInputs = RandomInputCount(argc, argv, 50000);
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        RunInput(corpus[i], i);
        if (!CheckSavedGame(corpus[i]).ok()) Fail("a real save was refused", corpus[i]);
    }
    std::mt19937_64 random(20261216);
    for (long i = 0; i < randomInputs; ++i) RunInput(Mutated(corpus[random() % corpus.size()], random), random());
    std::printf("fuzz_saved_game: %zu seed inputs and %ld random inputs, no finding\n"
                "accepted %ld, refused %ld, resumed and played on %ld\n",
                corpus.size(), randomInputs, tally.accepted, tally.refused, tally.playedOn);
    return 0;
}
#endif
