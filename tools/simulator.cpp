// Plays all-computer games of Kestro headlessly in virtual time, checks the board
// after every action and prints what came of them (see Usage below).
#include "dialogs/players_form.h"
#include "dialogs/standings_form.h"
#include "game/action_observer.h"
#include "game/invariants.h"
#include "game/kestro_game.h"
#include "game/virtual_clock.h"
#include "settings/settings_store.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kestro;

// ParseOptions prints this on standard output for --help and on standard error after a rejected
// option. The option names and trace fields are written out by hand, so a change in ParseOptions
// or TraceWriter::Write has to be repeated here.
const char* const kUsage = R"(Usage: simulator [--games N] [--players P|A-B] [--seed S] [--no-checks]
                 [--trace FILE|-] [--help]

Plays N games (default 1000) of P computer players (1 to 8, default 4) in
virtual time, as the game's own timers would play them, and checks the board
after every action. Game k is played from seed S + k - 1 (default S = 1), so a
game can be replayed alone with --games 1 --seed <its seed>.

Prints games per second, the share of games won by each seat (seat 1 plays
first), the mean number of turns, busts and final scores per game, and how often
each attitude was chosen. Exits with 1, naming the game's seed and the action,
on the first broken board invariant, a wrong winner or a game that stops moving.

--players A-B spreads the N games over the player counts A to B (1-8: all of
them), as evenly as they divide, the lower counts taking one more where they do
not: the games of P players are seeded S, S + 1, ... and play exactly as a run
with --players P and that many games. The figures are printed for each player
count, then one line for the whole run; --trace takes one player count only.
At least 20,000 games over every player count, with every check:

  simulator --games 20000 --players 1-8

--no-checks leaves out the board checks after every action and at the end of a
game, for measuring the engine alone; the winner is still checked, the games
and figures stay the same.

--trace FILE writes one JSON object per line for every action of every game to
FILE ("-": standard output, the figures then go to standard error):

  {"game":1,"seq":17,"player":2,"action":"roll","die":null,
   "faces":[3,1,6,6,2,5],"dice":[{"value":3,"state":"RollAgain","kept":false,
   "slot":31},...],"turn":350,"scores":[1200,0,3400],"current":2,"final":-1,
   "attitude":"NORMAL","banner":""}

  game      the game's number, from 1
  seq       the action's number within its game; 0 for "newgame"
  player    the seat (0-based) that made the action
  action    "newgame", "roll", "continue" (taking over the table), "click"
            (a die returned or set aside) or "bank"; a bank the no-ties rule
            refuses is a "bank" with the board unchanged, and the roll the
            player must make then follows on a line of its own
  die       the clicked die (0..5) of a "click", else null
  faces     for "roll" and "continue": the six die values right after the throw,
            before the evaluation, -1 for dice not thrown; else null
  dice      the board after the action: each die's value (-1: set aside in an
            earlier roll), state ("RollAgain", "AlmostDead", "Dead"), kept mark
            and slot code (10 home, 2x KEEP slot x, 3x ROLL AGAIN slot x)
  turn      the turn score after the action
  scores    the banked scores by seat after the action
  current   the seat to move after the action
  final     the seat that started the final round, -1 before it
  attitude  the attitude the computer chose last ("NORMAL", "AGGRESSIVE",
            "PASSIVE")
  banner    the banner line's text when shown, else ""

The action that ends a game is written with the board of the finished game (the
final standings); the next game's "newgame" line follows it.
)";

