// Guards an all-computer game on the real window: its timers carry the game from
// the Players dialog to the final standings, the play buttons stay out of reach
// all along, the speed menu sets the timers, and the standings name the winner.
// The timers are fired by hand, one tick at a time: nothing waits on the clock.
#include "dialogs/qt/players_dialog.h"
#include "dialogs/qt/standings_window.h"
#include "game/qt/main_window.h"
#include "settings/qt/qt_settings_store.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kestro;

namespace {

// The same dice on every run.
class FixedSeedRandom : public StdRandomSource {
public:
    void SeedFromClock() override { Seed(20240611); }
};

constexpr int kPlayers = 3;

struct ComputerTable {
    QTemporaryDir dir;
    HostScript script;
    MainWindow window{std::make_unique<QtSettingsStore>(dir.filePath("Kestro.ini")),
                      std::make_unique<FixedSeedRandom>()};
    bool ended = false;
    int playersDialogs = 0;
    QStringList winners;
    QString bannerAtTheEnd;
    std::vector<int> scoresAtTheEnd;

    ComputerTable()
    {
        window.settings().WriteSetting("Settings", "PlayingOrder", "0");
        QtHost& host = window.host();
        host.setSplashEnabled(false);
        host.setScript(&script);
        host.setOnEnd([this] { ended = true; });
        host.setPlayersDialogDriver([this](PlayersDialog& d) {
            ++playersDialogs;
            d.numberList()->setCurrentIndex(kPlayers - 1);
            emit d.numberList()->activated(kPlayers - 1);
            for (int row = 0; row < kPlayers; ++row) {
                d.kindList(row)->setCurrentIndex(kComputer);
                emit d.kindList(row)->activated(kComputer);
            }
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        host.setStandingsDriver([this](StandingsWindow& w) {
            winners << w.findChild<QLabel*>("lblWinner")->text();
            auto* banner = window.findChild<QLabel*>("lblKestro");
            bannerAtTheEnd = banner->isVisible() ? banner->text() : QString();
            for (const PlayerRecord& player : window.game().state().Players) scoresAtTheEnd.push_back(player.Score);
            QTest::mouseClick(w.closeNoButton(), Qt::LeftButton);  // no other game: the program ends
        });
    }
    QTimer* timer(const char* name) { return window.findChild<QTimer*>(name); }
    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(name); }
};

} // namespace

class ComputerWindowTest : public QObject {
    Q_OBJECT

private slots:
    void computersPlayAGameToTheFinalStandingsOnTheWindowsTimers()
    {
        ComputerTable t;
        QVERIFY(t.window.Start());
        QCOMPARE(t.playersDialogs, 1);
        QTimer* computer = t.timer("tmrComputer");
        QTimer* pickAndChoose = t.timer("tmrCompPickAndChoose");
        QTimer* secondDie = t.timer("tmrMoveSecondModemCompDie");
        QVERIFY(computer && pickAndChoose && secondDie);
        QVERIFY(computer->isActive());
        QCOMPARE(computer->interval(), 2000);

        // Fast speed from the menu restarts the running timer with the short pause.
        t.window.findChild<QAction*>("mnuFastSpeed")->trigger();
        QCOMPARE(computer->interval(), 750);
        QCOMPARE(t.window.settings().ReadSetting("Settings", "ComputerSpeed", ""), std::string("1"));

        int ticks = 0, followUps = 0;
        while (!t.ended && ticks < 20000) {
            QTimer* due = nullptr;
            int active = 0;
            for (QTimer* candidate : {computer, pickAndChoose, secondDie}) {
                if (!candidate->isActive()) continue;
                ++active;
                due = candidate;
            }
            QVERIFY2(due, "the game stopped before its end");
            QCOMPARE(active, 1);  // one pause at a time
            QVERIFY(due != secondDie);  // no modem game here
            if (due == pickAndChoose) {
                QCOMPARE(pickAndChoose->interval(), 300);
                ++followUps;
            }
            QVERIFY(QMetaObject::invokeMethod(due, "timeout"));
            ++ticks;
            if (t.ended) break;
            // Only the timers play: the buttons stay disabled for computer players.
            QVERIFY(!t.button("cmdRoll")->isEnabled());
            QVERIFY(!t.button("cmdScore")->isEnabled());
            QVERIFY(!t.button("cmdContinue")->isEnabled());
        }

        QVERIFY(t.ended);
        QVERIFY(followUps > 0);
        QCOMPARE(t.playersDialogs, 1);
        QCOMPARE(t.winners.size(), 1);
        QCOMPARE(int(t.scoresAtTheEnd.size()), kPlayers);
        const auto best = std::max_element(t.scoresAtTheEnd.begin(), t.scoresAtTheEnd.end());
        QVERIFY(*best >= 15000);
        const PlayerRecord& winner = t.window.game().state().Players[best - t.scoresAtTheEnd.begin()];
        QCOMPARE(t.winners.front(), QString::fromStdString(winner.Name) + " is the WINNER !!");
        QCOMPARE(t.bannerAtTheEnd, QString::fromStdString(t.window.game().state().messages.WinnerMessageText));
        QVERIFY(!t.window.isVisible());
        for (QTimer* timer : {computer, pickAndChoose, secondDie}) QVERIFY(!timer->isActive());
        // The final round was announced in a box of its own.
        QVERIFY(std::any_of(t.script.messages.begin(), t.script.messages.end(),
                            [](const ShownMessage& m) { return m.title == "FINAL ROUND!!"; }));
    }

