// Guards the computer player's decision rules: every row of the take-over,
// first-bank, next-player and roll-or-stop tables at its boundaries, the attitude
// examples, and the dice the computer returns before a roll (played on the engine
// with scripted dice), with the points they give back when it banks.
#include "computer/strategy.h"
#include "game/invariants.h"
#include "support/fake_host.h"

#include <QtTest>

using namespace kestro;
using namespace kestro::test;

// Most tests here are tables: a _data method lists rows on either side of the limits, and the
// method of the same name feeds each row to one decision function and compares the answer. Table
// builds a bare GameState for the rules that read scores and seats, and ScriptedRandom supplies
// chosen draws to the rule that depends on chance. The dice-returning test instead plays scripted
// rolls on a whole game through RerollFixture, with ClickRecorder noting which dice move. The two
// enums are registered as metatypes so that rows can hold them.
Q_DECLARE_METATYPE(ComputerAttitude)
Q_DECLARE_METATYPE(ComputerAction)

namespace {

constexpr auto N = ComputerAttitude::Normal;
constexpr auto A = ComputerAttitude::Aggressive;
constexpr auto P = ComputerAttitude::Passive;
constexpr auto Roll = ComputerAction::Roll;
constexpr auto Continue = ComputerAction::Continue;
constexpr auto Score = ComputerAction::Score;

// Seated players with these banked scores ("0,13000,500"); seat `current` to move.
GameState Table(const QString& scores, int current = 0)
{
    GameState state;
    // Seats are named P0, P1 and so on, from the list's size before each push. Scores are narrowed
    // to int16_t, so a row must stay at or below 32767.
    for (const QString& score : scores.split(','))
        state.Players.push_back(PlayerRecord{"P" + std::to_string(state.Players.size()), int16_t(score.toInt()), kComputer});
    state.PlayerCount = int16_t(state.Players.size());
    state.CurrentPlayer = int16_t(current);
    InitializeDice(state.board);
    return state;
}

// Records the dice a computer moves.
struct ClickRecorder : ActionObserver {
    QList<int> clicks;
    void ActionDone(GameAction action, int die) override
    {
        if (action == GameAction::Click) clicks << die;
    }
};

// Two computer players on the engine, banner texts in list order (no draws).
struct RerollFixture : GameFixture {
    ClickRecorder recorder;
    RerollFixture()
    {
        // Both settings are stored before Load, so they are in place when the game starts; the
        // recorder is attached after it, so nothing done while loading is recorded.
        settings.WriteSetting("Players", "PlayerOneComputer", "1");
        ChooseMessagesInListOrder(settings);
        game.Load();
        game.setActionObserver(&recorder);
    }
    void Roll(const QString& faces)
    {
        // Faces are queued in dice order for one roll only: after a roll that keeps one die, the
        // next list must have five faces, or leftovers would shift into later draws.
        for (const QString& face : faces.split(',')) random.PushFaces({face.toInt()});
        game.RollDice();
    }
};

} // namespace

class StrategyTest : public QObject {
    Q_OBJECT

private slots:
    void takeOver_data()
    {
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("dice");
        QTest::addColumn<ComputerAttitude>("attitude");
        QTest::addColumn<bool>("finalRound");
        QTest::addColumn<ComputerAction>("action");
        // Dice and attitude are set against the expected answer in this pair, so only the 600
        // limit can decide: a passive player with no free die still continues, an aggressive one
        // with six still rolls.
        QTest::newRow("final round, 600") << 600 << 0 << P << true << Continue;
        QTest::newRow("final round, 599") << 599 << 6 << A << true << Roll;
        QTest::newRow("800 with no free die") << 800 << 0 << P << false << Continue;
        QTest::newRow("799 normal, one die") << 799 << 1 << N << false << Roll;
        QTest::newRow("600 aggressive, no free die") << 600 << 0 << A << false << Continue;
        QTest::newRow("599 aggressive, one die") << 599 << 1 << A << false << Roll;
        QTest::newRow("700 one die, normal") << 700 << 1 << N << false << Roll;
        QTest::newRow("700 one die, passive") << 700 << 1 << P << false << Roll;
        QTest::newRow("700 one die, aggressive") << 700 << 1 << A << false << Continue;
        QTest::newRow("600 two dice, normal") << 600 << 2 << N << false << Continue;
        QTest::newRow("600 two dice, passive") << 600 << 2 << P << false << Roll;
        // Three dice at 550 part the passive player from the other two; the last three rows then
        // pin the 500 limit and show that it does not hold for two dice, even when aggressive.
        QTest::newRow("550 three dice, normal") << 550 << 3 << N << false << Continue;
        QTest::newRow("550 three dice, aggressive") << 550 << 3 << A << false << Continue;
        QTest::newRow("550 three dice, passive") << 550 << 3 << P << false << Roll;
        QTest::newRow("500 three dice") << 500 << 3 << N << false << Continue;
        QTest::newRow("499 three dice") << 499 << 3 << N << false << Roll;
        QTest::newRow("500 two dice") << 500 << 2 << A << false << Roll;
    }

