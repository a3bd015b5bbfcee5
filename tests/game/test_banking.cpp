// Guards banking: the entry rule, the Continue offer, the final round, the
// no-ties rule, passing play, and how the end of a game leads on.
#include "game/saved_game.h"
#include "support/fake_host.h"

#include <QtTest>

using namespace kestro;
using namespace kestro::test;

namespace {

// Human players "A", "B", "C"... in dialog order, with the given banked scores;
// banner messages in list order so that no random number goes to them.
struct TableFixture : GameFixture {
    // Players and Score are set in two stages. Names and kinds go into the settings, which Load
    // reads to seat the table, and the scores are written straight into the state afterwards. A
    // seat beyond the end of kinds is human, so {kHuman, kComputer} is needed only when a computer
    // takes part.
    explicit TableFixture(std::vector<int> scores, std::vector<int16_t> kinds = {})
    {
        settings.WriteSetting("Players", "NumOfPlayers", std::to_string(scores.size()));
        for (std::size_t i = 0; i < scores.size(); ++i) {
            settings.WriteSetting("Players", PlayerNameKey(int(i) + 1), std::string(1, char('A' + i)));
            settings.WriteSetting("Players", PlayerKindKey(int(i) + 1),
                                  std::to_string(i < kinds.size() ? kinds[i] : kHuman));
        }
        ChooseMessagesInListOrder(settings);
        // The store is a member, so it already exists when this body runs; it is attached before
        // Load so that the game has it from the start.
        game.setSavedGameStore(&store);
        game.Load();
        for (std::size_t i = 0; i < scores.size(); ++i) {
            // The score and its label are separate fields, and both are set so that the score box
            // agrees with the state before the first bank.
            state().Players[i].Score = int16_t(scores[i]);
            state().scoreBox.lblScore[i] = std::to_string(scores[i]);
        }
    }
    // A sixDiceDraw of 0 means that no extra number is queued. The six-dice throws that score
    // nothing pass 2 here, because such a throw draws one more number after its faces.
    void Roll(std::initializer_list<int> faces, int sixDiceDraw = 0)
    {
        random.PushFaces(faces);
        if (sixDiceDraw) random.PushFaces({sixDiceDraw});
        game.RollDice();
    }
    // Takes over the table; the roll that follows throws these faces.
    void Continue(std::initializer_list<int> faces, int sixDiceDraw = 0)
    {
        // The faces are queued before the click because ClickContinue throws the dice itself; no
        // separate roll follows.
        random.PushFaces(faces);
        if (sixDiceDraw) random.PushFaces({sixDiceDraw});
        game.ClickContinue();
    }
    int score(int seat) { return state().Players[seat].Score; }
    MemorySavedGameStore store;
};

// Compared character by character with the box's text, so the double spaces and the dots count.
const std::string kNoTiesText =
    "This isn't Hockey or Soccer...  No tie games in the game of Kestro.  You must continue to "
    "roll until you either pass the leader or lose your current score.";

} // namespace

