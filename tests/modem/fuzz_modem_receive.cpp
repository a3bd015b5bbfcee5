// Fuzzes the receive path: bytes from the line in reads of random sizes into a
// copy seated for a modem game, polls in between, then polls until no complete
// frame is left. Nothing may crash or hang, and the board keeps its invariants
// after every poll. The same text is searched for the modem's final result codes
// as the connection dialog searches it. Built with KESTRO_LIBFUZZER it is a libFuzzer target;
// otherwise a program that replays a seed corpus of valid frames, split and
// joined, and a fixed number of seeded random inputs made of frame pieces.
#include "support/fuzz_driver.h"
#include "game/invariants.h"
#include "modem/modem_frames.h"
#include "modem/modem_messages.h"
#include "modem/modem_results.h"
#include "modem/scripted_modem_port.h"
#include "support/fake_host.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace kestro;
using namespace kestro::test;

namespace {

// What the inputs did, so that a run shows it reached the dispatch.
struct Tally {
    long frames = 0, errors = 0, chats = 0, rolls = 0, games = 0;
} tally;

[[noreturn]] void Fail(const std::string& what, const std::string& input)
{
    std::fprintf(stderr, "fuzz_modem_receive: %s\ninput (%zu bytes): ", what.c_str(), input.size());
    for (unsigned char c : input) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

// The answering machine of a game of four: Bob (on the calling machine) to
// move, then Ann (here) and two computer players run by the calling machine.
struct SeatedCopy {
    SeatedCopy()
    {
        settings.WriteSetting("Settings", "PlayingOrder", "0");
        ChooseMessagesInListOrder(settings);
        settings.WriteSetting("Players", "NumOfPlayers", "4");
        const char* names[] = {"Bob", "Ann", "Computer1", "Computer2"};
        for (int row = 1; row <= 4; ++row) {
            settings.WriteSetting("Players", PlayerNameKey(row), names[row - 1]);
            settings.WriteSetting("Players", PlayerKindKey(row), row > 2 ? "1" : "0");
        }
        random.Seed(7);
        game.Load();
        GameState& s = game.state();
        s.ModemGame = true;
        s.IsCaller = false;
        s.LocalName = "Ann";
        s.OpponentName = "Bob";
        s.ModemSeats = ModemSeatsByName(s);
        game.modem().GameSeated = true;
        game.modem().SetPort(&port);
        game.modem().CommEventsEnabled = true;
        port.Open();
    }
    ~SeatedCopy() { game.modem().SetPort(nullptr); }

    MemorySettingsStore settings;
    FakeHost host;
    StdRandomSource random;
    KestroGame game{host, settings, random};
    ScriptedModemPort port;
};

void CheckCopy(SeatedCopy& copy, const std::string& input)
{
    const GameState& s = copy.game.state();
    const std::string board = CheckBoardInvariants(s);
    if (!board.empty()) Fail("board invariant: " + board, input);
    if (s.PlayerCount < 1 || s.PlayerCount > kMaxPlayers || int(s.Players.size()) != s.PlayerCount)
        Fail("players: " + std::to_string(s.PlayerCount) + " for " + std::to_string(s.Players.size()), input);
    if (s.CurrentPlayer < 0 || s.CurrentPlayer >= s.PlayerCount) Fail("current player out of range", input);
    for (const PlayerRecord& player : s.Players)
        if (player.Score < 0) Fail("negative score", input);
    if (s.OpponentName.size() > 4 * 15) Fail("opponent name too long", input);
    // The frames waiting are bounded (past the bound the line is closed), and so
    // is the text after them; a frame itself is never longer than that text may be.
    const ModemLink& link = copy.game.modem();
    if (link.FramesWaiting() > kMostFramesWaiting) Fail("more frames waiting than the bound", input);
    if (link.ModemInBuffer().size() > (link.FramesWaiting() + 1) * (kModemInBufferLimit + 2 * kLongestMarker))
        Fail("buffer past its limit", input);
}

// Polls once; a poll that finds a complete frame must take it.
void PollAndCheck(SeatedCopy& copy, const std::string& input)
{
    const std::string& buffer = copy.game.modem().ModemInBuffer();
    const bool complete = copy.game.modem().FramesWaiting() > 0;
    if (complete != FindFrame(buffer).has_value()) Fail("the frames waiting are not the frames in the buffer", input);
    const std::size_t before = buffer.size();
    const std::size_t errors = copy.host.modemMessages.size(), chats = copy.host.chats.size();
    const auto rolled = copy.game.state().DieValue;
    const int games = copy.host.playersDialogsShown;
    copy.game.modem().PollModem();
    tally.frames += complete;
    tally.errors += long(copy.host.modemMessages.size() - errors);
    tally.chats += long(copy.host.chats.size() - chats);
    tally.rolls += copy.game.state().DieValue != rolled;
    tally.games += copy.host.playersDialogsShown - games;
    if (complete && copy.game.modem().ModemInBuffer().size() >= before && !copy.game.ended())
        Fail("a complete frame was not taken", input);
    CheckCopy(copy, input);
}

// Feeds `input` in reads whose sizes (and the polls between them) come from `seed`.
void RunInput(const std::string& input, uint64_t seed)
{
    // What the connection dialog looks for in the same text: one of the final
    // result codes, or nothing.
    if (const std::optional<std::string> result = FinalResultCode(input)) {
        if (*result != "BUSY" && *result != "NO CARRIER" && *result != "NO ANSWER" && *result != "NO DIALTONE" &&
            *result != "ERROR")
            Fail("a result code that is none", input);
    }
    SeatedCopy copy;
    // Half the time the seat order is still to come, as during the connection.
    copy.game.modem().PlayerOrderKnown = seed % 2 == 0;
    std::mt19937_64 sizes(seed);
    std::size_t at = 0;
    while (at < input.size() && !copy.game.ended()) {
        const std::size_t read = 1 + sizes() % 64;
        copy.port.SendFromFarEnd(input.substr(at, read));
        at += read;
        if (sizes() % 3 == 0) PollAndCheck(copy, input);
    }
    // Each poll takes a frame, so the buffer drains in fewer polls than it has bytes.
    for (std::size_t polls = 0; !copy.game.ended() && copy.game.modem().FramesWaiting() > 0; ++polls) {
        if (polls > kMostFramesWaiting) Fail("the poll does not drain the buffer", input);
        PollAndCheck(copy, input);
    }
}

// --- Inputs ---

const std::vector<std::string> kBodies = {
    "YouAreFirst=YN", "YouAreFirst=NY", "YouAreFirst=", "OpponentName=Bob", "OpponentName=Bartholomew Smithers",
    "OpponentName=", "PlayerOrder=212", "PlayerOrder=421CC", "PlayerOrder=8CCC12CCC", "ReadyToBegin",
    "SCORE=0", "SCORE=1000", "SCORE=15000", "SCORE=32767", "DIECLICK=0", "DIECLICK=3", "DIECLICK=5",
    "ROLL=111222F", "ROLL=151234F", "ROLL=552346F", "ROLL=000015F", "ROLL=123456T", "ROLL=662300T", "ROLL=111111X",
    "RESUME=0123abcd", "RESUME=0123ABCD", "RESUME=", "RESUMEREPLY=Y0123abcd", "RESUMEREPLY=N--------",
    "RESUMEREPLY=Y--------", "RESUMEREPLY=", "RESUMED=0123abcd", "RESUMED=0123abcd0", "RESUMEPLAY=0,00000000",
    "RESUMEPLAY=9,89abcdef/7,01234567,ROLL=123456F/9,0000000a,SCORE=350", "RESUMEPLAY=3,0badf00d/3,0badf00d,DIECLICK=4",
    "RESUMEPLAY=9,89abcdef/9,01234567,ROLL=1234"};

std::vector<std::string> SeedCorpus()
{
    std::vector<std::string> corpus;
    std::vector<std::string> frames;
    for (const std::string& body : kBodies) frames.push_back(GameFrame(body));
    frames.push_back(ChatFrame("hello there"));
    frames.push_back(GameFrame(""));
    frames.push_back(std::string(kChatStartMarker) + std::string(kChatEndMarker));
    for (const std::string& frame : frames) {
        corpus.push_back(frame);
        corpus.push_back("OK\r\nCONNECT 19200\r\n" + frame);
    }
    // Joined: every frame followed by every other; a game in order.
    for (const std::string& first : frames)
        for (const std::string& second : frames) corpus.push_back(first + second);
    std::string game;
    for (const char* body : {"YouAreFirst=NN", "OpponentName=Bob", "PlayerOrder=412CC", "ReadyToBegin",
                             "ROLL=151234F", "DIECLICK=1", "SCORE=1000", "ROLL=552346F"})
        game += GameFrame(body);
    corpus.push_back(game);
    for (const char* result : {"\r\nBUSY\r\n", "ATDT 5\r\r\nNO CARRIER\r\n", " no dial tone\n", "ERROR\r", "NO ANSWER"})
        corpus.push_back(result);
    return corpus;
}

// Random text made of frame pieces: markers in any letter case, keywords with
// fields right and wrong, line noise.
std::string RandomInput(std::mt19937_64& random)
{
    const std::vector<std::string> pieces = {
        std::string(kGameStartMarker), std::string(kGameEndMarker), std::string(kChatStartMarker),
        std::string(kChatEndMarker), "YouAreFirst=", "OpponentName=", "PlayerOrder=", "ReadyToBegin", "SCORE=",
        "DIECLICK=", "ROLL=", "RESUME=", "RESUMEREPLY=", "RESUMED=", "RESUMEPLAY=", "/", ",", "00000000", "--------", "\r\n", "OK", "CONNECT 19200",
        "NO CARRIER", "zxz", "xzx", "T", "F", "C", "Y", "N", "a", "f"};
    std::string input;
    const int count = int(random() % 40);
    for (int i = 0; i < count; ++i) {
        switch (random() % 6) {
        case 0:
        case 1: {
            std::string piece = pieces[random() % pieces.size()];
            if (random() % 4 == 0)
                for (char& c : piece)
                    if (random() % 2) c = char(c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' ? c + 32 : c);
            input += piece;
            break;
        }
        case 2:
            input += GameFrame(kBodies[random() % kBodies.size()]);
            break;
        case 3:
            for (int d = int(random() % 12); d > 0; --d) input += char('0' + random() % 10);
            break;
        case 4:
            for (int n = int(random() % 8); n > 0; --n) input += char(random() % 256);
            break;
        default: {
            // A frame cut short or with a piece missing.
            const std::string frame = GameFrame(kBodies[random() % kBodies.size()]);
            const std::size_t cut = random() % frame.size();
            input += random() % 2 ? frame.substr(0, cut) : frame.substr(cut);
            break;
        }
        }
    }
    if (random() % 50 == 0) input += std::string(random() % (3 * kModemInBufferLimit), char('a' + random() % 26));
    if (random() % 200 == 0) {
        // A flood: more frames than the link lets wait.
        const std::string frame = random() % 2 ? ChatFrame("spam") : GameFrame(kBodies[random() % kBodies.size()]);
        for (std::size_t n = kMostFramesWaiting - 20 + random() % 40; n > 0; --n) input += frame;
    }
    return input;
}

} // namespace

#ifdef KESTRO_LIBFUZZER
KESTRO_FUZZ_ENTRY_POINT
#else
// fuzz_modem_receive [random inputs] | --write-corpus DIR
int main(int argc, char** argv)
{
    const std::vector<std::string> corpus = SeedCorpus();
    if (WriteCorpusIfAsked(argc, argv, corpus)) return 0;
    const long randomInputs = RandomInputCount(argc, argv, 100000);
    // The corpus begins with the single frames, each alone and behind modem responses.
    const std::size_t singleFrames = 2 * (kBodies.size() + 3);
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        RunInput(corpus[i], 0);
        RunInput(corpus[i], i + 1);
        // A single frame (the corpus begins with them) split at every place into two reads.
        for (std::size_t cut = 1; i < singleFrames && cut < corpus[i].size(); ++cut) {
            SeatedCopy copy;
            copy.port.SendFromFarEnd(corpus[i].substr(0, cut));
            PollAndCheck(copy, corpus[i]);
            copy.port.SendFromFarEnd(corpus[i].substr(cut));
            while (copy.game.modem().FramesWaiting() > 0 && !copy.game.ended()) PollAndCheck(copy, corpus[i]);
        }
    }
    std::mt19937_64 random(20261216);
    for (long i = 0; i < randomInputs; ++i) RunInput(RandomInput(random), random());
    std::printf("fuzz_modem_receive: %zu seed inputs and %ld random inputs, no finding\n"
                "frames taken %ld, errors reported %ld, chat lines %ld, rolls replayed %ld, games ended %ld\n",
                corpus.size(), randomInputs, tally.frames, tally.errors, tally.chats, tally.rolls, tally.games);
    return 0;
}
#endif
