// Guards rolling, roll evaluation, the dice columns and die selection: every
// example roll and click played through the real routines with scripted dice,
// and the board's invariants over many random turns.
#include "game/invariants.h"
#include "game/scoring.h"
#include "support/fake_host.h"

#include <QtTest>

using namespace kestro;
using namespace kestro::test;

namespace {

// Two human players, seated in dialog order; banner messages in list order.
struct TurnFixture : GameFixture {
    // Load comes last so that it finds the changed player kind. Row 2 becomes human but keeps its
    // default name, which is why later checks expect a player called "Computer" who rolls and
    // clicks like a person.
    TurnFixture()
    {
        settings.WriteSetting("Players", "PlayerTwoComputer", "0");
        ChooseMessagesInListOrder(settings);
        game.Load();
    }
    // "1,2,2,3,4,6" throws those faces; "/d" adds the six-dice rule's draw.
    void Roll(const QString& roll)
    {
        // Only the dice actually thrown get a face, in die order. With die 0 set aside,
        // "2,3,4,5,6" goes to dice 1 to 5. The faces are queued first because RollDice draws them
        // as it runs.
        const QStringList parts = roll.split('/');
        for (const QString& face : parts[0].split(',')) random.PushFaces({face.trimmed().toInt()});
        if (parts.size() > 1) random.PushFaces({parts[1].toInt()});
        game.RollDice();
    }
};

// Each die as column, slot and state: "K0A" KEEP slot 0 set aside, "K1D" dead,
// "R2F" ROLL AGAIN slot 2 free, "H-D" at home and dead.
QString DiceText(const GameState& state)
{
    // The words follow die number, not slot, so "K0D K5D K1D" means that die 1 lies in KEEP slot 5
    // and die 2 in slot 1. The expected strings in the tests rely on this order.
    QStringList dice;
    for (const Die& die : state.board.dice) {
        const int column = ColumnOf(die.slotCode);
        const QString place = column == kKeepColumn ? QString("K%1").arg(SlotOf(die.slotCode))
                              : column == kRollAgainColumn ? QString("R%1").arg(SlotOf(die.slotCode))
                                                           : QString("H-");
        const char* kind = die.state == DieState::RollAgain ? "F" : die.state == DieState::AlmostDead ? "A" : "D";
        dice << place + kind;
    }
    return dice.join(' ');
}

} // namespace

// The data-driven tests script the dice, play rolls and clicks through the game and compare score,
// dice layout, buttons and messages with worked examples. Other tests take the scoring table and
// the column moves alone, follow a bust into the next player's turn, or check what a modem game
// sends and receives. The last one replaces the script with seeded random dice and checks the
// board's invariants after every action.
class TurnTest : public QObject {
    Q_OBJECT

private slots:
    void pointAmounts_data()
    {
        QTest::addColumn<int>("face");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("points");
        // Rows are faces 1 to 6, columns are counts 1 to 6. Three of a kind pay the face times
        // 100, except 1000 for 1s, and each further die doubles that: six 4s give 400, 800, 1600,
        // 3200. Only 1s and 5s pay for one or two dice.
        const int table[6][6] = {{100, 200, 1000, 2000, 4000, 8000}, {0, 0, 200, 400, 800, 1600},
                                 {0, 0, 300, 600, 1200, 2400},     {0, 0, 400, 800, 1600, 3200},
                                 {50, 100, 500, 1000, 2000, 4000}, {0, 0, 600, 1200, 2400, 4800}};
        for (int face = 1; face <= 6; ++face)
            for (int count = 1; count <= 6; ++count)
                QTest::addRow("%d x %d", count, face) << face << count << table[face - 1][count - 1];
        // Counts outside 1 to 6 and the face -1, which marks a die set aside earlier, must give 0
        // points and not read past the table.
        QTest::newRow("no dice") << 3 << 0 << 0;
        QTest::newRow("seven dice") << 1 << 7 << 0;
        QTest::newRow("set aside earlier") << -1 << 1 << 0;
    }

    void pointAmounts()
    {
        QFETCH(int, face);
        QFETCH(int, count);
        QFETCH(int, points);
        QCOMPARE(GetPointAmount(face, count), points);
    }

