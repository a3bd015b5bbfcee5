// Guards remote play: two complete copies of the game joined over a line, each
// replaying the other's rolls, die moves and banks on its own board, the play
// buttons handed back to the local human only after the pacing delays, the
// computer players run on the calling machine, the announcement of who goes
// first, the end of a modem game, and the notice when the two boards differ.
#include "game/qt/main_window.h"
#include "modem/qt/modem_messages_window.h"
#include "modem/remote_play.h"
#include "settings/qt/qt_settings_store.h"
#include "two_boards.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kestro;
using namespace kestro::test;

namespace {

// Where each die lies and how, its face, the turn, the banked scores and the final round.
std::string Board(const GameState& s)
{
    std::string text = "turn " + std::to_string(s.TurnScore) + " player " + std::to_string(s.CurrentPlayer) +
                       " final " + std::to_string(s.FinalRoundPlayer) + (s.ContinueOffered ? " offered" : "");
    for (int i = 0; i < kDiceCount; ++i) {
        const Die& die = s.board.dice[i];
        text += " " + std::to_string(s.DieValue[i]) + "@" + std::to_string(die.slotCode) + "/" +
                std::to_string(int(die.state)) + (die.kept ? "k" : "");
    }
    for (const PlayerRecord& player : s.Players) text += " " + player.Name + "=" + std::to_string(player.Score);
    return text;
}

// The three play buttons: "R" Roll, "S" Stop/Score, "C" Continue, "-" for one disabled.
std::string Buttons(const GameState& s)
{
    return std::string(s.buttons.cmdRollEnabled ? "R" : "-") + (s.buttons.cmdScoreEnabled ? "S" : "-") +
           (s.buttons.cmdContinueEnabled ? "C" : "-");
}

std::string Boxes(const HostScript& script)
{
    std::string boxes;
    for (const ShownMessage& m : script.messages) boxes += (boxes.empty() ? "" : " | ") + m.title + "/" + m.text;
    return boxes.empty() ? "no box" : boxes;
}

// Passes time in steps until `done`, at most `ms`; false when it never came.
template <class Done> bool PassUntil(TwoBoards& b, int ms, Done done)
{
    for (int t = 0; t < ms; t += 50) {
        if (done()) return true;
        b.Pass(50);
    }
    return done();
}

const std::string kCannotMove = "It is not possible to move this die.";

} // namespace

class RemotePlayTest : public QObject {
    Q_OBJECT

private slots:
    // A human's roll, die clicks and bank, replayed on the other board; the
    // buttons come back on the roller's machine after exactly 800 and 500 ms.
    void aHumanTurnIsReplayedWithItsPacing()
    {
        TwoBoards b({{"Ann"}, {"Bob"}}, "Ann", "Bob", true);
        Machine& ann = b.calling;
        Machine& bob = b.answering;
        QCOMPARE(Buttons(ann.state()), std::string("R--"));
        QCOMPARE(Buttons(bob.state()), std::string("---"));

        ann.random.PushFaces({1, 1, 1, 5, 2, 3});  // 1050
        bob.random.PushFaces({6, 6, 6, 6, 6, 6});  // drawn by the replay, replaced by the faces received
        ann.game.RollDice();
        QCOMPARE(ann.host.sent.back(), std::string("ROLL=111523F"));
        QCOMPARE(Buttons(ann.state()), std::string("---"));
        b.Pass(750);
        QCOMPARE(Buttons(ann.state()), std::string("---"));
        QCOMPARE(Board(bob.state()), Board(ann.state()));  // replayed by the poll at 700 ms
        b.Pass(50);
        QCOMPARE(Buttons(ann.state()), std::string("RS-"));  // 800 ms: Roll, and Stop/Score for 1050
        QCOMPARE(Buttons(bob.state()), std::string("---"));

        // The 5 goes back: 1000. A second click before the 500 ms are up does nothing.
        ann.game.ClickDie(3);
        QCOMPARE(ann.host.sent.back(), std::string("DIECLICK=3"));
        QCOMPARE(Buttons(ann.state()), std::string("---"));
        const Die before = ann.state().board.dice[0];
        ann.game.ClickDie(0);
        QCOMPARE(ann.host.sent.size(), std::size_t(2));
        QCOMPARE(ann.state().board.dice[0].slotCode, before.slotCode);
        b.Pass(450);
        QCOMPARE(Buttons(ann.state()), std::string("---"));
        b.Pass(50);
        QCOMPARE(Buttons(ann.state()), std::string("RS-"));
        QVERIFY(!ann.state().DieClickPending);
        b.Pass(700);
        QCOMPARE(Board(bob.state()), Board(ann.state()));
        QCOMPARE(bob.state().TurnScore, int16_t(1000));

        // The bank: play passes to Bob, whose Roll comes back 800 ms after the replay.
        ann.game.ClickScore();
        QCOMPARE(ann.host.sent.back(), std::string("SCORE=1000"));
        QCOMPARE(Buttons(ann.state()), std::string("---"));
        QVERIFY(PassUntil(b, 1000, [&] { return bob.state().CurrentPlayer == 1; }));
        QCOMPARE(Board(bob.state()), Board(ann.state()));
        b.Pass(750);
        QCOMPARE(Buttons(bob.state()), std::string("---"));
        b.Pass(50);
        QCOMPARE(Buttons(bob.state()), std::string("R--"));
        QCOMPARE(Buttons(ann.state()), std::string("---"));
        QVERIFY(ann.host.modemMessages.size() == 1 && bob.host.modemMessages.size() == 1);  // the announcement
    }

