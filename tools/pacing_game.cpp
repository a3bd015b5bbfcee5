/*
 * Runs two main windows against each other in one event loop and clicks for both humans. Each Copy
 * owns a window, its settings and the drivers that answer its dialogs. PlayPacingGame starts the
 * answering copy first, and a short timer starts the caller once the answering dialog says it is
 * waiting. A second timer then looks at both copies, lets each make at most one click per tick,
 * and ends the loop when the game, the click count or the time is used up.
 */
#include "pacing_game.h"

#include "dialogs/qt/players_dialog.h"
#include "dialogs/qt/standings_window.h"
#include "game/qt/board_widgets.h"
#include "game/qt/main_window.h"
#include "game/scoring.h"
#include "modem/qt/connect_dialog.h"
#include "modem/remote_play.h"
#include "pacing_probe.h"
#include "settings/memory_settings_store.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace kestro::tools {

namespace {

template <class T> T* Find(QWidget& parent, const char* name)
{
    T* widget = parent.findChild<T*>(name);
    if (!widget) qFatal("no control %s", name);
    return widget;
}

// Listening on port 0 makes the system choose an unused port. The probe server closes on return,
// which frees the number for the answering copy.
int FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) qFatal("no free loopback port");
    return probe.serverPort();
}

// The program's dice with more 5s: a computer player then often puts two kept 5s
// back, and the second one's message waits for tmrMoveSecondModemCompDie.
class FiveHeavyDice : public StdRandomSource {
public:
    double NextDouble() override
    {
        const double draw = StdRandomSource::NextDouble();
        // The other results come from a second draw. Returning the first one would leave out every
        // value below 0.3.
        return draw < 0.3 ? 0.75 : StdRandomSource::NextDouble();
    }
};

// One copy of the program with its settings in memory, set to connect at once
// through the built-in modem.
struct Copy {
    // Declared before the window, so it is destroyed after it: the window's host is given a
    // pointer to this script.
    HostScript script;
    std::unique_ptr<MainWindow> window;
    // True from the moment a click is queued until it has returned, so a click that runs a
    // dialog's own event loop is not followed by another.
    bool acting = false;
    bool dieClickedThisRoll = false;
    QPointer<StandingsWindow> standings;

    Copy(const std::string& name, bool answering, int port)
    {
        auto store = std::make_unique<MemorySettingsStore>();
        store->WriteSetting("Modem", "Name", name);
        store->WriteSetting("Modem", "ComputerPlayers", "2");
        store->WriteSetting("Modem", "PlayerOrder", "0");  // the caller goes first
        store->WriteSetting("Modem", "ConnectMode", answering ? "1" : "0");
        store->WriteSetting("Modem", "COMPort", "4");  // "Internet"
        if (answering)
            store->WriteSetting("Modem", "AnswerPort", std::to_string(port));
        else
            store->WriteSetting("Modem", "PhoneNumber", "127.0.0.1:" + std::to_string(port));
        // The settings must all be written before this line, which hands the store over to the
        // window.
        window = std::make_unique<MainWindow>(std::move(store), std::make_unique<FiveHeavyDice>());
        window->host().setScript(&script);
        window->host().setSplashEnabled(false);
        window->host().setPlayersDialogDriver(
            [](PlayersDialog& players) { Find<QPushButton>(players, "cmdModem")->click(); });
        // The driver keeps this Copy's address, so a Copy must stay where it was built. The
        // QPointer turns null when the standings window is destroyed.
        window->host().setStandingsDriver([this](StandingsWindow& shown) { standings = &shown; });
    }
    KestroGame& game() { return window->game(); }

    bool HumanToMove()
    {
        const GameState& s = game().state();
        // The active modal widget is looked up for the whole application, so a modal dialog of
        // either copy holds back both humans.
        return s.ModemGame && !QApplication::activeModalWidget() && PlayedHere(s, s.CurrentPlayer) &&
               s.Players[s.CurrentPlayer].Kind == kHuman;
    }

    // A die set aside by the last roll that may be put back, when two or more were.
    int DieToPutBack()
    {
        const auto& dice = game().state().board.dice;
        int found = -1, count = 0;
        for (int i = 0; i < kDiceCount; ++i) {
            if (dice[i].state == DieState::AlmostDead && ColumnOf(dice[i].slotCode) == kKeepColumn) {
                found = i;
                ++count;
            }
        }
        // With dice 1 and 4 set aside the result is 4, the last one found; with only one set aside
        // it is -1.
        return count >= 2 ? found : -1;
    }