    void columnsCloseUpInOrder()
    {
        DiceBoard board;
        InitializeDice(board);
        // Even dice go to KEEP slots 0 to 2 and odd dice to ROLL AGAIN slots 0 to 2. Die 1 then
        // moves to KEEP slot 3, slot code 23, and leaves a gap behind.
        for (int die = 0; die < 6; ++die) AttemptToMoveDie(board, die, die % 2 ? kRollAgainColumn : kKeepColumn);
        AttemptToMoveDie(board, 1, kKeepColumn);  // leaves ROLL AGAIN slot 0 free until closed
        QCOMPARE(board.RollAgainSlots[0], -1);
        QCOMPARE(board.dice[1].slotCode, 23);
        QVERIFY(board.keepCaptionVisible && board.rollAgainCaptionVisible);
        // A moved die takes the first free slot of its new column. Die 2 therefore fills the gap
        // in ROLL AGAIN slot 0, and die 1, coming back after it, finds slots 0 to 2 taken and gets
        // slot 3.
        AttemptToMoveDie(board, 2, kRollAgainColumn);
        AttemptToMoveDie(board, 1, kRollAgainColumn);
        // KEEP now holds dice 0 and 4 in slots 0 and 2.
        QCOMPARE(board.KeepSlots, (std::array<int, 6>{0, -1, 4, -1, -1, -1}));
        // Closing up keeps the order within a column and must also update each die's place. Die 4
        // slides from KEEP slot 2 to slot 1, and its coordinates have to match the new slot.
        FillInAllPositionGaps(board);
        QCOMPARE(board.KeepSlots, (std::array<int, 6>{0, 4, -1, -1, -1, -1}));
        QCOMPARE(board.RollAgainSlots, (std::array<int, 6>{2, 3, 5, 1, -1, -1}));
        QCOMPARE(board.dice[4].place.left, 1180);
        QCOMPARE(board.dice[4].place.top, 540);
        QCOMPARE(board.dice[1].place.left, 4175);
        QCOMPARE(board.dice[1].place.top, 1530);
    }

    void drawDieFaceShowsOnlyFacesOneToSix()
    {
        GameFixture f;
        f.game.DrawDieFace(2, 6, "frmKestro");
        f.game.DrawDieFace(2, 2, "frmKestro");
        QCOMPARE(f.state().board.dice[2].face, 2);
        // A face outside 1 to 6 blanks the die to 0 and does not keep the earlier 2. The two calls
        // after it must leave die 1 without a 3: one names a die past the last index, the other a
        // different form.
        f.game.DrawDieFace(2, 7, "frmKestro");
        QCOMPARE(f.state().board.dice[2].face, 0);
        f.game.DrawDieFace(6, 3, "frmKestro");
        f.game.DrawDieFace(1, 3, "frmOther");
        QCOMPARE(f.state().board.dice[1].face, 0);
    }