    void takeOver()
    {
        QFETCH(int, offered);
        QFETCH(int, dice);
        QFETCH(ComputerAttitude, attitude);
        QFETCH(bool, finalRound);
        QFETCH(ComputerAction, action);
        QCOMPARE(TakeOverChoice(offered, dice, attitude, finalRound), action);
    }

    void firstBank_data()
    {
        QTest::addColumn<int>("turn");
        QTest::addColumn<int>("dice");
        QTest::addColumn<ComputerAttitude>("attitude");
        QTest::addColumn<int>("nextScore");
        QTest::addColumn<ComputerAction>("action");
        QTest::newRow("hot dice roll on") << 3000 << 0 << P << 500 << Roll;
        // A next score of 1 already counts as being on the board. With 0 instead, the same passive
        // player with six dice rolls, as the last row shows.
        QTest::newRow("next on the board, passive") << 1000 << 6 << P << 1 << Score;
        QTest::newRow("next on the board, 4 dice, 2000") << 2000 << 4 << N << 500 << Score;
        QTest::newRow("next on the board, 4 dice, 1999") << 1999 << 4 << A << 500 << Roll;
        QTest::newRow("next on the board, 3 dice") << 1000 << 3 << A << 500 << Score;
        QTest::newRow("next not on the board, 5 dice") << 1000 << 5 << N << 0 << Roll;
        QTest::newRow("next not on the board, 4 dice") << 5000 << 4 << A << 0 << Score;
        QTest::newRow("next not on the board, 2 dice") << 1000 << 2 << N << 0 << Score;
        QTest::newRow("next not on the board, passive, 6 dice") << 1000 << 6 << P << 0 << Roll;
    }

    void firstBank()
    {
        QFETCH(int, turn);
        QFETCH(int, dice);
        QFETCH(ComputerAttitude, attitude);
        QFETCH(int, nextScore);
        QFETCH(ComputerAction, action);
        QCOMPARE(FirstBankChoice(turn, dice, attitude, nextScore), action);
    }

    void nextPlayerTooClose_data()
    {
        QTest::addColumn<QString>("scores");  // seat 0 to move, seat 1 next
        QTest::addColumn<int>("finalRoundPlayer");
        QTest::addColumn<QString>("rollOnWith");  // the numbers of free dice that roll on
        // 15999 - 15000 = 999, just under the 1000 lead that ends the threat. Under threat 0, 4 or
        // 5 free dice roll on, but 6 do not.
        QTest::newRow("999 ahead: threat") << "15999,15000,0" << -1 << "045";
        QTest::newRow("behind: threat") << "15000,16000,0" << 2 << "045";
        QTest::newRow("1000 ahead: no threat") << "16000,15000,0" << -1 << "0";
        // The lead is only 500, but the game ends when play comes back to the player who started
        // the final round, so seat 1 gets no further turn.
        QTest::newRow("next started the final round") << "15500,15000,0" << 1 << "0";
        QTest::newRow("alone: the next player is itself") << "15000" << -1 << "045";
    }

    void nextPlayerTooClose()
    {
        QFETCH(QString, scores);
        QFETCH(int, finalRoundPlayer);
        QFETCH(QString, rollOnWith);
        GameState state = Table(scores);
        state.FinalRoundPlayer = int16_t(finalRoundPlayer);
        for (int free = 0; free <= 6; ++free) {
            // Dice from index free upwards are kept: free = 2 leaves dice 0 and 1 free. At 0 every
            // die is kept.
            for (int die = 0; die < kDiceCount; ++die) state.board.dice[die].kept = die >= free;
            QCOMPARE(IsNextPlayerTooClose(state), rollOnWith.contains(QString::number(free)));
        }
    }