    // Play passes to the local human by the opponent's bank or bust: after 800 ms
    // Roll, and Continue for a player on the board after a bank. A die click the
    // rules refuse then gives no Stop/Score: it would bank the inherited points,
    // or nothing after a bust, without a roll.
    void playPassedToTheLocalHuman_data()
    {
        QTest::addColumn<bool>("bust");
        QTest::addColumn<int>("bobScore");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("a bank, to a player on the board") << false << 1500 << "R-C";
        QTest::newRow("a bank, to a player not on the board") << false << 0 << "R--";
        QTest::newRow("a bust, to a player on the board") << true << 1500 << "R--";
    }
    void playPassedToTheLocalHuman()
    {
        QFETCH(bool, bust);
        QFETCH(int, bobScore);
        QFETCH(QString, buttons);
        TwoBoards b({{"Ann"}, {"Bob", kHuman, int16_t(bobScore)}}, "Ann", "Bob", true);
        Machine& ann = b.calling;
        Machine& bob = b.answering;
        if (bust) {
            ann.random.PushFaces({2, 3, 4, 6, 2, 3, 2});  // nothing scores; the last draw keeps die 5 a 3
        } else {
            ann.random.PushFaces({1, 1, 1, 5, 2, 3});
        }
        bob.random.PushFaces({6, 6, 6, 6, 6, 6});
        ann.game.RollDice();
        if (!bust) {
            b.Pass(800);
            ann.game.ClickScore();
        }
        QVERIFY(PassUntil(b, 1500, [&] { return bob.state().CurrentPlayer == 1; }));
        QCOMPARE(Board(bob.state()), Board(ann.state()));
        b.Pass(750);
        QCOMPARE(Buttons(bob.state()), std::string("---"));
        b.Pass(50);
        QCOMPARE(QString::fromStdString(Buttons(bob.state())), buttons);

        const std::size_t sent = bob.host.sent.size();
        bob.game.ClickDie(0);
        QCOMPARE(bob.host.modemMessages.back(), kCannotMove);
        QCOMPARE(QString::fromStdString(Buttons(bob.state())), buttons);
        QCOMPARE(bob.host.sent.size(), sent);
        QVERIFY(!bob.state().DieClickPending);
    }