    void rollsAndClicks_data()
    {
        QTest::addColumn<QString>("rolls");   // rolls separated by "|"
        QTest::addColumn<QString>("clicks");  // dice clicked after the last roll
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("dice");
        QTest::addColumn<int>("kept");        // KeptThisRoll
        QTest::addColumn<bool>("hot");
        QTest::addColumn<int>("refused");
        QTest::addColumn<bool>("canBank");

        // Evaluation
        QTest::newRow("straight") << "1,2,3,4,5,6" << "" << 1000 << "K0D K1D K2D K3D K4D K5D" << 0 << true << 0 << true;
        // The run 1 to 5 pays 500 and the spare 1 another 100. The spare die goes behind the run
        // into slot 5, and only it is counted as kept, since dice of a run do not add to
        // KeptThisRoll.
        QTest::newRow("run with a second 1") << "1,1,2,3,4,5" << "" << 600 << "K0D K5D K1D K2D K3D K4D" << 1 << true << 0 << false;
        QTest::newRow("high run with a second 5") << "2,3,4,5,6,5" << "" << 550 << "K0D K1D K2D K3D K4D K5D" << 1 << true << 0 << false;
        QTest::newRow("high run with a second 3") << "2,3,4,5,6,3" << "" << 500 << "K0D K1D K2D K3D K4D R0F" << 0 << false << 0 << false;
        QTest::newRow("two triples") << "2,2,2,3,3,3" << "" << 500 << "K0D K1D K2D K3D K4D K5D" << 6 << true << 0 << false;
        // Four 1s stay free to move because taking one back still leaves a scoring triple. The
        // triple of 2s three rows down is locked at once, as nothing else from that roll would
        // remain set aside.
        QTest::newRow("four 1s") << "1,1,1,1,2,3" << "" << 2000 << "K0A K1A K2A K3A R0F R1F" << 4 << false << 0 << true;
        QTest::newRow("1 and 5") << "1,5,2,2,3,6" << "" << 150 << "K0A K1A R0F R1F R2F R3F" << 2 << false << 0 << false;
        QTest::newRow("pairs of 1s and 5s") << "1,1,5,5,2,2" << "" << 300 << "K0A K1A K2A K3A R0F R1F" << 4 << false << 0 << false;
        QTest::newRow("triple is locked") << "2,2,2,3,4,6" << "" << 200 << "K0D K1D K2D R0F R1F R2F" << 3 << false << 0 << false;
        // The 1 from the first roll adds 100 to the 50 of the second. The 5 is the only scoring
        // die of its roll and is locked, because a die from every roll has to stay in KEEP.
        QTest::newRow("five dice, single 5 locked") << "1,3,3,4,6,2|5,2,2,4,6" << "" << 150
            << "K0D K1D R0F R1F R2F R3F" << 1 << false << 0 << false;
        QTest::newRow("five-dice run fills KEEP") << "1,2,2,3,4,6|2,3,4,5,6" << "" << 600
            << "K0D K1D K2D K3D K4D K5D" << 0 << true << 0 << false;
        // A throw of all six dice that scores nothing gets one more draw. In these examples 3
        // turns the last die into a 5 worth 50, while 2 and 5 leave the bust standing.
        QTest::newRow("six-dice rule turns die 5") << "2,2,3,3,4,6/3" << "" << 50 << "R0F R1F R2F R3F R4F K0D" << 1 << false << 0 << false;
        QTest::newRow("six-dice rule draws 2") << "2,2,3,3,4,6/2" << "" << 0 << "H-D H-D H-D H-D H-D H-D" << 0 << false << 0 << false;
        QTest::newRow("six-dice rule draws 5") << "2,2,3,3,4,6/5" << "" << 0 << "H-D H-D H-D H-D H-D H-D" << 0 << false << 0 << false;
        // Only five dice were thrown, so no extra draw is scripted and the bust counts at once.
        // The dice stay in their columns, and the kept count of 1 is still that of the first roll.
        QTest::newRow("five dice bust, no rule") << "1,2,3,3,4,6|2,3,3,4,6" << "" << 0
            << "K0D R0D R1D R2D R3D R4D" << 1 << false << 0 << false;
        // Two triples bring 500 and use all six dice, so the second roll throws all of them again.
        // Its 1 adds 100 to the running score.
        QTest::newRow("hot dice roll all six again") << "2,2,2,3,3,3|1,2,3,3,4,6" << "" << 600
            << "K0D R0F R1F R2F R3F R4F" << 1 << false << 0 << false;

        // Selection
        QTest::newRow("return the 5 locks the 1") << "1,5,2,2,3,6" << "1,0" << 100 << "K0D R4F R0F R1F R2F R3F" << 1 << false << 1 << false;
        // A triple moves as a whole: clicking one 2 sends all three back and the score falls from
        // 300 to the 100 of the single 1, which is now locked.
        QTest::newRow("a 2 returns the triple and locks the 1") << "2,2,2,1,3,4" << "1" << 100
            << "R2F R3F R4F K0D R0F R1F" << 1 << false << 0 << false;
        QTest::newRow("the 1 returns and locks the triple") << "2,2,2,1,3,4" << "3" << 200
            << "K0D K1D K2D R2F R0F R1F" << 3 << false << 0 << false;
        // Going from four 1s to three halves the score from 2000 to 1000, which can still be
        // banked. The remaining three are locked, since a triple only moves as a whole and nothing
        // would be left.
        QTest::newRow("one of four 1s and back") << "1,1,1,1,2,3" << "0" << 1000 << "R2F K0D K1D K2D R0F R1F" << 3 << false << 0 << true;
        QTest::newRow("returned 1 set aside again") << "1,1,1,1,2,3" << "0,0" << 2000 << "K3A K0A K1A K2A R0F R1F" << 4 << false << 0 << true;
        // The first click returns all three 4s, the second, on another 4, brings all three back.
        // The 1 has moved to KEEP slot 0 in the meantime, so the triple follows in slots 1 to 3,
        // and no die is locked.
        QTest::newRow("triple of 4s back with the 1 unlocked") << "4,4,4,1,2,3" << "0,2" << 500
            << "K1A K2A K3A K0A R0F R1F" << 4 << false << 0 << false;
        QTest::newRow("a lone 3 is refused") << "1,5,2,2,3,6" << "4" << 150 << "K0A K1A R0F R1F R2F R3F" << 2 << false << 1 << false;
        QTest::newRow("below 1000 again") << "5,5,5,5,2,3" << "0" << 500 << "R2F K0D K1D K2D R0F R1F" << 3 << false << 0 << false;
        QTest::newRow("a locked die is refused") << "2,2,2,3,4,6" << "0" << 200 << "K0D K1D K2D R0F R1F R2F" << 3 << false << 1 << false;
    }