    void rollOrScore_data()
    {
        QTest::addColumn<int>("dice");
        QTest::addColumn<ComputerAttitude>("attitude");
        QTest::addColumn<int>("turn");
        QTest::addColumn<bool>("draws");       // the row draws d
        QTest::addColumn<QString>("rollsOn");  // the draws of d that roll on; without a draw, "all" or ""
        // No free die: roll whatever the attitude.
        QTest::newRow("0 dice, passive") << 0 << P << 5000 << false << "all";
        // One free die.
        QTest::newRow("1 aggressive, 1000") << 1 << A << 1000 << false << "all";
        // Past 1000 the aggressive player rolls on for a draw of 3 alone; at 1000 it rolls without
        // drawing.
        QTest::newRow("1 aggressive, 1001") << 1 << A << 1001 << true << "3";
        QTest::newRow("1 passive, 400") << 1 << P << 400 << false << "";
        QTest::newRow("1 passive, 399") << 1 << P << 399 << true << "12456";
        QTest::newRow("1 passive, 1000") << 1 << P << 1000 << false << "";
        // For a normal player the rows stand at the ends of each band: 1000 banks, 701 to 999
        // rolls on one draw in six, 501 to 700 on two, 401 to 500 on three, 301 to 400 on five,
        // and 300 rolls without a draw.
        QTest::newRow("1 normal, 1000") << 1 << N << 1000 << false << "";
        QTest::newRow("1 normal, 999") << 1 << N << 999 << true << "3";
        QTest::newRow("1 normal, 701") << 1 << N << 701 << true << "3";
        QTest::newRow("1 normal, 700") << 1 << N << 700 << true << "36";
        QTest::newRow("1 normal, 501") << 1 << N << 501 << true << "36";
        QTest::newRow("1 normal, 500") << 1 << N << 500 << true << "136";
        QTest::newRow("1 normal, 401") << 1 << N << 401 << true << "136";
        QTest::newRow("1 normal, 400") << 1 << N << 400 << true << "12456";
        QTest::newRow("1 normal, 301") << 1 << N << 301 << true << "12456";
        QTest::newRow("1 normal, 300") << 1 << N << 300 << false << "all";
        // Two free dice.
        QTest::newRow("2 aggressive, 1101") << 2 << A << 1101 << true << "36";
        QTest::newRow("2 aggressive, 1100") << 2 << A << 1100 << false << "all";
        QTest::newRow("2 passive, 401") << 2 << P << 401 << false << "";
        QTest::newRow("2 passive, 400") << 2 << P << 400 << true << "12456";
        // The same pattern with two dice at other limits: 1200 banks, 900 to 1199 rolls on one
        // draw, 700 to 899 on two, 501 to 699 on three, 351 to 500 on five, and 350 rolls without
        // a draw.
        QTest::newRow("2 normal, 1200") << 2 << N << 1200 << false << "";
        QTest::newRow("2 normal, 1199") << 2 << N << 1199 << true << "3";
        QTest::newRow("2 normal, 900") << 2 << N << 900 << true << "3";
        QTest::newRow("2 normal, 899") << 2 << N << 899 << true << "36";
        QTest::newRow("2 normal, 700") << 2 << N << 700 << true << "36";
        QTest::newRow("2 normal, 699") << 2 << N << 699 << true << "136";
        QTest::newRow("2 normal, 501") << 2 << N << 501 << true << "136";
        QTest::newRow("2 normal, 500") << 2 << N << 500 << true << "12456";
        QTest::newRow("2 normal, 351") << 2 << N << 351 << true << "12456";
        QTest::newRow("2 normal, 350") << 2 << N << 350 << false << "all";
        // Three free dice.
        QTest::newRow("3 aggressive, 9000") << 3 << A << 9000 << false << "all";
        QTest::newRow("3 passive, 501") << 3 << P << 501 << false << "";
        QTest::newRow("3 passive, 500") << 3 << P << 500 << false << "all";
        QTest::newRow("3 normal, 2000") << 3 << N << 2000 << true << "245";
        QTest::newRow("3 normal, 1999") << 3 << N << 1999 << true << "12456";
        QTest::newRow("3 normal, 1100") << 3 << N << 1100 << true << "12456";
        QTest::newRow("3 normal, 1099") << 3 << N << 1099 << false << "all";
        // Four to six free dice.
        QTest::newRow("4 passive, 801") << 4 << P << 801 << false << "";
        QTest::newRow("4 passive, 900") << 4 << P << 900 << false << "";
        QTest::newRow("4 passive, 800") << 4 << P << 800 << false << "all";
        // 900 banks with four free dice but rolls with five, so the passive 800 limit is tied to
        // four dice.
        QTest::newRow("5 passive, 900") << 5 << P << 900 << false << "all";
        QTest::newRow("4 normal, 5000") << 4 << N << 5000 << false << "all";
        QTest::newRow("6 aggressive, 5000") << 6 << A << 5000 << false << "all";
    }

