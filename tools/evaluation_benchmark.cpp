// How many rolls the engine throws and evaluates per second on one core: the
// real RollDice and CalculateLastRoll, with the program's random source.
#include "dialogs/players_form.h"
#include "game/kestro_game.h"
#include "settings/memory_settings_store.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kestro;

class QuietHost : public Host {
public:
    MessageAnswer ShowMessage(const std::string&, const std::string&, MessageButtons,
                              MessageIcon) override { return MessageAnswer::Ok; }
    std::string InputBox(const std::string&, const std::string&, const std::string&) override { return {}; }
    void RunPlayersDialog(PlayersForm& form) override { form.ClickOk(); }
    void SetBusyPointer(bool) override {}
    void EndProgram() override {}
};

struct Game {
    MemorySettingsStore settings;
    QuietHost host;
    StdRandomSource random;
    KestroGame game{host, settings, random};
    Game()
    {
        settings.WriteSetting("Settings", "PlayingOrder", "0");
        settings.WriteSetting("Players", "PlayerTwoComputer", "0");
        game.Load();
        random.Seed(2026);
    }
};

// A fresh six-dice roll each time: every die home and free, the turn score empty.
void FreshRolls(benchmark::State& run)
{
    Game g;
    GameState& s = g.game.state();
    for (auto _ : run) {
        s.ResetDiceOnRoll = true;
        s.TurnScore = 0;
        g.game.RollDice();
        benchmark::DoNotOptimize(s.TurnScore);
    }
    run.counters["evaluations/s"] = benchmark::Counter(double(run.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(FreshRolls);

// Turns as they come: rolling on until a bust passes play, hot dice included.
void RollingOn(benchmark::State& run)
{
    Game g;
    GameState& s = g.game.state();
    for (auto _ : run) {
        if (s.TurnScore > 20000) s.TurnScore = 0;
        g.game.RollDice();
        benchmark::DoNotOptimize(s.TurnScore);
    }
    run.counters["evaluations/s"] = benchmark::Counter(double(run.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RollingOn);

} // namespace

BENCHMARK_MAIN();