    void rollsAndClicks()
    {
        QFETCH(QString, rolls);
        QFETCH(QString, clicks);
        QFETCH(int, score);
        QFETCH(QString, dice);
        QFETCH(int, kept);
        QFETCH(bool, hot);
        QFETCH(int, refused);
        QFETCH(bool, canBank);
        TurnFixture f;
        for (const QString& roll : rolls.split('|')) {
            f.Roll(roll);
            QVERIFY2(CheckFaceCounts(f.state()).empty(), CheckFaceCounts(f.state()).c_str());
        }
        // Splitting an empty string yields one empty part, which converts to 0. Without this test
        // the rows without clicks would click die 0.
        if (!clicks.isEmpty())
            for (const QString& die : clicks.split(',')) f.game.ClickDie(die.toInt());

        // Every scripted number has to be used up. A leftover would mean that fewer dice were
        // thrown than the row describes, or that the six-dice draw did not take place.
        QVERIFY(f.random.values.empty());
        QCOMPARE(int(f.state().TurnScore), score);
        QCOMPARE(DiceText(f.state()), dice);
        QCOMPARE(int(f.state().KeptThisRoll), kept);
        // The next roll starts with all six dice in two cases: every die has scored, or the roll
        // was a bust, which shows as a score of 0.
        QCOMPARE(f.state().ResetDiceOnRoll, hot || score == 0);
        QCOMPARE(int(f.host.script.messages.size()), refused);
        for (const ShownMessage& m : f.host.script.messages) {
            QCOMPARE(m.text, std::string("It is not possible to move this die."));
            QCOMPARE(m.title, std::string("Cannot move die"));
            QCOMPARE(m.icon, MessageIcon::Information);
        }
        QCOMPARE(f.state().buttons.cmdScoreEnabled, canBank);
        QCOMPARE(f.state().scoreBox.lblTotalScore2 != kNoTotal, canBank);
        // The player has banked nothing yet, so the total offered equals the turn's score. The
        // rows show the button off at 600 and on from 1000.
        if (canBank) QCOMPARE(f.state().scoreBox.lblTotalScore2, std::to_string(score));
        for (int die = 0; die < kDiceCount; ++die)
            QCOMPARE(f.state().board.dice[die].kept, ColumnOf(f.state().board.dice[die].slotCode) == kKeepColumn);
        QVERIFY2(CheckBoardInvariants(f.state()).empty(), CheckBoardInvariants(f.state()).c_str());
        if (hot) {
            QVERIFY(f.state().banner.visible);
            QCOMPARE(f.state().banner.kind, BannerKind::Continue);
            QCOMPARE(f.state().banner.text, std::string("K E E P   O N   G O I N'  ! !"));
        }
    }