    // One click of the local human once the buttons are back: a die put back
    // once a roll (the die pause), else Stop/Score on a good turn, Roll, Continue.
    // Returns true when it clicked.
    bool Act()
    {
        if (acting || !HumanToMove()) return false;
        const GameState& s = game().state();
        const PlayButtons& b = s.buttons;
        if (!b.cmdRollEnabled && !b.cmdScoreEnabled && !b.cmdContinueEnabled) return false;
        std::function<void()> click;
        // A die goes back only while Roll is enabled, no earlier die click is pending and none was
        // clicked since the last button.
        if (b.cmdRollEnabled && !dieClickedThisRoll && !s.DieClickPending && DieToPutBack() >= 0) {
            const int die = DieToPutBack();
            dieClickedThisRoll = true;
            auto* panel = Find<DiePanel>(*window, qPrintable(QString("pnlDie%1").arg(die)));
            click = [panel, die] { emit panel->clicked(die); };
        } else {
            // With Score and Roll both enabled, a turn score of 400 picks cmdScore and 200 picks
            // cmdRoll. If Score alone is enabled, the last branch picks it at 200 too.
            const char* button = b.cmdScoreEnabled && s.TurnScore >= 350 ? "cmdScore"
                                 : b.cmdRollEnabled                     ? "cmdRoll"
                                 : b.cmdContinueEnabled                 ? "cmdContinue"
                                                                        : "cmdScore";
            // A button click opens the way for the next die to be put back.
            dieClickedThisRoll = false;
            auto* pushButton = Find<QPushButton>(*window, button);
            click = [pushButton] { pushButton->click(); };
        }
        // Clicked after this tick, as a person's click comes from its own event.
        acting = true;
        // The window is the context object, so the queued click is dropped if the window is gone
        // by then. The lambda holds its own copy of click, which is local to this method.
        QTimer::singleShot(0, window.get(), [this, click] {
            click();
            acting = false;
        });
        return true;
    }
};

} // namespace

PacingGameResult PlayPacingGame(QApplication& app, PacingProbe& probe, const PacingGameOptions& options)
{
    PacingGameResult result;
    QElapsedTimer clock;
    clock.start();
    const int port = FreePort();
    Copy answering("Ann", true, port), calling("Bob", false, port);
    // Watching begins before either copy starts, so that the first start of each timer is seen.
    probe.Watch(*answering.window);
    probe.Watch(*calling.window);

    // The answering copy waits for the call, then the calling copy dials.
    QTimer waitForAnswer;
    waitForAnswer.setInterval(50);
    QPointer<ConnectDialog> answerDialog;
    bool callerStarted = false;
    QObject::connect(&waitForAnswer, &QTimer::timeout, [&] {
        // The QPointer is null until the dialog driver has run, and again once the dialog is
        // destroyed.
        if (callerStarted || !answerDialog) return;
        auto* status = Find<QLabel>(*answerDialog, "lblStatus");
        // The match is on the text the dialog displays, so rewording that label would keep the
        // caller from ever starting.
        if (!status->isVisible() || !status->text().startsWith("Waiting for a call")) return;
        callerStarted = true;
        waitForAnswer.stop();
        // The caller's driver is set before Start, so it is in place when the connect dialog comes
        // up.
        calling.window->host().setConnectDialogDriver(
            [](ConnectDialog& dialog) { Find<QPushButton>(dialog, "cmdConnect")->click(); });
        calling.window->Start();
    });
    answering.window->host().setConnectDialogDriver([&](ConnectDialog& dialog) {
        answerDialog = &dialog;
        Find<QPushButton>(dialog, "cmdConnect")->click();
        waitForAnswer.start();
    });

    QTimer play;
    play.setInterval(20);
    QObject::connect(&play, &QTimer::timeout, [&] {
        const bool bothInPlay = answering.game().state().ModemGame && calling.game().state().ModemGame;
        if (bothInPlay) result.connected = true;
        for (Copy* copy : {&answering, &calling}) {
            if (copy->standings) {
                result.gameEnded = true;
                copy->standings->closeNoButton()->click();
            }
        }
        // The clock has run since before the windows were built, so connecting counts towards the
        // limit: 120 seconds become 120000 ms.
        if (result.gameEnded || result.moves >= options.moves || clock.elapsed() > options.limitSeconds * 1000) {
            app.exit(0);
            return;
        }
        if (!bothInPlay) return;
        // Act returns true when it queues a click, so moves counts queued clicks and can pass the
        // limit by one when both copies act in the same tick.
        for (Copy* copy : {&answering, &calling})
            if (copy->Act()) ++result.moves;
    });
    play.start();
    // Queued so that Start runs inside app.exec, where the timers above are already being served.
    QTimer::singleShot(0, &app, [&] { answering.window->Start(); });
    app.exec();
    play.stop();
    for (const PlayerRecord& p : calling.game().state().Players)
        result.seats += (result.seats.empty() ? "" : ", ") + p.Name + (p.Kind == kComputer ? " (C)" : "");
    result.seconds = clock.elapsed() / 1000.0;
    return result;
}

} // namespace kestro::tools