    // A Continue is sent as a roll ending in "T" with the dice not thrown as 0,
    // and replayed through Continue: the inherited dice and turn score alike.
    void aContinueIsReplayedAsAContinue()
    {
        TwoBoards b({{"Ann"}, {"Bob", kHuman, 1500}}, "Ann", "Bob", true);
        Machine& ann = b.calling;
        Machine& bob = b.answering;
        ann.random.PushFaces({1, 1, 1, 5, 2, 3});
        bob.random.PushFaces({6, 6, 6, 6, 6, 6});
        ann.game.RollDice();
        b.Pass(800);
        ann.game.ClickScore();
        QVERIFY(PassUntil(b, 1500, [&] { return bob.state().CurrentPlayer == 1; }));
        b.Pass(800);
        QCOMPARE(Buttons(bob.state()), std::string("R-C"));

        bob.random.PushFaces({5, 1});  // the two free dice: hot dice, 1050 + 150
        ann.random.PushFaces({6, 6});
        bob.game.ClickContinue();
        QCOMPARE(bob.host.sent.back(), std::string("ROLL=000051T"));
        QCOMPARE(bob.state().TurnScore, int16_t(1200));
        b.Pass(750);
        QCOMPARE(Board(ann.state()), Board(bob.state()));
        QVERIFY(!ann.state().RollIsContinue && !ann.state().ContinueOffered);
        b.Pass(50);
        QCOMPARE(Buttons(bob.state()), std::string("RS-"));
        QCOMPARE(Buttons(ann.state()), std::string("---"));
    }

    // A pacing timer that fires after the line was lost hands out no button.
    void aPacingTickAfterTheLineIsLostHandsOutNothing()
    {
        TwoBoards b({{"Ann"}, {"Bob"}}, "Ann", "Bob", true);
        Machine& ann = b.calling;
        ann.random.PushFaces({1, 1, 1, 5, 2, 3});
        b.answering.random.PushFaces({6, 6, 6, 6, 6, 6});
        ann.game.RollDice();
        ann.port.SetCarrier(false);
        QVERIFY(!ann.state().ModemGame);
        b.Pass(800);
        QCOMPARE(Buttons(ann.state()), std::string("---"));
        QVERIFY(!ann.state().timer(TimerId::SpaceModemRolling).enabled());
    }

    // The other copy hangs up right after its bank: the bank, already received,
    // still lands on this board before modem play ends.
    void aBankSentJustBeforeTheHangUpStillLands()
    {
        TwoBoards b({{"Ann", kHuman, 14500}, {"Bob", kHuman, 1000}}, "Ann", "Bob", true);
        Machine& ann = b.calling;
        Machine& bob = b.answering;
        ann.random.PushFaces({1, 1, 1, 5, 2, 3});
        bob.random.PushFaces({6, 6, 6, 6, 6, 6});
        ann.game.RollDice();
        b.Pass(800);
        ann.game.ClickScore();
        QCOMPARE(ann.host.sent.back(), std::string("SCORE=15550"));
        bob.port.SetCarrier(false);
        QVERIFY(!bob.state().ModemGame);
        QCOMPARE(bob.state().Players[0].Score, int16_t(15550));
        QCOMPARE(bob.state().CurrentPlayer, int16_t(1));
        QCOMPARE(bob.state().FinalRoundPlayer, int16_t(0));
        QCOMPARE(Boxes(bob.host.script), std::string("Disconnected from Ann/You were disconnected from Ann"));
        QVERIFY(bob.game.modem().ModemInBuffer().empty());
    }

    // A line lost in the middle of a computer's turn ends that turn: none of its
    // follow-up timers plays on on the board that has left modem play.
    void aComputersTurnStopsWhenTheLineIsLost()
    {
        TwoBoards b({{"Computer1", kComputer, 13500}, {"Bob", kHuman, 1500}, {"Ann"}}, "Ann", "Bob", true);
        Machine& ann = b.calling;
        ann.random.PushFaces({1, 1, 1, 5, 2, 3});
        b.answering.random.PushFaces({6, 6, 6, 6, 6, 6});
        // 2000 ms: the computer rolls; 4000: it returns the 5, and its
        // pick-and-choose follow-up (the bank) is pending.
        b.Pass(4000);
        QCOMPARE(ann.host.sent, (std::vector<std::string>{"ROLL=111523F", "DIECLICK=3"}));
        const std::string board = Board(ann.state());
        const int16_t turnScore = ann.state().TurnScore;
        ann.port.SetCarrier(false);
        QVERIFY(!ann.state().ModemGame);
        b.Pass(10000);
        QCOMPARE(ann.host.sent.size(), std::size_t(2));
        QCOMPARE(Board(ann.state()), board);
        QCOMPARE(ann.state().TurnScore, turnScore);
        QCOMPARE(ann.state().CurrentPlayer, int16_t(0));
        for (const TimerId id : {TimerId::Computer, TimerId::CompPickAndChoose, TimerId::MoveSecondModemCompDie})
            QVERIFY(!ann.state().timer(id).enabled());
    }