    void sixDiceRuleChangesTheCounts()
    {
        TurnFixture f;
        f.Roll("2,2,3,3,4,6/1");
        // Before the rule the counts are 0, 2, 2, 1, 0, 1. Turning the 6 into a 5 moves one count
        // from the last place to the fifth; counts, die value and drawn face must agree
        // afterwards.
        QCOMPARE(f.state().FaceCount, (std::array<int16_t, 6>{0, 2, 2, 1, 1, 0}));
        QCOMPARE(f.state().DieValue[5], int16_t(5));
        QCOMPARE(f.state().board.dice[5].face, 5);
    }

    void bustPassesPlayOnAndShowsTheBanner()
    {
        TurnFixture f;
        // Starting at 4 shows that a bust adds to the seat's own count and does not set it to 1.
        f.state().ConsecutiveBusts[0] = 4;
        f.Roll("1,2,3,3,4,6");
        f.Roll("2,3,3,4,6");
        QVERIFY(f.state().banner.visible);
        QCOMPARE(f.state().banner.kind, BannerKind::Kestro);
        QCOMPARE(f.state().banner.text, std::string("K  E  S  T  R  O  ! !"));
        QCOMPARE(f.state().ConsecutiveBusts[0], int16_t(5));
        QCOMPARE(f.host.beeps, 1);
        QVERIFY(f.state().TurnJustEnded);
        QCOMPARE(f.state().CurrentPlayer, int16_t(1));
        QCOMPARE(f.state().scoreBox.lblCurrentPlayer, std::string("Computer"));
        QVERIFY(f.state().scoreBox.rowIsCurrent[1] && !f.state().scoreBox.rowIsCurrent[0]);
        QCOMPARE(f.state().scoreBox.lblTotalScore1, std::string("( Computer's total score if current score is taken:"));
        QVERIFY(!f.state().buttons.cmdScoreEnabled && f.state().buttons.cmdRollEnabled);
        // The next roll brings every die home and throws all six.
        f.Roll("1,2,2,3,4,6");
        QCOMPARE(f.state().DiceRolledCount, int16_t(6));
        QCOMPARE(int(f.state().TurnScore), 100);
        QVERIFY(!f.state().banner.visible);
    }

    void bustWrapsToSeatZeroAndStartsAComputer()
    {
        TurnFixture f;
        // Set after Load, so seat 1 is on turn and nothing has yet started the computer in seat 0.
        // The bust alone must wrap the turn round to seat 0, disable Roll and start the timer.
        f.state().CurrentPlayer = 1;
        f.state().Players[0].Kind = kComputer;
        f.Roll("2,2,3,3,4,6/2");
        QCOMPARE(f.state().CurrentPlayer, int16_t(0));
        QVERIFY(f.state().timer(TimerId::Computer).enabled());
        QCOMPARE(f.state().buttons.cmdRollEnabled, false);
        // A click during a computer's turn does nothing at all.
        const std::string before = DiceText(f.state()).toStdString();
        f.game.ClickDie(0);
        QVERIFY(f.host.script.messages.empty());
        QCOMPARE(DiceText(f.state()).toStdString(), before);
    }

    void localMovesInAModemGameAreSentToTheOtherCopy()
    {
        TurnFixture f;
        f.state().ModemGame = true;
        f.state().LocalName = "Player One";
        f.state().OpponentName = "Computer";
        // The seats are worked out from the two names, so both names must be set before this call.
        // Here seat 0 is the local player, whose moves are sent.
        f.state().ModemSeats = ModemSeatsByName(f.state());
        f.Roll("3,1,6,6,2,5");
        f.game.ClickDie(1);  // the 1 goes back
        f.Roll("4,5,3,2,6");  // die 5, set aside before, is not thrown
        // The digits follow die order. In the second roll die 5 is still in KEEP and is sent as 0,
        // so 4, 5, 3, 2, 6 becomes 453260.
        QCOMPARE(f.host.sent, (std::vector<std::string>{"ROLL=316625F", "DIECLICK=1", "ROLL=453260F"}));
        // The buttons wait for the pacing timers.
        QVERIFY(f.state().timer(TimerId::SpaceModemRolling).enabled());
        QVERIFY(f.state().timer(TimerId::SpaceModemMoveDie).enabled());
        QVERIFY(!f.state().buttons.cmdRollEnabled);
    }