    void rollOrScore()
    {
        QFETCH(int, dice);
        QFETCH(ComputerAttitude, attitude);
        QFETCH(int, turn);
        QFETCH(bool, draws);
        QFETCH(QString, rollsOn);
        ScriptedRandom random;  // runs out (and throws) on a draw nobody scripted
        if (!draws) {
            // Nothing is scripted in this branch, so RollOrScoreChoice must reach its answer
            // without touching random.
            const ComputerAction expected = rollsOn == "all" ? Roll : Score;
            QCOMPARE(RollOrScoreChoice(dice, attitude, turn, random), expected);
            return;
        }
        for (int d = 1; d <= 6; ++d) {
            random.PushFaces({d});
            const ComputerAction expected = rollsOn.contains(QString::number(d)) ? Roll : Score;
            QCOMPARE(RollOrScoreChoice(dice, attitude, turn, random), expected);
            // An empty queue shows that the one scripted value was used, so a choice made without
            // drawing fails even if its answer happens to match.
            QVERIFY(random.values.empty());
        }
    }

    void rollOrScoreIgnoresImpossibleDiceCounts()
    {
        ScriptedRandom random;
        QCOMPARE(RollOrScoreChoice(7, N, 500, random), ComputerAction::None);
        QCOMPARE(RollOrScoreChoice(-1, P, 500, random), ComputerAction::None);
    }

    void attitude_data()
    {
        QTest::addColumn<QString>("scores");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("busts");
        QTest::addColumn<int>("finalRoundPlayer");
        QTest::addColumn<ComputerAttitude>("attitude");
        // 13000 - 11499 = 1501 is far enough behind to turn aggressive; in the next row the gap is
        // exactly 1500 and is not.
        QTest::newRow("11499, another at 13000") << "11499,0,13000" << 0 << 0 << -1 << A;
        QTest::newRow("11500, 13000 not next") << "11500,0,13000" << 0 << 0 << -1 << N;
        QTest::newRow("12999, another at 12999") << "12999,0,12999" << 0 << 0 << -1 << N;
        QTest::newRow("13000 next, own 0") << "0,13000,0" << 0 << 0 << -1 << A;
        // The gap is 0 here, so the aggression comes from the next player standing at 13000, not
        // from being behind.
        QTest::newRow("13000 next, own 13000") << "13000,13000,0" << 0 << 0 << -1 << A;
        // Seat 2 is last, so its next is seat 0. Its gap to 13000 is only 1000, which leaves the
        // next player's score as the cause.
        QTest::newRow("next is seat 0 after the last") << "13000,0,12000" << 2 << 0 << -1 << A;
        // Busts lower the attitude stepwise: aggressive becomes normal with 3 and passive with 4,
        // while normal becomes passive with 3 but not with 2.
        QTest::newRow("aggressive, 3 busts") << "0,13000,0" << 0 << 3 << -1 << N;
        QTest::newRow("aggressive, 4 busts") << "0,13000,0" << 0 << 4 << -1 << P;
        QTest::newRow("normal, 3 busts") << "0,500,0" << 0 << 3 << -1 << P;
        QTest::newRow("normal, 2 busts") << "0,500,0" << 0 << 2 << -1 << N;
        // An own score of 13001 outweighs a next player at 14000 until the final round has
        // started; in the row below a similar position turns aggressive.
        QTest::newRow("above 13000 before the final round") << "13001,14000,0" << 0 << 0 << -1 << P;
        QTest::newRow("above 13000 in the final round") << "14000,15500,0" << 0 << 0 << 1 << A;
        QTest::newRow("13000 exactly, nobody close") << "13000,0,0" << 0 << 0 << -1 << N;
    }

    void attitude()
    {
        QFETCH(QString, scores);
        QFETCH(int, current);
        QFETCH(int, busts);
        QFETCH(int, finalRoundPlayer);
        QFETCH(ComputerAttitude, attitude);
        GameState state = Table(scores, current);
        state.ConsecutiveBusts[current] = int16_t(busts);
        state.FinalRoundPlayer = int16_t(finalRoundPlayer);
        QCOMPARE(ChooseAttitude(state), attitude);
    }

    void highestScoreCountsEverySeatedPlayer()
    {
        QCOMPARE(GetHighestScore(Table("0,0,0", 1)), int16_t(0));
        GameState state = Table("300,15200,900", 1);
        QCOMPARE(GetHighestScore(state), int16_t(15200));
        // The extra record lies past PlayerCount, which stays 3, so its 20000 must not count.
        state.Players.push_back(PlayerRecord{"unseated", 20000, kComputer});
        QCOMPARE(GetHighestScore(state), int16_t(15200));
    }