    // The activation after a modem game is seated clears the Modem Messages
    // window and says who goes first, by the order settled and the machine.
    void theFirstActivationSaysWhoGoesFirst_data()
    {
        QTest::addColumn<QString>("random");
        QTest::addColumn<QString>("localFirst");
        QTest::addColumn<bool>("caller");
        QTest::addColumn<QString>("text");
        QTest::newRow("random, calling") << "Y" << "N" << true << "Bob has randomly been selected to go first";
        QTest::newRow("random, answering") << "Y" << "Y" << false << "Bob has randomly been selected to go first";
        QTest::newRow("local first, calling") << "N" << "Y" << true << "Ann has decided to go first";
        QTest::newRow("local first, answering") << "N" << "Y" << false << "Bob has decided that Ann will go first";
        QTest::newRow("other first, calling") << "N" << "N" << true << "Ann has decided that Bob will go first";
        QTest::newRow("other first, answering") << "N" << "N" << false << "Bob has decided to go first";
    }
    void theFirstActivationSaysWhoGoesFirst()
    {
        QFETCH(QString, random);
        QFETCH(QString, localFirst);
        QFETCH(bool, caller);
        QFETCH(QString, text);
        Machine m({{"Bob"}, {"Ann"}}, "Ann", "Bob", caller);
        m.state().RandomPlayerOrder = random.toStdString();
        m.state().LocalGoesFirst = localFirst.toStdString();
        m.state().timer(TimerId::CompPickAndChoose).SetInterval(300);
        m.game.Activate();
        QCOMPARE(m.host.modemMessagesCleared, 1);
        QCOMPARE(m.host.modemMessages, std::vector<std::string>{text.toStdString()});
        QCOMPARE(m.state().timer(TimerId::CompPickAndChoose).interval(), 1000);
        QVERIFY(!m.state().timer(TimerId::Computer).enabled());
        // Once per modem game.
        m.game.Activate();
        QCOMPARE(m.host.modemMessagesCleared, 1);
        QCOMPARE(m.host.modemMessages.size(), std::size_t(1));
    }

    // The real main window: its first activation in a modem game empties the
    // Modem Messages window and posts who goes first there; after a roll the
    // buttons wait on the window's 800 ms timer.
    void theRealWindowAnnouncesAndPaces()
    {
        QTemporaryDir dir;
        HostScript script;
        ScriptedModemPort port;
        auto dice = std::make_unique<ScriptedRandom>();
        dice->PushFaces({1, 1, 1, 5, 2, 3});  // 1050: Ann's turn goes on
        MainWindow window{std::make_unique<QtSettingsStore>(dir.filePath("Kestro.ini")), std::move(dice)};
        window.host().setScript(&script);
        GameState& s = window.game().state();
        s.Players = {{"Ann", 0, kHuman}, {"Bob", 0, kHuman}};
        s.PlayerCount = 2;
        s.CurrentPlayer = 0;
        s.ModemGame = true;
        s.IsCaller = true;
        s.LocalName = "Ann";
        s.OpponentName = "Bob";
        s.LocalGoesFirst = "Y";
        s.RandomPlayerOrder = "N";
        s.ModemSeats = ModemSeatsByName(s);
        s.FirstPlayerAnnouncePending = true;
        window.game().modem().SetPort(&port);
        port.Open();
        window.game().modem().UpdateModemMode(-1);
        window.host().ShowModemSystemMessage("a line of the last game");
        window.Refresh();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(!s.FirstPlayerAnnouncePending);
        ModemMessagesWindow* messages = window.host().loadedModemMessagesWindow();
        QVERIFY(messages && messages->isVisible());
        auto* transcript = messages->findChild<QPlainTextEdit*>("txtMessages");
        QVERIFY(transcript);
        QCOMPARE(transcript->toPlainText().trimmed(), QString("SYSTEM MESSAGE: Ann has decided to go first"));

        auto* roll = window.findChild<QPushButton*>("cmdRoll");
        auto* pacing = window.findChild<QTimer*>("tmrSpaceModemRolling");
        QVERIFY(roll && pacing);
        QVERIFY(roll->isEnabled());
        QTest::mouseClick(roll, Qt::LeftButton);
        QVERIFY(!roll->isEnabled());
        QCOMPARE(s.TurnScore, int16_t(1050));
        QVERIFY(pacing->isActive());
        QCOMPARE(pacing->interval(), 800);
        // Not a coarse timer, which may end the pause up to 5 % early or late.
        QCOMPARE(pacing->timerType(), Qt::PreciseTimer);
        window.game().modem().SetPort(nullptr);
    }