// Each test builds its own table, so no state passes from one to the next. The throw 1 1 1 2 2 2
// recurs throughout: 1000 for the 1s and 200 for the 2s make 1200, and as all six dice score, the
// next throw uses six again.
class BankingTest : public QObject {
    Q_OBJECT

private slots:
    void nextPlayerOnTheBoardIsOfferedTheTable()
    {
        TableFixture f({500, 2000, 900});
        f.Roll({1, 1, 1, 2, 2, 2});  // 1200, hot dice
        QVERIFY(f.state().buttons.cmdScoreEnabled);
        f.game.ClickScore();

        // 500 + 1200 = 1700. The turn score stays at 1200 after the bank, because it is now what B
        // can take over.
        QCOMPARE(f.score(0), 1700);
        QCOMPARE(f.state().scoreBox.lblScore[0], std::string("1700"));
        QCOMPARE(f.state().CurrentPlayer, int16_t(1));
        QVERIFY(f.state().ContinueOffered);
        // Both ways on are open to B: Continue takes the 1200, Roll gives it up. Score stays
        // disabled until B has thrown.
        QVERIFY(f.state().buttons.cmdContinueEnabled && f.state().buttons.cmdRollEnabled);
        QVERIFY(!f.state().buttons.cmdScoreEnabled);
        QCOMPARE(int(f.state().TurnScore), 1200);
        // B's 2000 plus the 1200 on offer.
        QCOMPARE(f.state().scoreBox.lblTotalScore2, std::string("3200"));
        QCOMPARE(f.state().scoreBox.lblTotalScore1, std::string("( B's minimum score if continue is successful:"));
        QVERIFY(f.state().scoreBox.totalLineEnabled);
        for (const Die& die : f.state().board.dice) QCOMPARE(die.state, DieState::Dead);
        QCOMPARE(f.state().ConsecutiveBusts[0], int16_t(0));
    }

    void continueThenBankOrBust_data()
    {
        QTest::addColumn<bool>("busts");
        QTest::addColumn<int>("bScore");
        QTest::addColumn<int>("current");
        QTest::newRow("scores 300 more and banks") << false << 3500 << 2;
        QTest::newRow("busts") << true << 2000 << 2;
    }

    // Both rows end with C to play, so the score tells them apart. Three 3s add 300 to the 1200
    // taken over, and 2000 + 1500 = 3500; a bust loses the whole 1200 and leaves B at 2000.
    void continueThenBankOrBust()
    {
        QFETCH(bool, busts);
        QFETCH(int, bScore);
        QFETCH(int, current);
        TableFixture f({500, 2000, 900});
        f.Roll({1, 1, 1, 2, 2, 2});
        f.game.ClickScore();
        // Hot dice were left: all six are thrown.
        if (busts) {
            f.Continue({2, 2, 3, 3, 4, 6}, 2);
            QCOMPARE(int(f.state().TurnScore), 0);
        } else {
            f.Continue({3, 3, 3, 2, 4, 6});
            QCOMPARE(int(f.state().TurnScore), 1500);
            f.game.ClickScore();
        }
        // C has 900 and is below the 1000 entry, so even the banked 1500 is not offered on.
        QVERIFY(!f.state().ContinueOffered);
        QCOMPARE(f.score(1), bScore);
        QCOMPARE(int(f.state().CurrentPlayer), current);
    }

    void diceOnOfferCannotBeSetAsideWithoutARoll()
    {
        TableFixture f({500, 2000});
        f.Roll({1, 1, 1, 1, 5, 2});
        // Four 1s count 2000 and the 5 adds 50. Die 4 is the 5, counted from 0 in the order
        // thrown; giving it back leaves 2000 and one free die on the table.
        f.game.ClickDie(4);  // A returns the 5 and banks 2000
        QCOMPARE(int(f.state().TurnScore), 2000);
        f.game.ClickScore();
        QVERIFY(f.state().ContinueOffered);
        // B may not pick up the free 5 and bank it without rolling.
        f.game.ClickDie(4);
        // Had the click been accepted, the turn score would be 2050 and Score might open without
        // any risk taken.
        QCOMPARE(int(f.state().TurnScore), 2000);
        QVERIFY(!f.state().buttons.cmdScoreEnabled);
        QCOMPARE(f.host.texts().back(), std::string("It is not possible to move this die."));
    }

    void rollingInsteadOfContinuingStartsAfresh()
    {
        TableFixture f({500, 2000, 900});
        f.Roll({1, 1, 1, 2, 2, 2});
        f.game.ClickScore();
        f.Roll({5, 2, 2, 3, 3, 6});
        // Only the single 5 counts: 50, not the 1250 that Continue would have given. Six faces are
        // used, so the roll starts with all the dice.
        QCOMPARE(int(f.state().TurnScore), 50);
        QVERIFY(!f.state().ContinueOffered);
    }