    // Game, New Game while a computer player pauses after returning dice: every
    // computer timer of the window is stopped before the Players dialog shows, and
    // the dialog finds a clean board.
    void aNewGameStopsEveryComputerTimerBeforeThePlayersDialog()
    {
        ComputerTable t;
        QVERIFY(t.window.Start());
        QTimer* computer = t.timer("tmrComputer");
        QTimer* pickAndChoose = t.timer("tmrCompPickAndChoose");
        QTimer* secondDie = t.timer("tmrMoveSecondModemCompDie");
        for (int ticks = 0; !pickAndChoose->isActive() && !t.ended && ticks < 2000; ++ticks) {
            QVERIFY(computer->isActive());
            QVERIFY(QMetaObject::invokeMethod(computer, "timeout"));
        }
        QVERIFY2(pickAndChoose->isActive(), "no computer player returned dice");

        QStringList running;
        bool seen = false;
        t.window.host().setPlayersDialogDriver([&](PlayersDialog& d) {
            for (QTimer* timer : {computer, pickAndChoose, secondDie})
                if (timer->isActive()) running << timer->objectName();
            const GameState& s = t.window.game().state();
            QCOMPARE(int(s.TurnScore), 0);
            QCOMPARE(t.window.findChild<QLabel*>("lblCurrentScore")->text(), QString("0"));
            QVERIFY(!t.window.findChild<QLabel*>("lblKestro")->isVisible());
            QVERIFY(!s.ContinueOffered);
            QCOMPARE(s.FinalRoundPlayer, int16_t(-1));
            for (const Die& die : s.board.dice) QCOMPARE(die.slotCode, kHomeSlotCode);
            seen = true;
            d.kindList(0)->setCurrentIndex(kHuman);
            emit d.kindList(0)->activated(kHuman);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        t.script.answers = {MessageAnswer::Yes};
        t.window.findChild<QAction*>("mnuNewGame")->trigger();
        QVERIFY(seen);
        QCOMPARE(running, QStringList());
        // A person sits first in the new game: nothing runs until Roll.
        for (QTimer* timer : {computer, pickAndChoose, secondDie}) QVERIFY(!timer->isActive());
        QVERIFY(t.button("cmdRoll")->isEnabled());
        QCOMPARE(t.playersDialogs, 1);
    }
};

QTEST_MAIN(ComputerWindowTest)
#include "test_computer_window.moc"
