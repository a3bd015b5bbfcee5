// Guards a complete game between two people on the real window: every action is
// a click on Roll, a die, Stop/Score or Continue, with scripted dice, through the
// entry rule, a returned die, Continue, a bust, the final round, a refused tie and
// the final standings.
#include "dialogs/qt/players_dialog.h"
#include "dialogs/qt/standings_window.h"
#include "game/qt/board_widgets.h"
#include "game/qt/main_window.h"
#include "settings/qt/qt_settings_store.h"
#include "support/fake_host.h"
#include "support/seat_two.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestro;

namespace {

// The real main window with scripted dice, shared by the tests below. Members are destroyed in
// reverse order, so window goes before script, which the host points to, and before dir, which
// holds the settings file. The host's callbacks capture this, so a Table must stay where it was
// built.
struct Table {
    QTemporaryDir dir;
    test::ScriptedRandom* dice = nullptr;
    HostScript script;
    std::unique_ptr<MainWindow> window;
    int playersDialogs = 0;
    bool ended = false;
    std::vector<QString> winners;
    bool playAgain = true;

    Table()
    {
        auto random = std::make_unique<test::ScriptedRandom>();
        // Taken before the move below. The window then owns the dice, and this pointer is good
        // only as long as the window lives.
        dice = random.get();
        window = std::make_unique<MainWindow>(
            std::make_unique<QtSettingsStore>(dir.filePath("Kestro.ini")), std::move(random));
        SettingsStore& settings = window->settings();
        settings.WriteSetting("Settings", "PlayingOrder", "0");
        test::ChooseMessagesInListOrder(settings);
        QtHost& host = window->host();
        host.setSplashEnabled(false);
        host.setScript(&script);
        host.setOnEnd([this] { ended = true; });
        host.setPlayersDialogDriver([this](PlayersDialog& d) {
            ++playersDialogs;
            test::SeatAnnAnd(d);
        });
        host.setStandingsDriver([this](StandingsWindow& w) {
            // The winner is read before the click, because the click answers the window and may
            // start a new game.
            winners.push_back(w.findChild<QLabel*>("lblWinner")->text());
            QTest::mouseClick(playAgain ? w.refreshYesButton() : w.closeNoButton(), Qt::LeftButton);
        });
    }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    // Queues the faces before the click, since the roll happens inside it. Afterwards the queue
    // must be empty, so a test has to give exactly as many values as the move draws.
    void Press(const char* name, std::initializer_list<int> faces = {})
    {
        dice->PushFaces(faces);
        QVERIFY2(button(name)->isEnabled(), name);
        QTest::mouseClick(button(name), Qt::LeftButton);
        QVERIFY(dice->values.empty());
        CheckDieColors();
    }
    // Counts dice from zero, as the panel names do: ClickDie(1) clicks the second die.
    void ClickDie(int die)
    {
        QTest::mouseClick(window->findChild<QWidget*>(QString("pnlDie%1").arg(die)), Qt::LeftButton);
        CheckDieColors();
    }
    QString text(const char* label) { return window->findChild<QLabel*>(label)->text(); }
    // Each die panel is painted in the color of its die's state.
    void CheckDieColors()
    {
        // Expected colors come from the game's own scheme, so the check holds for whatever colors
        // are set. A die that is neither RollAgain nor AlmostDead must show the dead color.
        const ColorScheme& c = state().colors;
        for (int i = 0; i < kDiceCount; ++i) {
            const DieState s = state().board.dice[i].state;
            const Color expected = s == DieState::RollAgain    ? c.RollAgainDiceColor
                                   : s == DieState::AlmostDead ? c.AlmostDeadDiceColor
                                                               : c.DeadDiceColor;
            auto* panel = window->findChild<DiePanel*>(QString("pnlDie%1").arg(i));
            QCOMPARE(panel->backColor(), ToQColor(expected));
        }
    }
    const GameState& state() { return window->game().state(); }
};

} // namespace

// Each test builds its own Table, so settings, window and dice never carry over from one test, or
// one data row, to the next.
class FullGameTest : public QObject {
    Q_OBJECT

private slots:
    // Both rows play the same game and differ only in the button pressed in the final standings.
    void twoPeoplePlayAGameToTheEnd_data()
    {
        QTest::addColumn<bool>("playAgain");
        QTest::newRow("yes starts a new game") << true;
        QTest::newRow("no ends the program") << false;
    }