// Accepts the text only if the number uses up all of it: "12x" stops at the x and fails, as do an
// empty text, a leading space or plus sign, and a number too large for the type. On "12x" the
// value has already been set to 12, so callers must go by the result and not by the value.
bool ParseNumber(std::string_view text, auto& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

struct Options {
    long games = 1000;
    int players = 4;
    // Equal to players for a single count. main picks between one run and a run per player count
    // by comparing the two, so both have to be set together.
    int lastPlayers = 4;  // above `players`: a range of player counts
    uint64_t seed = 1;
    bool checks = true;  // the board checks after every action
    std::string trace;  // empty: no trace
};

// "P" or "A-B", each 1 to 8, A not above B.
bool ParsePlayerCounts(std::string_view text, Options& options)
{
    // Without a dash, substr with npos takes the whole text and both ends parse the same digits,
    // so "4" gives 4 to 4. "2-5" gives 2 to 5; "-5" fails on its empty first part and "1-2-3" on
    // the leftover "2-3".
    const auto dash = text.find('-');
    const std::string_view first = text.substr(0, dash);
    const std::string_view last = dash == std::string_view::npos ? first : text.substr(dash + 1);
    return ParseNumber(first, options.players) && ParseNumber(last, options.lastPlayers) &&
           options.players >= 1 && options.players <= options.lastPlayers && options.lastPlayers <= kMaxPlayers;
}

// Returns 0 to run, else the exit code.
int ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        std::string_view name = option;
        std::string_view value;
        // Both "--games 5" and "--games=5" work. Without an equals sign, an option other than the
        // two flags takes the next argument as its value and moves i past it, so an unknown name
        // at the very end is reported as lacking a value.
        if (const auto equals = name.find('='); equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        } else if (name != "--help" && name != "-h" && name != "--no-checks") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "simulator: %s needs a value\n%s", option, kUsage);
                return 2;
            }
            value = argv[++i];
        }
        bool ok = true;
        if (name == "--help" || name == "-h") {
            std::fputs(kUsage, stdout);
            // Negative so that main can tell a help request from 0, which means run; main turns it
            // into exit code 0. Parsing goes left to right, so a bad option ahead of --help still
            // ends with 2.
            return -1;
        } else if (name == "--games") {
            ok = ParseNumber(value, options.games) && options.games >= 1;
        } else if (name == "--players") {
            ok = ParsePlayerCounts(value, options);
        } else if (name == "--no-checks") {
            // The flag takes no value: a text after an equals sign, as in --no-checks=1, is
            // refused.
            ok = value.empty();
            options.checks = false;
        } else if (name == "--seed") {
            ok = ParseNumber(value, options.seed);
        } else if (name == "--trace") {
            options.trace = value;
            // An empty name has to be refused here, because an empty trace string means no trace
            // to the rest of the program.
            ok = !value.empty();
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "simulator: bad option %s\n%s", option, kUsage);
            return 2;
        }
    }
    // Tested after the loop, when both options are known, so their order on the command line does
    // not matter.
    if (!options.trace.empty() && options.lastPlayers != options.players) {
        std::fprintf(stderr, "simulator: --trace takes the games of one player count\n%s", kUsage);
        return 2;
    }
    return 0;
}

// The dice a seed gives, without reading the clock: xoshiro256** seeded through
// splitmix64, cheaper per number than the program's Mersenne Twister.
class SeededRandom : public RandomSource {
public:
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2 to the power
    // -53. The result runs from 0 up to, but not including, 1; the largest is 1 - 2^-53.
    double NextDouble() override { return double(Next() >> 11) * 0x1.0p-53; }
    void Seed(uint64_t seed) override
    {
        // The four words come from four different inputs through a mixing step that maps different
        // inputs to different outputs, so at most one word can be zero. That matters because
        // xoshiro would stay at zero for good from an all-zero state. It also makes neighbouring
        // seeds such as 1 and 2 start from unrelated-looking states.
        for (uint64_t& word : state_) {
            seed += 0x9E3779B97F4A7C15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }
    // Does nothing, so a call cannot replace the state set by Seed, and a game stays repeatable
    // from its seed.
    void SeedFromClock() override {}

private:
    // k must lie between 1 and 63, since a shift by 64 is undefined; the callers use 7 and 45.
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t Next()
    {
        // The result and t are taken from state_[1] before it changes. The XOR lines below build
        // on each other's new values, so reordering them would give another sequence and change
        // the game that belongs to a seed.
        const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = Rotl(state_[3], 45);
        return result;
    }
    std::array<uint64_t, 4> state_{1, 2, 3, 4};
};

// The settings of a run, in a short list: every game reads and writes the
// Players rows, and looking them up here allocates nothing.
class ListSettingsStore : public SettingsStore {
public:
    std::string ReadSetting(const std::string& section, const std::string& key,
                            const std::string& fallback) override
    {
        // A missing setting yields the fallback without being stored, so reading does not lengthen
        // the list.
        const Entry* entry = Find(section, key);
        return entry ? entry->value : fallback;
    }
    void WriteSetting(const std::string& section, const std::string& key, const std::string& value) override
    {
        // Overwriting in place keeps one entry per section and key, so the list stays short
        // however many games write the same rows.
        if (Entry* entry = Find(section, key)) entry->value = value;
        else entries_.push_back({section, key, value});
    }

private:
    struct Entry {
        std::string section, key, value;
    };
    // The pointer is good only until the next push_back, which may move the entries; both callers
    // use it at once.
    Entry* Find(const std::string& section, const std::string& key)
    {
        for (Entry& entry : entries_)
            if (entry.key == key && entry.section == section) return &entry;
        return nullptr;
    }
    std::vector<Entry> entries_;
};

const char* ActionName(GameAction action)
{
    // A refused bank is also traced as "bank". ActionDone still receives the separate enum value,
    // so it does not count the refusal as a banked turn.
    switch (action) {
    case GameAction::Roll: return "roll";
    case GameAction::Continue: return "continue";
    case GameAction::Click: return "click";
    case GameAction::Bank:
    case GameAction::RefusedBank: return "bank";
    }
    return "?";
}

const char* StateName(DieState state)
{
    switch (state) {
    case DieState::RollAgain: return "RollAgain";
    case DieState::AlmostDead: return "AlmostDead";
    case DieState::Dead: return "Dead";
    }
    return "?";
}

// What a trace line shows of the game after an action.
struct View {
    std::array<int16_t, kDiceCount> values{};
    std::array<DieState, kDiceCount> states{};
    std::array<bool, kDiceCount> kept{};
    std::array<int, kDiceCount> slots{};
    std::array<int16_t, kMaxPlayers> scores{};
    int playerCount = 0;
    int turn = 0, current = 0, final = -1;
    ComputerAttitude attitude = ComputerAttitude::Normal;
    std::string banner;

