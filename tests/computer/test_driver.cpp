// Guards the computer player's turn as it runs on its timers, in virtual time:
// when each tick acts and what it does, the follow-up pause after returned dice,
// the speed setting, the order of the rules within a tick, the final round, and
// the second returned die of a modem game.
#include "game/virtual_clock.h"
#include "support/fake_host.h"

#include <QtTest>

using namespace kestro;
using namespace kestro::test;

namespace {

// Sends are recorded with the virtual time they were made at.
struct ModemRecordingHost : FakeHost {
    const VirtualClock* clock = nullptr;
    QStringList sent;
    void SendModemText(const std::string& text, bool) override
    {
        sent << QString("%1 %2").arg(clock->now()).arg(QString::fromStdString(text));
    }
};

// Every computer action and attitude choice, as "time action[ die]".
struct ActionLog : ActionObserver {
    const VirtualClock* clock = nullptr;
    QStringList lines;
    void ActionDone(GameAction action, int die) override
    {
        static const char* names[] = {"roll", "continue", "click", "bank", "refused bank"};
        QString line = QString("%1 %2").arg(clock->now()).arg(names[int(action)]);
        if (die >= 0) line += QString(" %1").arg(die);
        lines << line;
    }
    void AttitudeChosen(ComputerAttitude attitude) override
    {
        lines << QString("%1 attitude %2").arg(clock->now()).arg(QString::fromUtf8(AttitudeName(attitude).data()));
    }
};

// Players "A", "B", ... of the given kinds and banked scores, seated in dialog
// order; banner texts in list order so that only dice and decisions draw numbers.
struct Driver {
    MemorySettingsStore settings;
    ModemRecordingHost host;
    ScriptedRandom random;
    KestroGame game{host, settings, random};
    VirtualClock clock{game};
    ActionLog log;

    Driver(std::vector<int16_t> kinds, std::vector<int> scores, const char* speed = "0")
    {
        settings.WriteSetting("Settings", "PlayingOrder", "0");
        settings.WriteSetting("Settings", "ComputerSpeed", speed);
        settings.WriteSetting("Players", "NumOfPlayers", std::to_string(kinds.size()));
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            settings.WriteSetting("Players", PlayerNameKey(int(i) + 1), std::string(1, char('A' + i)));
            settings.WriteSetting("Players", PlayerKindKey(int(i) + 1), std::to_string(kinds[i]));
        }
        ChooseMessagesInListOrder(settings);
        game.Load();
        for (std::size_t i = 0; i < scores.size(); ++i) state().Players[i].Score = int16_t(scores[i]);
        host.clock = &clock;
        log.clock = &clock;
        game.setActionObserver(&log);
    }
    GameState& state() { return game.state(); }
    void Push(std::initializer_list<int> faces) { random.PushFaces(faces); }
    // The human to move throws six dice that score nothing: play passes on.
    void HumanBusts()
    {
        Push({2, 2, 3, 3, 4, 6, 2});
        game.RollDice();
    }
};

const int16_t H = kHuman;
const int16_t C = kComputer;

} // namespace

class DriverTest : public QObject {
    Q_OBJECT

private slots:
    void seatedFirstTheComputerRollsOnItsFirstTick_data()
    {
        QTest::addColumn<bool>("afterAFinishedGame");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("first game") << false << QStringList{"2000 attitude NORMAL", "2000 roll"};
        // A game always ends with a turn just ended: the new game's first tick only rolls.
        QTest::newRow("after a finished game") << true << QStringList{"2000 roll"};
    }

    void seatedFirstTheComputerRollsOnItsFirstTick()
    {
        QFETCH(bool, afterAFinishedGame);
        QFETCH(QStringList, actions);
        Driver d({C, H}, {0, 0});
        d.state().TurnJustEnded = afterAFinishedGame;
        QVERIFY(d.state().timer(TimerId::Computer).enabled());
        d.clock.Advance(1999);
        QVERIFY(d.log.lines.isEmpty());
        d.Push({1, 2, 2, 3, 4, 6});
        d.clock.Advance(1);
        QCOMPARE(d.log.lines, actions);
        QCOMPARE(d.state().DiceRolledCount, int16_t(6));
        QCOMPARE(int(d.state().TurnScore), 100);
        QVERIFY(d.random.values.empty());
    }