    void aRemoteRollTakesTheFacesItWasSent()
    {
        TurnFixture f;
        f.state().ModemGame = true;
        // The names are the reverse of the previous test, so the player on turn is the remote one
        // and the roll must not be sent back.
        f.state().LocalName = "Computer";
        f.state().OpponentName = "Player One";
        f.state().ModemSeats = ModemSeatsByName(f.state());
        f.state().ModemDieValue = {2, 2, 3, 3, 4, 6};
        // Six 1s would score 8000, so the bust below can only come from the received faces. They
        // score nothing, yet the six-dice rule must not change them, or the two copies would show
        // different dice.
        f.random.PushFaces({1, 1, 1, 1, 1, 1});  // drawn but replaced; no six-dice draw
        f.game.RollDice();
        QVERIFY(f.host.sent.empty());
        QCOMPARE(f.state().DieValue, (std::array<int16_t, 6>{2, 2, 3, 3, 4, 6}));
        QVERIFY(f.state().RollBustedInModemGame);
        QCOMPARE(f.state().CurrentPlayer, int16_t(1));
    }

    void turnScorePastTheLimitIsReportedAndKeepsItsValue()
    {
        TurnFixture f;
        // Six 1s add 8000 to 32000, and 40000 does not fit into 16 bits with their maximum of
        // 32767. The error is reported and the old score stays, with no wrapped negative value.
        f.state().TurnScore = 32000;
        f.Roll("1,1,1,1,1,1");
        QCOMPARE(int(f.state().TurnScore), 32000);
        QCOMPARE(f.host.texts(), (std::vector<std::string>{"Error: 6.  Overflow"}));
    }

    void boardStaysSoundOverManyRandomTurns()
    {
        for (uint64_t seed = 1; seed <= 60; ++seed) {
            // Built by hand because the dice come from a seeded generator and not from a script.
            // Both players are human, since clicks during a computer's turn are ignored and would
            // test nothing.
            MemorySettingsStore settings;
            FakeHost host;
            StdRandomSource random;
            settings.WriteSetting("Settings", "PlayingOrder", "0");
            settings.WriteSetting("Players", "PlayerTwoComputer", "0");
            settings.WriteSetting("Messages", "KestroMessageCheckBox", "0");
            settings.WriteSetting("Messages", "ContinueMessageCheckBox", "0");
            KestroGame game(host, settings, random);
            game.Load();
            random.Seed(seed);
            // The choice of actions has its own generator with the same seed, so a change in how
            // many dice numbers the game draws does not shift the sequence of rolls and clicks.
            std::mt19937 choose{unsigned(seed)};
            for (int action = 0; action < 400; ++action) {
                GameState& s = game.state();
                const bool roll = choose() % 3 == 0;
                const int die = int(choose() % 6);
                if (roll) {
                    game.RollDice();
                    const std::string counts = CheckFaceCounts(s);
                    QVERIFY2(counts.empty(), (counts + " seed " + std::to_string(seed)).c_str());
                } else {
                    // Copies the state, since s refers to the live game and changes with the
                    // click. A growing message list marks a refusal, after which score, kept count
                    // and layout must equal the copy.
                    const GameState before = s;
                    const std::size_t shown = host.script.messages.size();
                    game.ClickDie(die);
                    if (host.script.messages.size() > shown) {  // refused: nothing changed
                        QCOMPARE(s.TurnScore, before.TurnScore);
                        QCOMPARE(s.KeptThisRoll, before.KeptThisRoll);
                        QCOMPARE(DiceText(s), DiceText(before));
                    }
                }
                // Checked after each of the 400 actions, refused clicks included, so a broken rule
                // shows at the step that caused it. The seed and action number in the failure text
                // are enough to replay that run.
                const std::string board = CheckBoardInvariants(s);
                QVERIFY2(board.empty(), (board + " seed " + std::to_string(seed) + " action " +
                                         std::to_string(action)).c_str());
                QVERIFY(s.TurnScore >= 0);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TurnTest)
#include "test_turn.moc"