    // Copies the values out of the game, because the state may already belong to the next game
    // when the line is written. Only the first playerCount scores are refreshed; later entries may
    // be left from before, and Write stops at the same count.
    void Capture(const GameState& s)
    {
        for (int i = 0; i < kDiceCount; ++i) {
            values[i] = s.DieValue[i];
            states[i] = s.board.dice[i].state;
            kept[i] = s.board.dice[i].kept;
            slots[i] = s.board.dice[i].slotCode;
        }
        playerCount = s.PlayerCount;
        for (int p = 0; p < playerCount; ++p) scores[p] = s.Players[p].Score;
        turn = s.TurnScore;
        current = s.CurrentPlayer;
        final = s.FinalRoundPlayer;
        attitude = s.ComputerTurn.Attitude;
        if (s.banner.visible) banner.assign(s.banner.text);
        else banner.clear();
    }
};

class TraceWriter {
public:
    // The writer does not own the file: Simulation opens, flushes and closes it. The line buffer
    // is reused from one call to the next.
    explicit TraceWriter(std::FILE* file) : file_(file) { line_.reserve(1024); }

    // Builds the whole line in memory and hands it over in one fwrite. The acting player is passed
    // apart from the view, because v.current is the seat to move afterwards and may already be
    // another one. A negative die is written as null.
    void Write(long game, long seq, int player, const char* action, int die, bool faces, const View& v)
    {
        line_.clear();
        Add("{\"game\":"); Add(game);
        Add(",\"seq\":"); Add(seq);
        Add(",\"player\":"); Add(player);
        Add(",\"action\":\""); Add(action);
        Add("\",\"die\":");
        if (die >= 0) Add(die); else Add("null");
        Add(",\"faces\":");
        if (faces) {
            for (int i = 0; i < kDiceCount; ++i) {
                Add(i ? "," : "[");
                Add(v.values[i]);
            }
            Add("]");
        } else {
            Add("null");
        }
        Add(",\"dice\":[");
        for (int i = 0; i < kDiceCount; ++i) {
            Add(i ? ",{\"value\":" : "{\"value\":"); Add(v.values[i]);
            Add(",\"state\":\""); Add(StateName(v.states[i]));
            Add("\",\"kept\":"); Add(v.kept[i] ? "true" : "false");
            Add(",\"slot\":"); Add(v.slots[i]);
            Add("}");
        }
        Add("],\"turn\":"); Add(v.turn);
        Add(",\"scores\":[");
        for (int p = 0; p < v.playerCount; ++p) {
            if (p) Add(",");
            Add(v.scores[p]);
        }
        Add("],\"current\":"); Add(v.current);
        Add(",\"final\":"); Add(v.final);
        Add(",\"attitude\":\""); Add(AttitudeName(v.attitude));
        Add("\",\"banner\":\""); AddEscaped(v.banner);
        Add("\"}\n");
        std::fwrite(line_.data(), 1, line_.size(), file_);
    }

private:
    void Add(std::string_view text) { line_.append(text); }
    void Add(long number)
    {
        // A 64-bit long needs at most 20 characters with its sign, so 24 are enough; to_chars adds
        // no terminating zero, hence the append by end pointer.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        line_.append(digits, end);
    }
    void Add(int number) { Add(long(number)); }
    void Add(int16_t number) { Add(long(number)); }
    void AddEscaped(std::string_view text)
    {
        for (const char c : text) {
            if (c == '"' || c == '\\') {
                line_ += '\\';
                line_ += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
                line_ += escape;
            } else {
                line_ += c;
            }
        }
    }