    void nextPlayerBelowEntryStartsFromAnEmptyTable()
    {
        // B's 900 is under the 1000 entry. C's 2000 would qualify, but the offer goes to the next
        // seat only and does not skip ahead.
        TableFixture f({500, 900, 2000});
        f.Roll({1, 1, 1, 2, 2, 2});
        f.game.ClickScore();
        QCOMPARE(f.state().CurrentPlayer, int16_t(1));
        QVERIFY(!f.state().ContinueOffered && !f.state().buttons.cmdContinueEnabled);
        QCOMPARE(int(f.state().TurnScore), 0);
        QVERIFY(!f.state().banner.visible);
        QCOMPARE(f.state().scoreBox.lblTotalScore2, kNoTotal);
        for (int i = 0; i < kDiceCount; ++i) QCOMPARE(f.state().board.dice[i].slotCode, kHomeSlotCode);
    }

    void computerNextInLineTakesOver()
    {
        TableFixture f({500, 2000}, {kHuman, kComputer});
        f.Roll({1, 1, 1, 2, 2, 2});
        f.game.ClickScore();
        QVERIFY(f.state().scoreBox.rowIsCurrent[1] && !f.state().scoreBox.rowIsCurrent[0]);
        QCOMPARE(f.state().buttons.cmdRollEnabled, false);
        QCOMPARE(f.state().buttons.cmdContinueEnabled, false);
        // The offer stands although the Continue button is disabled: the flag tells that the table
        // can be taken, the button whether a person here may take it. The computer acts through
        // its timer.
        QVERIFY(f.state().ContinueOffered);
        QVERIFY(f.state().timer(TimerId::Computer).enabled());
    }

    void exactlyFifteenThousandStartsTheFinalRound()
    {
        // 13800 + 1200 is 15000 to the point, which pins the limit as reached, not exceeded.
        TableFixture f({13800, 2000, 3000});
        f.Roll({1, 1, 1, 2, 2, 2});
        f.game.ClickScore();
        QCOMPARE(f.score(0), 15000);
        QCOMPARE(f.state().FinalRoundPlayer, int16_t(0));
        QCOMPARE(f.host.script.messages.size(), std::size_t(1));
        QCOMPARE(f.host.script.messages[0].text,
                 std::string("A has just passed 15,000 points.  Each player will have one final try to win the game."));
        QCOMPARE(f.host.script.messages[0].title, std::string("FINAL ROUND!!"));

        // B takes the table and banks past 15,000 too: no second message.
        f.Continue({1, 1, 1, 1, 1, 1});
        f.game.ClickScore();
        // The 1200 taken over and 8000 for six 1s go on top of B's 2000, which makes 11200. A
        // still leads with 15000.
        QCOMPARE(f.score(1), 2000 + 1200 + 8000);
        QCOMPARE(f.host.script.messages.size(), std::size_t(1));
        QVERIFY(f.host.finalWinners.empty());
        // C busts; play comes back to A and the game ends.
        f.Continue({2, 2, 3, 3, 4, 6}, 2);
        QCOMPARE(f.host.finalWinners, (std::vector<std::string>{"A is the WINNER !!"}));
        // The first showing came with the seating of this table, the second with the new game.
        QCOMPARE(f.host.playersDialogsShown, 2);  // Yes: a new game
        // -1 means that no final round is on. Seat 0 is a real player, so 0 could not serve for
        // that.
        QCOMPARE(f.state().FinalRoundPlayer, int16_t(-1));
        QVERIFY(!f.state().GameOverStandings);
    }