    // A computer sitting first is started by the activation on the calling
    // machine alone. Its returned 5 is set aside again before it banks, and that
    // move reaches the answering machine too: both boards are equal when the
    // next player is offered Continue.
    void aComputerOnTheCallingMachineIsReplayedOnTheOther()
    {
        // 13,500 banked makes the computer passive: it banks 1000 with 3 dice to roll.
        TwoBoards b({{"Computer1", kComputer, 13500}, {"Bob", kHuman, 1500}, {"Ann"}}, "Ann", "Bob", true);
        Machine& ann = b.calling;
        Machine& bob = b.answering;
        QVERIFY(ann.state().timer(TimerId::Computer).enabled());
        QVERIFY(!bob.state().timer(TimerId::Computer).enabled());
        QCOMPARE(Buttons(ann.state()), std::string("---"));
        QCOMPARE(Buttons(bob.state()), std::string("---"));

        ann.random.PushFaces({1, 1, 1, 5, 2, 3});
        bob.random.PushFaces({6, 6, 6, 6, 6, 6});
        // 2000 ms: the roll (1050); 4000: the 5 returned (1000); 5000: the 5 set
        // aside again (1050) and the bank.
        b.Pass(5000);
        QCOMPARE(ann.host.sent, (std::vector<std::string>{"ROLL=111523F", "DIECLICK=3", "DIECLICK=3", "SCORE=14550"}));
        QCOMPARE(ann.state().CurrentPlayer, int16_t(1));
        QVERIFY(PassUntil(b, 2000, [&] { return bob.state().CurrentPlayer == 1; }));
        QCOMPARE(Board(bob.state()), Board(ann.state()));
        QVERIFY(bob.state().ContinueOffered);
        QCOMPARE(bob.state().TurnScore, int16_t(1050));
        b.Pass(800);
        QCOMPARE(Buttons(bob.state()), std::string("R-C"));
        QVERIFY(bob.host.sent.empty());
        QCOMPARE(bob.host.modemMessages.size(), std::size_t(1));  // the announcement; the boards agree
        QVERIFY(!ann.state().timer(TimerId::Computer).enabled());
    }