    void twoPeoplePlayAGameToTheEnd()
    {
        QFETCH(bool, playAgain);
        Table t;
        t.playAgain = playAgain;
        QVERIFY(t.window->Start());
        QCOMPARE(t.text("lblCurrentPlayer"), QString("Ann"));

        // Ann: a 1 and a 5; the 5 goes back, the five free dice come up 1s.
        t.Press("cmdRoll", {1, 5, 2, 2, 3, 6});
        QVERIFY(!t.button("cmdScore")->isEnabled());  // 150: not on the board yet
        t.ClickDie(1);
        // The 5 took its 50 points with it: 150 - 50 = 100.
        QCOMPARE(t.text("lblCurrentScore"), QString("100"));
        t.Press("cmdRoll", {1, 1, 1, 1, 1});
        // The kept 1 is worth 100 and the five new 1s 4000. All six dice have now scored, hence
        // the message checked next.
        QCOMPARE(t.text("lblCurrentScore"), QString("4100"));
        QCOMPARE(t.text("lblKestro"), QString("K E E P   O N   G O I N'  ! !"));
        t.Press("cmdScore");
        QCOMPARE(t.text("lblScore0"), QString("4100"));
        QVERIFY(!t.button("cmdContinue")->isEnabled());  // Ben is not on the board

        // Ben: six 1s, banked; Ann takes over the table.
        t.Press("cmdRoll", {1, 1, 1, 1, 1, 1});
        t.Press("cmdScore");
        QCOMPARE(t.text("lblScore1"), QString("8000"));
        QVERIFY(t.button("cmdContinue")->isEnabled());
        QCOMPARE(t.text("lblTotalScore1"), QString("( Ann's minimum score if continue is successful:"));
        // Ann's 4100 plus the 8000 Ben just banked, which she would build on.
        QCOMPARE(t.text("lblTotalScore2"), QString("12100"));
        t.Press("cmdContinue", {1, 1, 1, 2, 2, 2});
        // Continue starts from Ben's 8000; three 1s add 1000 and three 2s add 200. Banking it
        // takes Ann from 4100 to 13300.
        QCOMPARE(t.text("lblCurrentScore"), QString("9200"));
        t.Press("cmdScore");
        QCOMPARE(t.text("lblScore0"), QString("13300"));

        // Ben rolls afresh instead of continuing, and busts.
        t.Press("cmdRoll", {2, 2, 3, 3, 4, 6, 2});
        // Two pairs, a 4 and a 6 score nothing, so the turn passes to Ann without another click.
        // The seventh value is drawn during the same click, or Press would fail.
        QCOMPARE(t.text("lblKestro"), QString("K  E  S  T  R  O  ! !"));
        QCOMPARE(t.text("lblCurrentPlayer"), QString("Ann"));

        // Ann banks 1200 (14,500); Ben continues and passes 15,000: the final round.
        t.Press("cmdRoll", {1, 1, 1, 2, 2, 2});
        t.Press("cmdScore");
        t.Press("cmdContinue", {1, 1, 1, 1, 1, 1});
        t.Press("cmdScore");
        // The bust cost Ben only that turn: his 8000 still stands, and continuing from Ann's 1200
        // with six 1s adds 9200.
        QCOMPARE(t.text("lblScore1"), QString("17200"));
        QCOMPARE(t.script.messages.back().title, std::string("FINAL ROUND!!"));
        QCOMPARE(t.script.messages.back().text,
                 std::string("Ben has just passed 15,000 points.  Each player will have one final try to win the game."));

        // Ann's last turn: 2700 would tie Ben's 17,200, so she rolls on to 2800.
        t.Press("cmdRoll", {1, 1, 1, 1, 5, 5});
        t.Press("cmdRoll", {2, 2, 2, 3, 3, 3});
        t.Press("cmdRoll", {5, 5, 2, 3, 3, 4});
        // 2100 from the first roll, 500 from the second and 100 from the two 5s. Added to Ann's
        // 14500 that makes exactly 17200.
        QCOMPARE(t.text("lblCurrentScore"), QString("2700"));
        t.Press("cmdScore");
        QCOMPARE(t.script.messages.back().title, std::string("No ties in Kestro!"));
        // The refused tie banks nothing and leaves the turn with Ann, but she must roll before she
        // can try to stop again.
        QCOMPARE(t.text("lblScore0"), QString("14500"));
        QVERIFY(!t.button("cmdScore")->isEnabled());
        // Four faces, because the two 5s stay aside. The 1 adds the 100 that takes Ann to 17300,
        // past Ben.
        t.Press("cmdRoll", {1, 2, 3, 4});
        QCOMPARE(t.text("lblCurrentScore"), QString("2800"));
        t.Press("cmdScore");

        QCOMPARE(t.winners, (std::vector<QString>{"Ann is the WINNER !!"}));
        QCOMPARE(t.ended, !playAgain);
        // Yes seats the players again for a new game, so the dialog opens a second time; No runs
        // the end callback instead.
        QCOMPARE(t.playersDialogs, playAgain ? 2 : 1);
        if (playAgain) {
            QCOMPARE(t.text("lblScore0"), QString("0"));
            QVERIFY(t.button("cmdRoll")->isEnabled());
        }
    }

