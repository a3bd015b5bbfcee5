// What keeping the game costs per action (prints figures; never a test):
// all-computer games in virtual time, run once keeping nothing, once keeping the
// game in memory (writing the text and comparing it with the last) and once in
// the program's file store in a temporary folder (each write flushed to the
// disk and renamed over the last, on the store's writer thread).
#include "dialogs/players_form.h"
#include "dialogs/standings_form.h"
#include "game/qt/file_saved_game_store.h"
#include "game/virtual_clock.h"
#include "settings/memory_settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace kestro;

namespace {

// Answers every box, presses OK in the Players dialog and Yes in the standings.
class SilentHost : public Host {
public:
    MessageAnswer ShowMessage(const std::string&, const std::string&, MessageButtons buttons, MessageIcon) override
    {
        return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    std::string InputBox(const std::string&, const std::string&, const std::string&) override { return {}; }
    void RunPlayersDialog(PlayersForm& form) override { form.ClickOk(); }
    void RunFinalStandings(StandingsForm& form) override
    {
        ++gamesOver;
        Host::RunFinalStandings(form);
    }
    void SetBusyPointer(bool) override {}
    void EndProgram() override {}
    int gamesOver = 0;
};

struct Figures {
    double seconds = 0;
    long events = 0;
    long writes = 0;
};

// `games` games of three computer players, keeping them in `store` (or nowhere).
Figures PlayGames(SavedGameStore* store, int games)
{
    MemorySettingsStore settings;
    settings.WriteSetting("Settings", "PlayingOrder", "0");
    settings.WriteSetting("Players", "NumOfPlayers", "3");
    for (int row = 1; row <= 3; ++row) settings.WriteSetting("Players", PlayerKindKey(row), "1");
    SilentHost host;
    StdRandomSource random;
    KestroGame game(host, settings, random);
    game.setSavedGameStore(store);
    game.Load();
    random.Seed(1);
    VirtualClock clock(game);
    Figures figures;
    const auto start = std::chrono::steady_clock::now();
    while (host.gamesOver < games && clock.FireNext()) ++figures.events;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.writes = game.keeper().writes();
    return figures;
}

void Print(const char* what, const Figures& f, const Figures& none)
{
    std::printf("%-26s %7ld events %7ld writes  %8.2f us per event  %8.2f us more per event  %8.2f us per write\n",
                what, f.events, f.writes, 1e6 * f.seconds / double(f.events),
                1e6 * (f.seconds - none.seconds) / double(f.events),
                f.writes ? 1e6 * (f.seconds - none.seconds) / double(f.writes) : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int games = argc > 1 ? std::atoi(argv[1]) : 20;
    const Figures none = PlayGames(nullptr, games);
    MemorySavedGameStore memory;
    const Figures inMemory = PlayGames(&memory, games);
    // The folder on the disk the benchmark runs from, where a flush is real.
    QTemporaryDir folder(QDir::currentPath() + "/save-benchmark-XXXXXX");
    FileSavedGameStore files(folder.path());
    const Figures inFiles = PlayGames(&files, games);
    // The writer thread may still be at the last texts when the games end.
    const auto draining = std::chrono::steady_clock::now();
    files.FinishWrites();
    const double drainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - draining).count();
    std::printf("Keeping the game: %d games of three computer players in virtual time\n", games);
    Print("kept nowhere", none, none);
    Print("kept in memory", inMemory, none);
    Print("kept in the file store", inFiles, none);
    std::printf("the file store's writer finished %.2f ms after the last event (its disk writes run on a thread\n"
                "of their own: the figures above are what the window's thread pays)\n",
                1e3 * drainSeconds);
    return 0;
}