    // Two dice set aside again before a bank are told like two dice returned in
    // one step: the first at once, the second 750 ms later, and the bank after it.
    void aComputersTwoDiceSetAsideBeforeItsBankArePaced()
    {
        // 13,100 banked: passive, and below 15,000 with this turn.
        TwoBoards b({{"Computer1", kComputer, 13100}, {"Bob", kHuman, 1500}, {"Ann"}}, "Ann", "Bob", true);
        Machine& ann = b.calling;
        Machine& bob = b.answering;
        ann.random.PushFaces({1, 1, 1, 5, 5, 5});  // hot dice, 1500
        ann.random.PushFaces({1, 1, 5, 5, 2, 3});  // 1800 with two 1s and two 5s set aside
        for (int i = 0; i < 12; ++i) bob.random.PushFaces({6});
        // 2000 ms: the first roll; 4000: the second (all six dice again); 6000:
        // both 5s go back, the second one told at 6750; 7750: the computer stops,
        // sets them aside again, and tells the second one and banks at 8500.
        b.Pass(6700);
        QCOMPARE(ann.host.sent, (std::vector<std::string>{"ROLL=111555F", "ROLL=115523F", "DIECLICK=2"}));
        b.Pass(50);
        QCOMPARE(ann.host.sent.back(), std::string("DIECLICK=3"));
        b.Pass(1000);
        QCOMPARE(ann.host.sent, (std::vector<std::string>{"ROLL=111555F", "ROLL=115523F", "DIECLICK=2", "DIECLICK=3",
                                                          "DIECLICK=2"}));
        QCOMPARE(ann.state().TurnScore, int16_t(1800));
        QCOMPARE(ann.state().CurrentPlayer, int16_t(0));
        b.Pass(700);
        QCOMPARE(ann.host.sent.size(), std::size_t(5));
        b.Pass(50);
        QCOMPARE(ann.host.sent, (std::vector<std::string>{"ROLL=111555F", "ROLL=115523F", "DIECLICK=2", "DIECLICK=3",
                                                          "DIECLICK=2", "DIECLICK=3", "SCORE=14900"}));
        QCOMPARE(ann.state().CurrentPlayer, int16_t(1));
        QVERIFY(!ann.state().timer(TimerId::Computer).enabled());
        QVERIFY(!ann.state().BankAfterSecondComputerDie);

        QVERIFY(PassUntil(b, 3000, [&] { return bob.state().CurrentPlayer == 1; }));
        QCOMPARE(Board(bob.state()), Board(ann.state()));
        QCOMPARE(bob.state().Players[0].Score, int16_t(14900));
        QCOMPARE(bob.host.modemMessages.size(), std::size_t(1));  // the announcement; the boards agree
    }

    // A short game to its end: the final round, the last player's bust, the
    // winner and the final scores alike on both machines.
    void aShortGameEndsAlikeOnBothBoards()
    {
        TwoBoards b({{"Ann", kHuman, 14500}, {"Bob", kHuman, 1000}}, "Ann", "Bob", true);
        Machine& ann = b.calling;
        Machine& bob = b.answering;
        std::string annFinal, bobFinal;
        for (const auto& seen : {std::pair{&ann, &annFinal}, std::pair{&bob, &bobFinal}}) {
            Machine* machine = seen.first;
            std::string* board = seen.second;
            machine->host.finalStandings = [machine, board](StandingsForm& form) {
                *board = Board(machine->state());
                form.ClickRefreshYes();
            };
        }
        ann.random.PushFaces({1, 1, 1, 5, 2, 3});
        bob.random.PushFaces({6, 6, 6, 6, 6, 6});
        ann.game.RollDice();
        b.Pass(800);
        ann.game.ClickScore();
        QVERIFY(PassUntil(b, 1500, [&] { return bob.state().CurrentPlayer == 1; }));
        const std::string finalRound =
            "Ann has just passed 15,000 points.  Each player will have one final try to win the game.";
        QCOMPARE(ann.host.modemMessages.back(), finalRound);
        QCOMPARE(bob.host.modemMessages.back(), finalRound);
        b.Pass(800);
        QCOMPARE(Buttons(bob.state()), std::string("R-C"));

        bob.random.PushFaces({2, 3, 4, 6, 2, 3, 2});
        ann.random.PushFaces({6, 6, 6, 6, 6, 6});
        bob.game.RollDice();
        QVERIFY(!bobFinal.empty());
        QVERIFY(PassUntil(b, 1500, [&] { return !annFinal.empty(); }));
        QCOMPARE(annFinal, bobFinal);
        QVERIFY(annFinal.find("Ann=15550 Bob=1000") != std::string::npos);
        QCOMPARE(ann.host.finalWinners, std::vector<std::string>{"Ann is the WINNER !!"});
        QCOMPARE(bob.host.finalWinners, ann.host.finalWinners);
        QVERIFY(!bob.state().timer(TimerId::SpaceModemRolling).enabled());  // a bust that ends the game
        QVERIFY(ann.host.modemMessages.size() == 2 && bob.host.modemMessages.size() == 2);
    }