    void afterABustTheComputerRollsAtOnceAndChoosesItsAttitudeNext()
    {
        Driver d({H, C}, {0, 0});
        d.state().ConsecutiveBusts[1] = 3;  // a normal computer with 3 busts plays passive
        d.HumanBusts();
        d.Push({1, 2, 2, 3, 4, 6});
        d.clock.Advance(2000);
        QCOMPARE(d.log.lines, QStringList{"2000 roll"});
        QVERIFY(!d.state().ComputerAttitudeChosen);
        d.Push({5, 2, 2, 3, 4});
        d.clock.Advance(2000);
        QCOMPARE(d.log.lines, (QStringList{"2000 roll", "4000 attitude PASSIVE", "4000 roll"}));
        QVERIFY(d.state().ComputerAttitudeChosen);
        QCOMPARE(d.state().ComputerTurn.Attitude, ComputerAttitude::Passive);
        QCOMPARE(int(d.state().TurnScore), 150);
    }

    // Roll, then return a 5 on the next tick, then roll after the short pause.
    void switchingSpeedChangesBothPausesAndIsStored_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("to fast") << 1 << "1"
                                 << QStringList{"750 roll", "1500 attitude NORMAL", "1500 click 1", "1800 roll"};
        QTest::newRow("to normal") << 0 << "0"
                                   << QStringList{"2000 roll", "4000 attitude NORMAL", "4000 click 1", "5000 roll"};
    }

    void switchingSpeedChangesBothPausesAndIsStored()
    {
        QFETCH(int, mode);
        QFETCH(QString, stored);
        QFETCH(QStringList, actions);
        Driver d({H, C}, {0, 2000}, mode == 1 ? "0" : "1");
        d.HumanBusts();
        d.game.ApplyComputerSpeed(mode);  // the menu item, while the computer waits to move
        QCOMPARE(QString::fromStdString(d.settings.ReadSetting("Settings", "ComputerSpeed", "")), stored);
        QCOMPARE(d.state().menus.fastSpeedChecked, mode == 1);
        QCOMPARE(d.state().menus.normalSpeedChecked, mode == 0);

        d.Push({1, 5, 2, 2, 3, 6});  // 1 and 5 set aside: the 5 goes back
        d.Push({1, 2, 2, 3, 4});     // the five free dice
        d.clock.Advance(actions.last().section(' ', 0, 0).toInt());
        QCOMPARE(d.log.lines, actions);
        QVERIFY(d.random.values.empty());
    }

    // The same position with and without a place on the board: one free die and
    // 400 points make ComputerRollOrScore draw d, which only the player on the
    // board does; the other rolls on until the turn ends.
    void aComputerWithNothingBankedNeverWeighsRollingAgainstStopping_data()
    {
        QTest::addColumn<int>("banked");
        QTest::newRow("nothing banked") << 0;
        QTest::newRow("1000 banked") << 1000;
    }

    void aComputerWithNothingBankedNeverWeighsRollingAgainstStopping()
    {
        QFETCH(int, banked);
        Driver d({H, C}, {0, banked});
        d.HumanBusts();
        d.Push({3, 3, 3, 2, 4, 6});  // 300, the triple locked
        d.Push({5, 5, 2});           // 400 with one free die
        if (banked) d.Push({1});     // d = 1: roll on
        d.Push({1});                 // hot dice: 500
        d.Push({2, 2, 3, 3, 4, 6, 2});  // bust
        d.clock.Advance(4 * 2000);
        QVERIFY(d.random.values.empty());
        QCOMPARE(d.log.lines, (QStringList{"2000 roll", "4000 attitude NORMAL", "4000 roll", "6000 roll", "8000 roll"}));
        QCOMPARE(d.state().CurrentPlayer, int16_t(0));
        QCOMPARE(int(d.state().Players[1].Score), banked);
    }

    void takingOverTheTable_data()
    {
        QTest::addColumn<QString>("left");  // the human's roll before banking
        QTest::addColumn<int>("busts");     // the computer's busts in a row: 3 makes it passive
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("turnScore");
        QTest::newRow("1000 left: taken over") << "1,1,1,2,3,4" << 0 << "continue" << 1050;
        QTest::newRow("500 and three dice: taken over") << "5,5,5,2,3,4" << 0 << "continue" << 550;
        QTest::newRow("500 and three dice, passive: a fresh roll") << "5,5,5,2,3,4" << 3 << "roll" << 50;
    }

    void takingOverTheTable()
    {
        QFETCH(QString, left);
        QFETCH(int, busts);
        QFETCH(QString, action);
        QFETCH(int, turnScore);
        Driver d({H, C}, {1000, 2000});
        d.state().ConsecutiveBusts[1] = int16_t(busts);
        for (const QString& face : left.split(',')) d.Push({face.toInt()});
        d.game.RollDice();
        d.game.ClickScore();
        QVERIFY(d.state().ContinueOffered);
        // Three dice after a take-over, six after a fresh roll; the 5 alone scores 50.
        d.Push(action == "continue" ? std::initializer_list<int>{5, 2, 3} : std::initializer_list<int>{5, 2, 2, 3, 3, 6});
        d.clock.Advance(2000);
        QCOMPARE(d.log.lines.last(), "2000 " + action);
        QCOMPARE(int(d.state().TurnScore), turnScore);
        QVERIFY(!d.state().ContinueOffered);
        QVERIFY(d.random.values.empty());
    }

    // Nothing banked and 2000 in one roll: the first bank comes before any return.
    void theFirstBankComesBeforeReturningDice()
    {
        Driver d({H, C}, {0, 0});
        d.HumanBusts();
        d.Push({1, 1, 1, 1, 2, 3});
        d.clock.Advance(4000);
        QCOMPARE(d.log.lines, (QStringList{"2000 roll", "4000 attitude NORMAL", "4000 bank"}));
        QCOMPARE(int(d.state().Players[1].Score), 2000);
        QCOMPARE(d.state().CurrentPlayer, int16_t(0));
        QVERIFY(!d.state().timer(TimerId::Computer).enabled());
    }

    // Behind the leader the computer rolls on, a tie included; ahead of it with
    // hot dice it rolls on too; then it banks (the next player started the final
    // round: no threat) and wins.
    void inTheFinalRoundTheComputerRollsOnUntilAheadAndWins()
    {
        Driver d({H, C}, {15200, 14000});
        d.state().FinalRoundPlayer = 0;
        d.HumanBusts();
        d.Push({1, 1, 1, 2, 3, 4});  // 1000: 15,000 in all
        d.Push({1, 1, 3});           // 1200: a tie with the leader, one die free
        d.Push({5});                 // 1250, hot dice
        d.Push({5, 2, 2, 3, 3, 6});  // 1300, five dice free
        d.clock.Advance(5 * 2000);
        QCOMPARE(d.log.lines, (QStringList{"2000 roll", "4000 roll", "6000 roll", "8000 roll", "10000 bank"}));
        QVERIFY(d.host.texts().empty());  // never refused for a tie
        QCOMPARE(d.host.finalWinners, (std::vector<std::string>{"B is the WINNER !!"}));
        QVERIFY(d.random.values.empty());
    }

    // Passive with three dice and 600: it stops, and the 5 it returned before
    // is set aside again and banked with the rest.
    void aComputerThatStopsAfterReturningDiceBanksThemToo()
    {
        Driver d({H, C}, {0, 2000});
        d.state().ConsecutiveBusts[1] = 3;
        d.HumanBusts();
        d.Push({6, 6, 6, 5, 2, 3});  // 650: the 5 goes back
        d.clock.Advance(5000);
        QCOMPARE(d.log.lines, (QStringList{"2000 roll", "4000 attitude PASSIVE", "4000 click 3", "5000 click 3",
                                           "5000 bank"}));
        QCOMPARE(int(d.state().Players[1].Score), 2650);
        QCOMPARE(d.state().CurrentPlayer, int16_t(0));
    }

    void aModemGameSendsTheSecondReturnedDieLater()
    {
        Driver d({H, C}, {0, 2000});
        GameState& s = d.state();
        s.ModemGame = true;
        s.IsCaller = true;
        s.LocalName = "A";
        s.OpponentName = "Far";
        s.ModemSeats = ModemSeatsByName(s);
        d.HumanBusts();
        d.host.sent.clear();
        d.Push({1, 5, 5, 2, 3, 6});  // a 1 and two 5s: both 5s go back
        d.Push({1, 2, 2, 3, 4});
        d.clock.Advance(5750);
        QCOMPARE(d.host.sent, (QStringList{"2000 ROLL=155236F", "4000 DIECLICK=1", "4750 DIECLICK=2",
                                           "5750 ROLL=012234F"}));
        QCOMPARE(s.SecondComputerDie, int16_t(2));
        QVERIFY(!s.timer(TimerId::MoveSecondModemCompDie).enabled());
        QVERIFY(s.timer(TimerId::Computer).enabled());
    }

    // New Game during the pause after returned dice: the pending follow-up must
    // make no move in the new game, whoever sits first.
    void aFollowUpLeftFromAnAbandonedGameMakesNoMove_data()
    {
        QTest::addColumn<int16_t>("firstKind");
        QTest::addColumn<QStringList>("newGame");  // the actions of the new game
        QTest::newRow("a human first") << H << QStringList{};
        QTest::newRow("a computer first") << C << QStringList{"6000 attitude NORMAL", "6000 roll"};
    }

    void aFollowUpLeftFromAnAbandonedGameMakesNoMove()
    {
        QFETCH(int16_t, firstKind);
        QFETCH(QStringList, newGame);
        Driver d({H, C}, {0, 2000});
        d.HumanBusts();
        d.Push({1, 5, 2, 2, 3, 6});
        d.clock.Advance(4000);
        QVERIFY(d.state().timer(TimerId::CompPickAndChoose).enabled());
        d.host.script.answers = {MessageAnswer::Yes};
        d.host.playersDialog = [&](PlayersForm& form) {
            form.SelectKind(0, firstKind);
            form.ClickOk();
        };
        d.game.MenuNewGame();
        const QStringList before = d.log.lines;
        if (firstKind == C) d.Push({1, 2, 2, 3, 4, 6});
        d.clock.Advance(2000);  // the stale follow-up was due at 5000
        QCOMPARE(d.log.lines.mid(before.size()), newGame);
        QCOMPARE(d.state().buttons.cmdRollEnabled, firstKind == H);
        QVERIFY(d.random.values.empty());
    }

    // New Game during the pause after returned dice, the Players dialog held open
    // for half a minute: the abandoned game plays on neither behind the dialog nor
    // after it, and the new game starts from a clean board.
    void nothingOfTheAbandonedGamePlaysBehindTheOpenPlayersDialog_data()
    {
        QTest::addColumn<int16_t>("firstKind");
        QTest::addColumn<QStringList>("newGame");  // the actions of the new game
        QTest::newRow("a human first") << H << QStringList{};
        QTest::newRow("a computer first") << C << QStringList{"36000 attitude NORMAL", "36000 roll"};
    }

    void nothingOfTheAbandonedGamePlaysBehindTheOpenPlayersDialog()
    {
        QFETCH(int16_t, firstKind);
        QFETCH(QStringList, newGame);
        Driver d({H, C}, {0, 2000});
        GameState& s = d.state();
        d.HumanBusts();
        d.Push({1, 5, 2, 2, 3, 6});
        d.clock.Advance(4000);  // rolled at 2000, the 5 returned at 4000: the follow-up is due at 5000
        QVERIFY(s.timer(TimerId::CompPickAndChoose).enabled());
        QVERIFY(s.ComputerPickDone);
        // What the abandoned game would still have shown.
        s.banner.visible = true;
        s.FinalRoundPlayer = 1;
        const QStringList before = d.log.lines;
        // Dice enough for the old game's computer to play on with, if it did.
        for (int turn = 0; turn < 20; ++turn) d.Push({1, 2, 2, 3, 4, 6});

        auto expectACleanBoard = [&] {
            for (int i = 0; i < kDiceCount; ++i) {
                const Die& die = s.board.dice[i];
                QCOMPARE(die.state, DieState::RollAgain);
                QCOMPARE(die.slotCode, kHomeSlotCode);
                QVERIFY(!die.kept);
            }
            QCOMPARE(int(s.TurnScore), 0);
            QVERIFY(!s.banner.visible);
            QVERIFY(!s.ContinueOffered);
            QVERIFY(!s.buttons.cmdContinueEnabled);
            QVERIFY(!s.buttons.cmdScoreEnabled);
            QCOMPARE(s.FinalRoundPlayer, int16_t(-1));
        };
        d.host.script.answers = {MessageAnswer::Yes};
        bool held = false;
        d.host.playersDialog = [&](PlayersForm& form) {
            // Every computer timer stopped and every follow-up forgotten before the dialog shows.
            for (const TimerId id : {TimerId::Computer, TimerId::CompPickAndChoose, TimerId::MoveSecondModemCompDie})
                QVERIFY(!s.timer(id).enabled());
            QVERIFY(!s.ComputerPickDone);
            QVERIFY(!s.ComputerAttitudeChosen);
            QCOMPARE(s.SecondComputerDie, int16_t(-1));
            d.clock.Advance(30000);  // the dialog stays open while time passes
            QCOMPARE(d.log.lines, before);
            QCOMPARE(d.host.playersDialogsShown, 2);
            expectACleanBoard();
            QCOMPARE(QString::fromStdString(s.scoreBox.lblTotalScore2), QString("---------"));
            held = true;
            form.SelectKind(0, firstKind);
            form.ClickOk();
        };
        d.game.MenuNewGame();
        QVERIFY(held);
        expectACleanBoard();
        QCOMPARE(s.CurrentPlayer, int16_t(0));
        QCOMPARE(s.buttons.cmdRollEnabled, firstKind == H);
        QCOMPARE(s.timer(TimerId::Computer).enabled(), firstKind == C);
        QVERIFY(!s.timer(TimerId::CompPickAndChoose).enabled());
        d.random.values.clear();
        if (firstKind == C) d.Push({1, 2, 2, 3, 4, 6});
        d.clock.Advance(2000);
        QCOMPARE(d.log.lines.mid(before.size()), newGame);
        QCOMPARE(d.host.playersDialogsShown, 2);
        QVERIFY(d.random.values.empty());
        QVERIFY(d.host.finalWinners.empty());
    }

    // In the final round B (14,150) returns its 5, stops after the pause and sets
    // the 5 aside again to bank: 15,200 ties A, who started the final round (C leads
    // with 15,500). The refused bank goes through ScorePoints and is told with the
    // board as it was; the roll it forces follows.
    void aRefusedBankOfTheComputerIsToldBeforeItsRoll()
    {
        Driver d({H, C, H}, {15200, 14150, 15500});
        GameState& s = d.state();
        s.FinalRoundPlayer = 0;
        s.ComputerTurn.Attitude = ComputerAttitude::Passive;  // three dice and 1000: it stops
        s.ConsecutiveBusts[1] = 2;
        struct Seen {
            int16_t banked, turn;
            std::array<int16_t, kDiceCount> values;
            std::array<DieState, kDiceCount> states;
            int16_t current;
        };
        std::vector<Seen> atBanks;
        struct BankWatch : ActionObserver {
            ActionLog* log = nullptr;
            GameState* state = nullptr;
            std::vector<Seen>* seen = nullptr;
            void ActionDone(GameAction action, int die) override
            {
                if (action == GameAction::RefusedBank) {
                    std::array<DieState, kDiceCount> states{};
                    for (int i = 0; i < kDiceCount; ++i) states[i] = state->board.dice[i].state;
                    seen->push_back({state->Players[1].Score, state->TurnScore, state->DieValue, states,
                                     state->CurrentPlayer});
                }
                log->ActionDone(action, die);
            }
        } watch;
        watch.log = &d.log;
        watch.state = &s;
        watch.seen = &atBanks;
        d.game.setActionObserver(&watch);

        d.HumanBusts();
        d.Push({1, 1, 1, 5, 2, 3});  // 1050: 15,200, behind C: the 5 goes back
        std::array<int16_t, kDiceCount> beforeTheBank{};
        std::array<DieState, kDiceCount> statesBeforeTheBank{};
        d.clock.Advance(4999);
        QCOMPARE(d.log.lines, (QStringList{"2000 roll", "4000 click 3"}));
        QCOMPARE(int(s.TurnScore), 1000);
        d.Push({5, 2});  // the roll after the refusal: 1100
        d.clock.Advance(1);
        QCOMPARE(d.log.lines, (QStringList{"2000 roll", "4000 click 3", "5000 click 3", "5000 refused bank",
                                           "5000 roll"}));
        QCOMPARE(d.host.script.messages.size(), std::size_t(1));
        QCOMPARE(d.host.script.messages[0].title, std::string("No ties in Kestro!"));

        // Told before anything moved: nothing banked, the dice as the 5 left them.
        QCOMPARE(atBanks.size(), std::size_t(1));
        const Seen& atBank = atBanks[0];
        QCOMPARE(atBank.banked, int16_t(14150));
        QCOMPARE(atBank.turn, int16_t(1050));
        QCOMPARE(atBank.current, int16_t(1));
        beforeTheBank = {1, 1, 1, 5, 2, 3};
        statesBeforeTheBank = {DieState::AlmostDead, DieState::AlmostDead, DieState::AlmostDead,
                               DieState::AlmostDead, DieState::RollAgain, DieState::RollAgain};
        QCOMPARE(atBank.values, beforeTheBank);
        QCOMPARE(atBank.states, statesBeforeTheBank);

        // ScorePoints ran to its refusal: the busts in a row were cleared. Then the roll.
        QCOMPARE(s.ConsecutiveBusts[1], int16_t(0));
        QCOMPARE(int(s.Players[1].Score), 14150);
        QCOMPARE(int(s.TurnScore), 1100);
        QCOMPARE(s.CurrentPlayer, int16_t(1));
        QVERIFY(d.random.values.empty());
    }
};

QTEST_GUILESS_MAIN(DriverTest)
#include "test_driver.moc"
