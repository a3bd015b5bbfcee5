// Guards the board checks themselves: the quick yes-or-no answers the simulator
// runs after every action must agree with the rule by rule walk that names a
// fault, on the boards of real play and on those boards broken in every way.
#include "game/invariants.h"
#include "game/scoring.h"
#include "support/fake_host.h"

#include <QtTest>

#include <random>

using namespace kestro;
using namespace kestro::test;

namespace {

// Boards reached by rolling and clicking dice at random in a game of two humans.
std::vector<GameState> BoardsFromPlay(uint64_t seed, int actions)
{
    // The store, host and dice source are declared before the game, so they outlive it when the
    // function returns. Both settings go in before Load, so they are in place when the game
    // starts.
    MemorySettingsStore settings;
    FakeHost host;
    StdRandomSource random;
    settings.WriteSetting("Settings", "PlayingOrder", "0");
    settings.WriteSetting("Players", "PlayerTwoComputer", "0");
    KestroGame game(host, settings, random);
    game.Load();
    // Seeding after Load puts the dice at a known point whatever Load drew, so one seed gives one
    // series of boards.
    random.Seed(seed);
    std::mt19937 choose{unsigned(seed)};
    std::vector<GameState> boards;
    for (int action = 0; action < actions; ++action) {
        // Action 0 rolls without a draw from choose, because || stops early. After that about one
        // action in three rolls, and the others click a die from 0 to 5 without looking at the
        // board.
        if (action == 0 || choose() % 3 == 0) game.RollDice();  // the face counts start at a roll
        else game.ClickDie(int(choose() % 6));
        // The state is copied after every action, even one that changed nothing, so the result
        // holds as many boards as there were actions.
        boards.push_back(game.state());
    }
    return boards;
}

// One random change to the parts of the board the checks read.
void BreakBoard(GameState& s, std::mt19937& choose)
{
    auto pick = [&](int n) { return int(choose() % unsigned(n)); };
    // An empty slot holds -1 and a filled one a die index, so -2, 6 and 7 name no die. Cases 0 and
    // 1 draw with pick(10), which must follow the length of this list.
    static constexpr int kSlotValues[] = {-1, -2, 0, 1, 2, 3, 4, 5, 6, 7};
    // A slot code is ten times the column plus the slot: 31 is column 3, slot 1.
    static constexpr int kCodes[] = {10, 11, 19, 20, 21, 22, 25, 26, 29, 30, 31, 35, 36, 40, 0, -5, -20, 1};
    Die& die = s.board.dice[pick(kDiceCount)];
    switch (pick(9)) {
    case 0: s.board.KeepSlots[pick(kDiceCount)] = kSlotValues[pick(10)]; break;
    case 1: s.board.RollAgainSlots[pick(kDiceCount)] = kSlotValues[pick(10)]; break;
    // Swapping two empty slots changes nothing; a die that changes column here keeps its old slot
    // code and place.
    case 2: std::swap(s.board.KeepSlots[pick(kDiceCount)], s.board.RollAgainSlots[pick(kDiceCount)]); break;
    case 3: die.slotCode = kCodes[pick(std::size(kCodes))]; break;
    case 4: (pick(2) ? die.place.left : die.place.top) += pick(2) ? 1 : -1005; break;
    case 5: die.place = pick(2) ? HomePlace(pick(kDiceCount)) : SlotPlace(2 + pick(2), pick(kDiceCount)); break;
    case 6: die.kept = !die.kept; break;
    case 7: die.state = DieState(pick(3)); break;
    // Gives -1 to 6, where -1 marks a die set aside earlier.
    case 8: s.DieValue[pick(kDiceCount)] = int16_t(pick(8) - 1); break;
    }
}

// Case 1 draws -1 to 7, which goes past the highest face but can also hit the value already there.
// A call therefore does not guarantee a fault, and the caller compares answers instead of
// expecting one.
void BreakFaceCounts(GameState& s, std::mt19937& choose)
{
    auto pick = [&](int n) { return int(choose() % unsigned(n)); };
    switch (pick(3)) {
    case 0: s.FaceCount[pick(6)] += int16_t(pick(2) ? 1 : -1); break;
    case 1: s.DieValue[pick(kDiceCount)] = int16_t(pick(9) - 1); break;
    case 2: s.DiceRolledCount += int16_t(pick(2) ? 1 : -1); break;
    }
}

} // namespace