    std::FILE* file_;
    std::string line_;
};

// What a run of games took and did, for the line over several player counts.
struct RunFigures {
    long games = 0;
    long actions = 0;
    double seconds = 0;
    double cpuSeconds = 0;
};

// The host of the headless games and the watcher of their actions: seats all
// computer players, answers the final standings, checks and counts.
class Simulation : public Host, public ActionObserver {
public:
    explicit Simulation(const Options& options) : options_(options)
    {
        settings_.WriteSetting("Settings", "PlayingOrder", "0");  // seats in row order
        if (!options.trace.empty()) {
            traceFile_ = options.trace == "-" ? stdout : std::fopen(options.trace.c_str(), "w");
            if (!traceFile_) {
                std::perror(options.trace.c_str());
                std::exit(2);
            }
            trace_.emplace(traceFile_);
        }
        // The observer has to be in place before Run loads the game and fires timers, since
        // counting, checking and tracing all hang on its calls.
        game_.setActionObserver(this);
    }

    // The loop itself only fires timers. The game calls back into this object: RunPlayersDialog
    // seats and seeds a game, ActionDone follows each action, and RunFinalStandings judges the
    // finished game and asks for another or closes. Fail leaves the process, so a returned result
    // means that no check failed.
    RunFigures Run()
    {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t startCpu = std::clock();
        game_.Load();
        // The first game has no earlier action to follow, so its "newgame" line is written here;
        // those of later games come from ActionDone.
        WriteNewGame();
        long idleTicks = 0;
        while (!game_.ended()) {
            const long before = totalActions_;
            if (!clock_.FireNext()) Fail("no timer runs, yet the game has not ended", nullptr, -1);
            // Counts ticks in a row without an action, and one action sets it back to 0. The
            // 1001st idle tick in a row ends the run, so a game that keeps its timers going
            // without moving cannot loop forever.
            idleTicks = totalActions_ == before ? idleTicks + 1 : 0;
            if (idleTicks > 1000) Fail("1000 timer ticks without an action", nullptr, -1);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpuSeconds = double(std::clock() - startCpu) / CLOCKS_PER_SEC;
        if (traceFile_) std::fflush(traceFile_);
        // Standard output is flushed but left open, as it belongs to the whole process; a named
        // trace file is closed before the figures are printed.
        if (traceFile_ && traceFile_ != stdout) std::fclose(traceFile_);
        Report(seconds, cpuSeconds);
        return {gamesFinished_, totalActions_, seconds, cpuSeconds};
    }

    // Host
    MessageAnswer ShowMessage(const std::string& text, const std::string&, MessageButtons buttons,
                              MessageIcon) override
    {
        // The counter stands after the && and so rises only for texts that begin with "Error: ".
        // Its old value is 0 just once, so the first error's text is kept and later ones are
        // merely counted.
        if (text.rfind("Error: ", 0) == 0 && errorsReported_++ == 0) firstError_ = text;
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    std::string InputBox(const std::string&, const std::string&, const std::string&) override { return {}; }
    void RunPlayersDialog(PlayersForm& form) override
    {
        if (gamesStarted_ >= options_.games) {
            form.ClickExit();
            return;
        }
        // The selection counts from 0: four players are choice 3.
        form.SelectNumberOfPlayers(options_.players - 1);
        for (int row = 0; row < options_.players; ++row) form.SelectKind(row, kComputer);
        form.ClickOk();
        ++gamesStarted_;
        // gamesStarted_ has just been raised, so game 1 gets the seed itself and, with --seed 100,
        // game 3 gets 102. Seeding after ClickOk means that random numbers drawn before this point
        // cannot shift the dice of the game.
        random_.Seed(options_.seed + uint64_t(gamesStarted_ - 1));
        // Only a mark is set here, because the action that ended the previous game may still have
        // to be reported under the old game and action numbers. WriteNewGame switches them over
        // afterwards.
        newGamePending_ = true;
    }
    void RunFinalStandings(StandingsForm& form) override
    {
        const GameState& s = game_.state();
        const char* action = "the action that ended the game";
        if (!form.gameOver()) Fail("final standings shown during play", action, -1);
        if (s.CurrentPlayer != s.FinalRoundPlayer) Fail("the game ended before play came back to the final round's starter", action, -1);
        // The finished board has to be checked now, since the click at the end of this method can
        // lead to a new game before ActionDone runs.
        if (options_.checks) CheckBoard(action, -1);
        const std::string& winner = form.rows()[0].name;
        if (form.winnerText() != winner + " is the WINNER !!") Fail("the winner line does not name the standings' first", action, -1);
        int winnerSeat = -1;
        int16_t highest = INT16_MIN;
        // The winner's seat is found by name and its score compared with the highest, so with tied
        // scores a winner from either tied seat passes. Starting from the lowest int16_t keeps the
        // search right even if no score is above zero.
        for (int p = 0; p < s.PlayerCount; ++p) {
            highest = std::max(highest, s.Players[p].Score);
            if (s.Players[p].Name == winner) winnerSeat = p;
        }
        if (winnerSeat < 0 || s.Players[winnerSeat].Score != highest)
            Fail("the winner does not have the highest score", action, -1);

        ++wins_[winnerSeat];
        winnerScores_ += highest;
        for (int p = 0; p < s.PlayerCount; ++p) finalScores_ += s.Players[p].Score;
        maxScore_ = std::max<int>(maxScore_, highest);
        // Bust counters and, when tracing, the board are saved before the click below, because
        // ActionDone for this same action comes later and may find the next game's state.
        endBusts_ = s.ConsecutiveBusts;
        gameEndedInAction_ = true;
        if (trace_) endView_.Capture(s);

        // The count is raised before the comparison: of three games, the first two ask for another
        // and the third closes.
        if (++gamesFinished_ >= options_.games) form.ClickCloseNo();
        else form.ClickRefreshYes();
    }
    void SetBusyPointer(bool) override {}
    void EndProgram() override {}

    // ActionObserver
    void ActionDone(GameAction action, int die) override
    {
        const GameState& s = game_.state();
        ++totalActions_;
        ++seq_;
        // After a game's last action the live counters may already be those of the next game, so
        // the copy saved by RunFinalStandings is used.
        const auto& busts = gameEndedInAction_ ? endBusts_ : s.ConsecutiveBusts;
        if (action == GameAction::Bank) {
            // A turn ends in a bank or a bust. A bust shows as a rise in the acting seat's
            // consecutive busts since the previous action, say from 1 to 2; clicks are left out of
            // that test.
            ++turns_;
        } else if (action != GameAction::Click && busts[actor_] > lastBusts_[actor_]) {
            ++turns_;
            ++busts_;
        }
        if (options_.checks) CheckBoard(ActionName(action), die);

        if (trace_) {
            const bool faces = action == GameAction::Roll || action == GameAction::Continue;
            if (!gameEndedInAction_) view_.Capture(s);
            trace_->Write(gameNumber_, seq_, actor_, ActionName(action), die, faces,
                          gameEndedInAction_ ? endView_ : view_);
        }
        gameEndedInAction_ = false;
        // This must follow the trace line above, which still needs the old game number and seq_; a
        // new game resets both.
        WriteNewGame();
        // Remembers who moves next and the counters as they stand, since by the time the next
        // action is reported the turn may have passed on. That action is credited to this seat.
        actor_ = s.CurrentPlayer;
        lastBusts_ = s.ConsecutiveBusts;
    }
    void AttitudeChosen(ComputerAttitude attitude) override { ++attitudes_[int(attitude)]; }

private:
    // The "newgame" line of a game just seated; the first action of a game follows.
    void WriteNewGame()
    {
        if (!newGamePending_) return;
        newGamePending_ = false;
        gameNumber_ = gamesStarted_;
        // ActionDone raises seq_ before using it, so 0 is left to the "newgame" line and the first
        // action gets 1.
        seq_ = 0;
        const GameState& s = game_.state();
        actor_ = s.CurrentPlayer;
        lastBusts_ = s.ConsecutiveBusts;
        if (trace_) {
            view_.Capture(s);
            trace_->Write(gameNumber_, 0, s.CurrentPlayer, "newgame", -1, false, view_);
        }
    }

    void CheckBoard(const char* action, int die)
    {
        const GameState& s = game_.state();
        // The quick answers first; the fault is named only for a broken board.
        if (!BoardIsSound(s)) Fail(CheckBoardInvariants(s).c_str(), action, die);
        // The face counts depend on the dice values and counters alone, which
        // only a roll changes: a count found sound stays sound until they change.
        const FaceCountInputs inputs{s.DieValue, s.FaceCount, s.DiceRolledCount};
        // Equal inputs give an equal verdict, so the count is skipped. New inputs are stored only
        // after they have passed.
        if (inputs == soundFaceCounts_) return;
        if (!FaceCountsAreSound(s)) Fail(CheckFaceCounts(s).c_str(), action, die);
        soundFaceCounts_ = inputs;
    }

    [[noreturn]] void Fail(const char* what, const char* action, int die)
    {
        // Flushing first puts the trace up to the fault ahead of the message, even when both end
        // up on the same terminal.
        if (traceFile_) std::fflush(traceFile_);
        const unsigned long long seed = options_.seed + uint64_t(gameNumber_ - 1);
        std::fprintf(stderr, "simulator: %s\n  game %ld, seed %llu", what, gameNumber_, seed);
        // A null action means that no action is to blame, as when the timers stall, and the
        // message then names only the game and its seed.
        if (action) {
            std::fprintf(stderr, ", action %ld: %s by seat %d", seq_, action, actor_);
            if (die >= 0) std::fprintf(stderr, " on die %d", die);
        }
        std::fprintf(stderr, "\n  replay: simulator --games 1 --players %d --seed %llu --trace -\n",
                     options_.players, seed);
        std::exit(1);
    }

    void Report(double seconds, double cpuSeconds) const
    {
        // With the trace on standard output the figures move to standard error, so the trace stays
        // pure JSON lines.
        std::FILE* out = traceFile_ == stdout ? stderr : stdout;
        const double games = double(gamesFinished_);
        std::fprintf(out, "Kestro simulator: %ld games of %d computer players, seeds %llu to %llu%s\n", gamesFinished_,
                     options_.players, static_cast<unsigned long long>(options_.seed),
                     static_cast<unsigned long long>(options_.seed + options_.games - 1),
                     options_.checks ? "" : ", board checks off");
        std::fprintf(out, "time:           %.3f s (%.3f s of CPU), %.0f games/s (%.0f per CPU second), %.0f actions/s\n",
                     seconds, cpuSeconds, games / seconds, games / cpuSeconds, double(totalActions_) / seconds);
        std::fprintf(out, "wins by seat:  ");
        for (int p = 0; p < options_.players; ++p)
            std::fprintf(out, " %d: %.1f%%", p + 1, 100.0 * double(wins_[p]) / games);
        std::fprintf(out, "\nper game:       %.1f turns, %.1f busts, %.1f actions\n", double(turns_) / games,
                     double(busts_) / games, double(totalActions_) / games);
        // finalScores_ adds up every seat of every game, so its mean divides by games times
        // players: 4000 scores for 1000 games of four.
        std::fprintf(out, "final scores:   mean %.0f, winner's mean %.0f, highest %d\n",
                     double(finalScores_) / (games * options_.players), double(winnerScores_) / games, maxScore_);
        long chosen = 0;
        for (long n : attitudes_) chosen += n;
        std::fprintf(out, "attitudes:     ");
        for (int a = 0; a < kAttitudeCount; ++a) {
            const std::string_view name = AttitudeName(ComputerAttitude(a));
            // A string_view need not end in a zero, so its length is passed along. The test on
            // chosen avoids dividing by zero in a run where no attitude was chosen.
            std::fprintf(out, " %.*s %.1f%% (%ld)", int(name.size()), name.data(),
                         chosen ? 100.0 * double(attitudes_[a]) / double(chosen) : 0.0, attitudes_[a]);
        }
        std::fprintf(out, "\nerrors reported: %ld%s%s\n", errorsReported_, errorsReported_ ? ", the first: " : "",
                     firstError_.c_str());
    }

    Options options_;
    ListSettingsStore settings_;
    SeededRandom random_;
    // Members are built in the order of declaration. The settings and the random source must stay
    // above the game that is given them, and the clock below the game it drives.
    KestroGame game_{*this, settings_, random_};
    VirtualClock clock_{game_};
    std::FILE* traceFile_ = nullptr;
    std::optional<TraceWriter> trace_;
    View view_, endView_;
    struct FaceCountInputs {
        std::array<int16_t, kDiceCount> values;
        std::array<int16_t, 6> counts;
        int16_t rolled;
        bool operator==(const FaceCountInputs&) const = default;
    };
    // The rolled count of -1 keeps a board whose values and counters are all zero from matching
    // this starting entry and going unchecked.
    FaceCountInputs soundFaceCounts_{{}, {}, -1};

    long gamesStarted_ = 0, gamesFinished_ = 0;
    long gameNumber_ = 0, seq_ = 0;  // of the game being played (the trace's numbers)
    bool newGamePending_ = false;
    bool gameEndedInAction_ = false;
    int actor_ = 0;
    std::array<int16_t, kMaxPlayers> lastBusts_{}, endBusts_{};

    long totalActions_ = 0, turns_ = 0, busts_ = 0;
    std::array<long, kMaxPlayers> wins_{};
    std::array<long, kAttitudeCount> attitudes_{};
    long long finalScores_ = 0, winnerScores_ = 0;
    int maxScore_ = 0;
    long errorsReported_ = 0;
    std::string firstError_;
};

} // namespace

// The games of each player count of the range in turn, each count's figures,
// then the whole run's.
void RunPlayerCounts(const Options& options)
{
    const int counts = options.lastPlayers - options.players + 1;
    RunFigures all;
    for (int players = options.players; players <= options.lastPlayers; ++players) {
        Options block = options;
        block.players = block.lastPlayers = players;
        // The first counts take the remainder: 10 games over 1-4 give 3, 3, 2 and 2. With fewer
        // games than counts, the higher ones get 0 and are skipped below.
        block.games = options.games / counts + (players - options.players < options.games % counts ? 1 : 0);
        if (block.games == 0) continue;
        if (players != options.players) std::putchar('\n');
        // A fresh Simulation for each count starts the seeds at options.seed again and all totals
        // at zero, which makes the block equal to a separate run with that count.
        const RunFigures figures = Simulation(block).Run();
        all.games += figures.games;
        all.actions += figures.actions;
        all.seconds += figures.seconds;
        all.cpuSeconds += figures.cpuSeconds;
    }
    // The rates come from summed games and seconds, not from averaging the blocks' rates: 100
    // games in 1 s and 100 in 4 s give 40 games/s, not 62.5.
    std::printf("\nall player counts (%d to %d): %ld games, %.3f s (%.3f s of CPU), %.0f games/s (%.0f per CPU "
                "second), %.0f actions/s, checks %s\n",
                options.players, options.lastPlayers, all.games, all.seconds, all.cpuSeconds,
                double(all.games) / all.seconds, double(all.games) / all.cpuSeconds,
                double(all.actions) / all.seconds, options.checks ? "on" : "off");
}

int main(int argc, char** argv)
{
    Options options;
    if (const int code = ParseOptions(argc, argv, options)) return code < 0 ? 0 : code;
    if (options.lastPlayers != options.players) {
        RunPlayerCounts(options);
        return 0;
    }
    // A failed check exits with 1 from inside the run, so reaching the return below means that all
    // games passed.
    Simulation(options).Run();
    return 0;
}
