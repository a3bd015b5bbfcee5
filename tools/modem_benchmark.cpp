// modem_benchmark: the modem play's pacing and the cost of its poll (prints
// figures; never a test).
//
// 1. Two copies of the program, each a main window with its own engine,
//    settings in memory and dice, play a modem game in real time through the
//    built-in modem over loopback TCP; each copy's human is clicked by the tool
//    as the buttons come back, and the calling copy plays two computer players.
//    Every start and tick of the pacing timers is watched from the event
//    delivery (see pacing_probe.h) and each timer's delays are printed next to
//    the value they should have.
// 2. One poll with 1 KB and with 1 MB arrived on the port (text without a frame,
//    and frames back to back), and the receive events that moved it in.
//
// Usage: modem_benchmark [--moves N] [--seconds S] [--pacing-only | --poll-only]
#include "delay_figures.h"
#include "pacing_game.h"
#include "pacing_probe.h"
#include "poll_cost.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace kestro::tools;

// Every event passes the probe before and after it is delivered.
class ProbedApplication : public QApplication {
public:
    ProbedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!probe) return QApplication::notify(receiver, event);
        probe->Before(receiver, event);
        const bool done = QApplication::notify(receiver, event);
        probe->After();
        return done;
    }
    PacingProbe* probe = nullptr;
};

void PrintPacing(PacingProbe& probe, const PacingGameResult& result)
{
    std::printf("Modem pacing: two copies over loopback TCP, %d clicks in %.1f s%s%s\n", result.moves,
                result.seconds, result.connected ? "" : " (NOT CONNECTED)",
                result.gameEnded ? ", game played to its end" : "");
    std::printf("Seats: %s\n", result.seats.c_str());
    std::printf("\nFrom the event that started the timer (the click, tick or frame) to its tick;\n"
                "for tmrGetModemMessage the spacing of its ticks:\n");
    PrintDelayHeader();
    for (const PacingTimer& t : PacingTimers())
        PrintDelayRow(t.name, t.intendedMs, FiguresOf(probe.delays(t.id).fromTrigger, t.intendedMs));
    std::printf("\nThe events that held the event loop longest (own time, without the events inside them):\n");
    for (const PacingProbe::LongEvent& e : probe.longestEvents()) std::printf("%9.1f ms  %s\n", e.ms, e.what.c_str());
    std::printf("\nFrom the window's start of its timer (end of that event) to its tick:\n");
    PrintDelayHeader();
    for (const PacingTimer& t : PacingTimers())
        PrintDelayRow(t.name, t.intendedMs, FiguresOf(probe.delays(t.id).fromTimer, t.intendedMs));
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PacingGameOptions game;
    PollCostOptions poll;
    bool pacing = true, polling = true;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--moves") && more)
            game.moves = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--seconds") && more)
            game.limitSeconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--pacing-only"))
            polling = false;
        else if (!std::strcmp(argv[i], "--poll-only"))
            pacing = false;
        else {
            std::fprintf(stderr, "usage: %s [--moves N] [--seconds S] [--pacing-only | --poll-only]\n", argv[0]);
            return 2;
        }
    }
    ProbedApplication app(argc, argv);
    if (pacing) {
        PacingProbe probe;
        app.probe = &probe;
        const PacingGameResult result = PlayPacingGame(app, probe, game);
        app.probe = nullptr;
        PrintPacing(probe, result);
    }
    if (polling) RunPollCost(poll);
    return 0;
}