    // The box waits for its player while the bank is already done: a crash
    // then must resume the board after the bank, not before it.
    void theBankThatStartsTheFinalRoundIsKeptBeforeItsBoxOpens()
    {
        TableFixture f({13800, 2000, 3000});
        std::optional<std::string> keptWhileOpen;
        // The hook runs inside ClickScore while the box is open, so it copies what the store holds
        // at that moment. If the box never opens, the optional stays empty and the test fails.
        f.host.messageShown = [&](const std::string& title) {
            if (title == "FINAL ROUND!!") keptWhileOpen = f.store.text;
        };
        // Brackets a routine as one event. The box opens within the routine, so a text found in
        // the store then was written before EndEvent is reached.
        auto event = [&](auto routine) {
            f.game.BeginEvent();
            routine();
            f.game.EndEvent();
        };
        event([&] { f.Roll({1, 1, 1, 2, 2, 2}); });
        event([&] { f.game.ClickScore(); });
        QVERIFY(keptWhileOpen);
        // Compared with the state after the event: closing the box must change nothing that is
        // saved, and B must already be the player to move.
        QCOMPARE(*keptWhileOpen, EncodeSavedGame(f.state()));
        QCOMPARE(f.score(0), 15000);
        QCOMPARE(f.state().CurrentPlayer, int16_t(1));
        QCOMPARE(*f.store.text, *keptWhileOpen);
    }

    // A computer to play next does not play behind the final round's box: its
    // turn starts once the box is closed.
    void theComputerWaitsForTheFinalRoundsBox()
    {
        TableFixture f({13800, 2000}, {kHuman, kComputer});
        // Starts as true so that the test also fails if the box never opens and the hook never
        // runs.
        bool computerRanWhileOpen = true;
        f.host.messageShown = [&](const std::string& title) {
            if (title == "FINAL ROUND!!") computerRanWhileOpen = f.state().timer(TimerId::Computer).enabled();
        };
        f.Roll({1, 1, 1, 2, 2, 2});
        f.game.ClickScore();
        QCOMPARE(f.host.script.messages.size(), std::size_t(1));
        QVERIFY(!computerRanWhileOpen);
        QCOMPARE(f.state().CurrentPlayer, int16_t(1));
        QVERIFY(f.state().timer(TimerId::Computer).enabled());
    }

    void aTieWithTheLeaderIsRefused()
    {
        TableFixture f({15200, 14000});
        // The final round is set up by hand: A started it with 15200 and B has the last try.
        f.state().FinalRoundPlayer = 0;
        f.state().CurrentPlayer = 1;
        f.Roll({1, 1, 1, 2, 2, 2});  // 1200: a total of 15,200
        f.game.ClickScore();
        QCOMPARE(f.score(1), 14000);
        QCOMPARE(int(f.state().TurnScore), 1200);
        QCOMPARE(f.state().CurrentPlayer, int16_t(1));
        QCOMPARE(f.host.texts(), (std::vector<std::string>{kNoTiesText}));
        QCOMPARE(f.host.script.messages[0].title, std::string("No ties in Kestro!"));
        // The refusal keeps B's turn and its 1200 but closes Score, so rolling on is the only way
        // forward. All six dice had scored, so six faces are needed next.
        QVERIFY(f.state().buttons.cmdRollEnabled && !f.state().buttons.cmdScoreEnabled);
        f.Roll({5, 2, 2, 3, 3, 6});
        QVERIFY(f.state().buttons.cmdScoreEnabled);
        f.game.ClickScore();
        // 15,250 passes the leader; play comes back to A and the game ends.
        QCOMPARE(f.host.finalWinners, (std::vector<std::string>{"B is the WINNER !!"}));
    }

    void aComputerThatTiesRollsOnAtOnce()
    {
        TableFixture f({15200, 14000}, {kHuman, kComputer});
        f.state().FinalRoundPlayer = 0;
        f.state().CurrentPlayer = 1;
        f.Roll({1, 1, 1, 2, 2, 2});
        // Queued before the bank, because ScorePoints itself throws again when a computer ties.
        // The empty queue below proves that the throw took place: 1200 + 50 = 1250.
        f.random.PushFaces({5, 2, 2, 3, 3, 6});
        f.game.ScorePoints();
        QVERIFY(f.random.values.empty());
        QCOMPARE(int(f.state().TurnScore), 1250);
    }