class InvariantsTest : public QObject {
    Q_OBJECT

private slots:
    void quickAnswersAgreeWithTheWalkOnPlayedAndBrokenBoards()
    {
        int sound = 0, broken = 0;
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            std::mt19937 choose{unsigned(seed)};
            for (const GameState& played : BoardsFromPlay(seed, 150)) {
                QVERIFY(BoardIsSound(played));
                QVERIFY(FaceCountsAreSound(played));
                for (int trial = 0; trial < 20; ++trial) {
                    // Each trial starts from the played board again, so at most three changes are
                    // ever combined. They can cancel out, which is why some trials end sound.
                    GameState s = played;
                    for (int changes = 1 + int(choose() % 3); changes > 0; --changes) BreakBoard(s, choose);
                    const std::string fault = FindBoardFault(s);
                    QVERIFY2(BoardIsSound(s) == fault.empty(), fault.empty() ? "the quick check finds a fault" : fault.c_str());
                    QCOMPARE(CheckBoardInvariants(s), fault);
                    fault.empty() ? ++sound : ++broken;

                    GameState f = played;
                    BreakFaceCounts(f, choose);
                    const std::string countFault = FindFaceCountFault(f);
                    QCOMPARE(FaceCountsAreSound(f), countFault.empty());
                    QCOMPARE(CheckFaceCounts(f), countFault);
                }
            }
        }
        // Both answers were met often: the trials test the agreement, not one side.
        QVERIFY(broken > 10000);
        // The loops make 20 x 150 x 20 = 60,000 trials, so these floors leave wide room for either
        // answer.
        QVERIFY(sound > 1000);
    }

    // The number in a row selects the case in the test's switch, so rows and cases must change
    // together. A row without a case would leave the board sound and fail the test.
    void eachBrokenRuleIsNamed_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("named");
        QTest::newRow("stray die in a slot") << 0 << "a slot holds no valid die";
        QTest::newRow("gap in a column") << 1 << "column 3 has a gap before slot 2";
        QTest::newRow("die in two slots") << 2 << "die 0 lies in two slots";
        QTest::newRow("slot code of another slot") << 3 << "die 1 has slot code 30 but lies in column 3 slot 1";
        QTest::newRow("drawn beside its slot") << 4 << "die 0 is not drawn at its slot";
        QTest::newRow("home die drawn elsewhere") << 5 << "die 5 is not drawn at home";
        QTest::newRow("home die kept") << 6 << "die 5 is at home with the kept mark";
        QTest::newRow("kept mark in ROLL AGAIN") << 7 << "die 0 has the kept mark outside KEEP";
        QTest::newRow("free die set aside") << 8 << "die 0 lies in ROLL AGAIN set aside";
        QTest::newRow("earlier die not dead") << 9 << "die 0 was set aside earlier but is not dead";
        QTest::newRow("slot code without a slot") << 10 << "die 5 has slot code 32 but no slot";
    }
    void eachBrokenRuleIsNamed()
    {
        QFETCH(int, fault);
        QFETCH(QString, named);
        // Dice 0 and 1 in ROLL AGAIN slots 0 and 1, the others at home.
        GameState s;
        InitializeDice(s.board);
        AttemptToMoveDie(s.board, 0, kRollAgainColumn);
        AttemptToMoveDie(s.board, 1, kRollAgainColumn);
        QVERIFY(BoardIsSound(s));
        QCOMPARE(CheckBoardInvariants(s), std::string());
        Die& first = s.board.dice[0];
        switch (fault) {
        case 0: s.board.KeepSlots[0] = 9; break;
        // Die 1 moves from slot 1 to slot 2 and its code follows, 31 to 32, so code and slot still
        // agree. Its place stays behind, yet the gap is the fault expected to be named.
        case 1:
            s.board.RollAgainSlots[1] = -1;
            s.board.RollAgainSlots[2] = 1;
            s.board.dice[1].slotCode = 32;
            break;
        // Slots 0 to 2 are now filled without a gap, so the double die 0 is what remains to be
        // named.
        case 2: s.board.RollAgainSlots[2] = 0; break;
        case 3: s.board.dice[1].slotCode = 30; break;
        case 4: first.place.left += 15; break;
        case 5: s.board.dice[5].place = HomePlace(4); break;
        case 6: s.board.dice[5].kept = true; break;
        case 7: first.kept = true; break;
        case 8: first.state = DieState::AlmostDead; break;
        case 9: s.DieValue[0] = -1; break;
        case 10: s.board.dice[5].slotCode = 32; break;
        }
        QVERIFY(!BoardIsSound(s));
        QCOMPARE(QString::fromStdString(CheckBoardInvariants(s)), named);
    }
};

QTEST_GUILESS_MAIN(InvariantsTest)
#include "test_invariants.moc"