    // The dice the computer returns, then the dice ReturnAllPointers sets aside
    // again when it banks instead of rolling: the turn score comes back whole.
    void rerollDice_data()
    {
        QTest::addColumn<QString>("rolls");     // rolls separated by "|"
        QTest::addColumn<bool>("tookOver");
        QTest::addColumn<QString>("returned");  // dice moved, in order
        QTest::addColumn<int>("diceToRoll");    // counted free dice, then one more per return
        QTest::addColumn<int>("scoreAfter");    // turn score after the returns
        QTest::addColumn<int>("scoreBack");     // after ReturnAllPointers
        // The first roll keeps the 1 (100); the second adds a 1 and a 5 (150), making 250 with
        // three dice free. Returning die 2, the 5, gives 200 and four dice; banking brings the 50
        // back.
        QTest::newRow("a 1 and a 5, three free: the 5") << "1,2,3,3,4,6|1,5,2,2,3" << true << "2" << 4 << 200 << 250;
        QTest::newRow("two 1s, two free: one 1") << "1,5,2,2,3,6|1,1,2,3" << true << "2" << 3 << 250 << 350;
        QTest::newRow("two 1s, four free: none") << "1,1,2,3,4,6" << true << "" << 4 << 200 << 200;
        QTest::newRow("a 1 and two 5s: both 5s") << "1,5,5,2,3,6" << true << "1,2" << 5 << 100 << 200;
        QTest::newRow("two 1s and two 5s: both 5s") << "1,1,5,5,2,3" << true << "2,3" << 4 << 200 << 300;
        QTest::newRow("three 4s and a 5: the 5") << "4,4,4,5,2,3" << true << "3" << 3 << 400 << 450;
        // The turn starts at 300 points with two dice free. The moves of dice 0 and 3 add two to
        // the count, giving 4, and the score ends at 100, the value of the 1.
        QTest::newRow("three 2s and a 1: the 2s, the 1 stays") << "2,2,2,1,3,4" << true << "0,3" << 4 << 100 << 300;
        QTest::newRow("four 1s: none") << "1,1,1,1,2,3" << true << "" << 2 << 2000 << 2000;
        QTest::newRow("one free die: not taken over") << "1,1,1,5,5,2" << false << "" << 1 << 1100 << 1100;
        QTest::newRow("only locked dice: not taken over") << "2,2,2,3,4,6" << false << "" << 3 << 200 << 200;
    }

    void rerollDice()
    {
        QFETCH(QString, rolls);
        QFETCH(bool, tookOver);
        QFETCH(QString, returned);
        QFETCH(int, diceToRoll);
        QFETCH(int, scoreAfter);
        QFETCH(int, scoreBack);
        RerollFixture f;
        for (const QString& roll : rolls.split('|')) f.Roll(roll);
        GameState& s = f.state();
        // Held in a variable because the call below raises it by one for each die it returns.
        int16_t dice = int16_t(CountFreeDice(s));
        // Switched on so that the checks below can tell a timer that was stopped from one that
        // never ran.
        f.state().timer(TimerId::Computer).SetEnabled(true);

        QCOMPARE(f.game.computer().ComputerRerollDiceIfPossible(dice), tookOver);
        QStringList moved;
        for (int die : f.recorder.clicks) moved << QString::number(die);
        QCOMPARE(moved.join(','), returned);
        QCOMPARE(int(dice), diceToRoll);
        QCOMPARE(int(s.TurnScore), scoreAfter);
        QVERIFY2(CheckBoardInvariants(s).empty(), CheckBoardInvariants(s).c_str());
        // Taking over hands the step to the shorter follow-up pause.
        QCOMPARE(s.ComputerPickDone, tookOver);
        QCOMPARE(s.timer(TimerId::Computer).enabled(), !tookOver);
        QCOMPARE(s.timer(TimerId::CompPickAndChoose).enabled(), tookOver);
        QCOMPARE(s.SecondComputerDie, int16_t(-1));

        // Runs on the board as the step left it, so the two calls are tested as a pair; where
        // nothing was returned the score must not change.
        f.game.computer().ReturnAllPointers();
        QCOMPARE(int(s.TurnScore), scoreBack);
        QVERIFY2(CheckBoardInvariants(s).empty(), CheckBoardInvariants(s).c_str());
        // Leftover faces would mean that a roll threw fewer dice than the row lists, so its die
        // numbers would be wrong.
        QVERIFY(f.random.values.empty());
    }
};

QTEST_GUILESS_MAIN(StrategyTest)
#include "test_strategy.moc"