    void onePlayerAloneEndsRightAfterReachingFifteenThousand_data()
    {
        QTest::addColumn<int>("answer");  // 0 Yes, 1 No, 2 the close box
        QTest::addColumn<bool>("newGame");
        QTest::newRow("yes") << 0 << true;
        QTest::newRow("no") << 1 << false;
        QTest::newRow("close box") << 2 << true;
    }

    // With one seat the turn comes straight back to the player who started the final round, so the
    // bank to 15200 ends the game within the same click.
    void onePlayerAloneEndsRightAfterReachingFifteenThousand()
    {
        QFETCH(int, answer);
        QFETCH(bool, newGame);
        TableFixture f({14000});
        // Called while ClickScore is still running. A failed check leaves only this lambda, so no
        // answer is then given to the form.
        f.host.finalStandings = [answer](StandingsForm& form) {
            QVERIFY(form.gameOver());
            QCOMPARE(form.caption(), std::string("GAME OVER"));
            if (answer == 0) form.ClickRefreshYes();
            else if (answer == 1) form.ClickCloseNo();
            else form.Unload(900, 600);
        };
        f.Roll({1, 1, 1, 2, 2, 2});
        f.game.ClickScore();
        QCOMPARE(f.host.finalWinners, (std::vector<std::string>{"A is the WINNER !!"}));
        // The close box counts as Yes; only No ends the game without showing the Players dialog
        // again.
        QCOMPARE(f.host.playersDialogsShown, newGame ? 2 : 1);
        QCOMPARE(f.game.ended(), !newGame);
        QCOMPARE(f.host.standingsClosed, 1);
    }

    void bankPastTheLimitIsReportedAndPlayPassesOn()
    {
        // Scores are 16-bit with a top of 32767, and 32000 + 1200 = 33200 does not fit. The bank
        // is dropped whole, the score stays as it was, and the turn still moves on.
        TableFixture f({32000, 0});
        f.Roll({1, 1, 1, 2, 2, 2});
        f.game.ClickScore();
        QCOMPARE(f.score(0), 32000);
        QCOMPARE(f.host.texts().front(), std::string("Error: 6.  Overflow"));
        QCOMPARE(f.state().CurrentPlayer, int16_t(1));
    }

    void aLocalBankInAModemGameIsSent()
    {
        TableFixture f({500, 2000});
        f.state().ModemGame = true;
        f.state().LocalName = "A";
        f.state().OpponentName = "B";
        // The seats are matched by name, so both names must be set first.
        f.state().ModemSeats = ModemSeatsByName(f.state());
        f.Roll({1, 1, 1, 2, 2, 2});
        f.game.ClickScore();
        // The score sent is A's new total, 500 + 1200, not the 1200 of the turn.
        QCOMPARE(f.host.sent, (std::vector<std::string>{"ROLL=111222F", "SCORE=1700"}));
        QCOMPARE(f.score(0), 1700);
        // B is on the other machine: no Continue button here, and no pacing timer for B.
        QVERIFY(!f.state().buttons.cmdContinueEnabled);
        QVERIFY(f.state().ContinueOffered);
    }

    void changePlayerWrapsToSeatZero()
    {
        TableFixture f({0, 0, 0});
        // Seat 2 is the last of three, so the next must be 0 and not 3.
        f.state().CurrentPlayer = 2;
        QVERIFY(f.game.ChangePlayer());
        QCOMPARE(f.state().CurrentPlayer, int16_t(0));
        QCOMPARE(f.state().scoreBox.lblCurrentPlayer, std::string("A"));
    }
};

// Runs without a GUI application, since the game talks to a fake host and opens no windows.
QTEST_GUILESS_MAIN(BankingTest)
#include "test_banking.moc"