    // The end of a game by the answer to "play again", whether the line is still
    // up, and whether this was a modem game.
    void theEndOfAGameByEachRowOfThePlayAgainTable_data()
    {
        QTest::addColumn<bool>("modem");
        QTest::addColumn<bool>("lineDrops");
        QTest::addColumn<bool>("again");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("boxes");
        const QString dropped = "Disconnected from opponent/You were disconnected from your opponent";
        QTest::newRow("again, line up") << true << false << true << "new game" << "no box";
        QTest::newRow("again, the other declined and hung up")
            << true << true << true << "new game" << dropped + " | Game Over/Bob decided not to play another game.";
        QTest::newRow("again, not a modem game") << false << false << true << "new game" << "no box";
        QTest::newRow("no more, line up") << true << false << false << "disconnected" << dropped;
        QTest::newRow("no more, line already down") << true << true << false << "new game" << dropped;
        QTest::newRow("no more, not a modem game") << false << false << false << "program ended" << "no box";
    }
    void theEndOfAGameByEachRowOfThePlayAgainTable()
    {
        QFETCH(bool, modem);
        QFETCH(bool, lineDrops);
        QFETCH(bool, again);
        QFETCH(QString, then);
        QFETCH(QString, boxes);
        Machine m({{"Ann"}, {"Bob"}}, "Ann", "Bob", true);
        if (modem) {
            m.game.modem().UpdateModemMode(-1);
        } else {
            m.state().ModemGame = false;
        }
        m.host.finalStandings = [&](StandingsForm& form) {
            if (lineDrops) m.port.SetCarrier(false);
            if (again)
                form.ClickRefreshYes();
            else
                form.ClickCloseNo();
        };
        const int dialogs = m.host.playersDialogsShown;
        m.game.DetermineWinner();

        QString outcome = "nothing";
        if (m.host.programEnded)
            outcome = "program ended";
        else if (m.host.playersDialogsShown == dialogs + 1)
            outcome = "new game";
        else if (!m.state().ModemGame && m.state().banner.kind == BannerKind::Winner && m.state().banner.visible)
            outcome = "disconnected";
        QCOMPARE(outcome, then);
        QCOMPARE(QString::fromStdString(Boxes(m.host.script)), boxes);
        QVERIFY(m.state().OpponentName.empty() || !modem);
        QVERIFY(!m.state().timer(TimerId::GetModemMessage).enabled());
    }

    // A bank received that differs from this board's own replay is told in the
    // Modem Messages window; the total received stands.
    void aDifferenceBetweenTheBoardsIsTold()
    {
        TwoBoards b({{"Ann"}, {"Bob"}}, "Ann", "Bob", true);
        Machine& ann = b.calling;
        Machine& bob = b.answering;
        ann.random.PushFaces({1, 1, 1, 5, 2, 3});
        bob.random.PushFaces({6, 6, 6, 6, 6, 6});
        ann.game.RollDice();
        b.Pass(800);
        ann.state().TurnScore = 1100;  // a board gone wrong: 50 more than its dice show
        ann.game.ClickScore();
        QVERIFY(PassUntil(b, 1500, [&] { return bob.state().CurrentPlayer == 1; }));
        QCOMPARE(bob.host.modemMessages.back(), BoardsDifferText("Ann", 1100, 1050));
        QCOMPARE(bob.host.modemMessages.back(),
                 std::string("The two boards differ: the other machine banked a total of 1100 for Ann, this board "
                             "makes it 1050.  The other machine's total is kept."));
        QCOMPARE(bob.state().Players[0].Score, int16_t(1100));
        QCOMPARE(bob.state().scoreBox.lblScore[0], std::string("1100"));
        QCOMPARE(ann.host.modemMessages.size(), std::size_t(1));
    }
};

QTEST_MAIN(RemotePlayTest)
#include "test_remote_play.moc"