    void diceTellAScreenReaderTheirFaceAndState()
    {
        Table t;
        QVERIFY(t.window->Start());
        // The index counts from zero but the spoken names count from one, so die(2) is "Die 3".
        auto die = [&](int i) { return t.window->findChild<QWidget*>(QString("pnlDie%1").arg(i)); };
        QCOMPARE(die(2)->accessibleName(), QString("Die 3: six, free"));
        t.Press("cmdRoll", {1, 5, 2, 2, 3, 6});
        QCOMPARE(die(0)->accessibleName(), QString("Die 1: one, set aside"));
        QCOMPARE(die(2)->accessibleName(), QString("Die 3: two, free"));
        t.ClickDie(1);
        // Giving back the second die also changes the first, from set aside to locked, although it
        // was not clicked.
        QCOMPARE(die(0)->accessibleName(), QString("Die 1: one, locked"));
        QCOMPARE(die(1)->accessibleName(), QString("Die 2: five, free"));
        // Whatever control can take the focus must have a name to be read out. Hidden controls and
        // those that refuse focus are passed over.
        for (QWidget* control : t.window->findChildren<QWidget*>()) {
            if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus) continue;
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(access && !access->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
    }

    void standingsDuringPlayUpdateAndRememberTheirPlace()
    {
        Table t;
        QVERIFY(t.window->Start());
        t.Press("cmdRoll", {1, 1, 1, 1, 1, 1});
        t.Press("cmdScore");
        t.window->game().MenuPlayerStandings();
        StandingsWindow* standings = t.window->host().standingsWindow();
        // It must not be modal, as play goes on in the main window while it is open.
        QVERIFY(standings && standings->isVisible() && !standings->isModal());
        QCOMPARE(standings->windowTitle(), QString("Player Standings"));
        QCOMPARE(standings->findChild<QLabel*>("lblName0")->text(), QString("Ann"));
        // Rows count from zero, so this is the third place, which a game of two leaves hidden.
        QVERIFY(!standings->findChild<QLabel*>("lblPlace2")->isVisible());

        // Ben banks more; Update re-ranks and the window stays open.
        t.Press("cmdRoll", {1, 1, 1, 1, 1, 1});
        t.Press("cmdRoll", {1, 1, 1, 1, 1, 1});
        t.Press("cmdScore");
        // Ben's 16000 already beats Ann's 8000, but the ranking stays as it was until Update is
        // clicked.
        QCOMPARE(standings->findChild<QLabel*>("lblName0")->text(), QString("Ann"));
        QTest::mouseClick(standings->refreshYesButton(), Qt::LeftButton);
        QCOMPARE(standings->findChild<QLabel*>("lblName0")->text(), QString("Ben"));
        QCOMPARE(standings->findChild<QLabel*>("lblScore0")->text(), QString("16000"));
        QVERIFY(standings->isVisible());

        standings->move(123, 45);
        QTest::mouseClick(standings->closeNoButton(), Qt::LeftButton);
        // The place is stored at fifteen units to the pixel: 123 * 15 = 1845 and 45 * 15 = 675.
        // Reopening must turn it back into the same pixels.
        QCOMPARE(t.window->settings().ReadSetting("Settings", "LeftStandingsForm", ""), std::string("1845"));
        QCOMPARE(t.window->settings().ReadSetting("Settings", "TopStandingsForm", ""), std::string("675"));
        t.window->game().MenuPlayerStandings();
        // The window is asked for again, since the earlier pointer may not outlive the close.
        QCOMPARE(t.window->host().standingsWindow()->pos(), QPoint(123, 45));
    }
};

QTEST_MAIN(FullGameTest)
#include "test_full_game.moc"
