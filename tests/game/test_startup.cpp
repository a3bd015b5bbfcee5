// Guards start-up, new games, the total-score line, renaming and the menu items
// of the main window, on the engine with an in-memory store.
#include "support/fake_host.h"

#include <QtTest>

using namespace kestro;
using namespace kestro::test;

// Test slots build their own GameFixture, write settings, queue the fake host's answers and,
// except in the error-routing test, call Load, which reads the settings and runs the players
// dialog. The checks then compare game state, recorded messages and stored settings. A slot ending
// in _data fills the rows for the slot named without that ending, which runs once per row on a new
// fixture, so no state passes between rows. Settings have to be written before Load, because that
// is where they are turned into state.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void emptyStoreStartsWithDefaultsAndWritesNothingBeforeOk()
    {
        GameFixture f(true);
        f.random.values = {0.1, 0.9};  // random order by default: rows 1, 2
        // The starting value 99 makes the later comparison with 0 fail if the dialog never opens;
        // starting at 0 would let that case pass unnoticed.
        std::size_t keysWhileDialogOpen = 99;
        // Plays the user's part while Load is still running, so the key count is taken before OK
        // can store anything. A failed QCOMPARE returns only from this lambda, which then never
        // reaches ClickOk.
        f.host.playersDialog = [&](PlayersForm& form) {
            keysWhileDialogOpen = f.settings.KeyCount();
            QCOMPARE(form.rows()[0].name, std::string("Player One"));
            QCOMPARE(form.rows()[0].kind, kHuman);
            QCOMPARE(form.rows()[1].name, std::string("Computer"));
            QCOMPARE(form.rows()[1].kind, kComputer);
            // Row indexes count from 0 but the placeholder names count from 1, so row 2 must read
            // "(Blank3)". These rows are listed yet disabled, which is why only two players are
            // seated below.
            for (int r = 2; r < kMaxPlayers; ++r) {
                QCOMPARE(form.rows()[r].name, "(Blank" + std::to_string(r + 1) + ")");
                QVERIFY(!form.rows()[r].enabled);
            }
            QVERIFY(form.rows()[0].enabled && form.rows()[1].enabled);
            form.ClickOk();
        };
        f.game.Load();

        QCOMPARE(keysWhileDialogOpen, std::size_t(0));
        QCOMPARE(f.host.playersDialogsShown, 1);
        QVERIFY(f.host.script.messages.empty());
        const ColorScheme& c = f.state().colors;
        // Color values hold blue in the high byte and red in the low one: 0x800000 is dark blue,
        // not dark red, and 0x808000 is blue plus green, hence teal.
        QCOMPARE(c.RollAgainDiceColor, Color(0xFFFFFF));   // White
        QCOMPARE(c.AlmostDeadDiceColor, Color(0x808000));  // Teal
        QCOMPARE(c.DeadDiceColor, Color(0x800000));        // Dark Blue
        QCOMPARE(c.DiceDotsColor, Color(0x000000));        // Black
        QCOMPARE(c.ScreenColor, Color(0xC0C0C0));
        QCOMPARE(c.CurrentPlayerColor, Color(0x000080));
        QVERIFY(f.state().menus.beepChecked);
        QVERIFY(f.state().KestroBeep);
        QVERIFY(f.state().menus.playingOrderChecked);
        QVERIFY(f.state().menus.normalSpeedChecked);
        QCOMPARE(f.state().timer(TimerId::Computer).interval(), 2000);

        QCOMPARE(f.state().PlayerCount, int16_t(2));
        QVERIFY(!f.state().FormLoading);
        QVERIFY(f.state().scoreBox.visible);
        QCOMPARE(f.state().scoreBox.lblTotalScore2, kNoTotal);
        QVERIFY(!f.state().scoreBox.totalLineEnabled);
        // Seat 0 is a human here, so the game waits for the Roll button and the computer's timer
        // stays off. The next test checks the opposite pair.
        QVERIFY(f.state().buttons.cmdRollEnabled);
        QVERIFY(!f.state().buttons.cmdScoreEnabled);
        QVERIFY(!f.state().timer(TimerId::Computer).enabled());
        QVERIFY(f.state().board.dice[0].face == 6 && !f.state().board.dice[0].kept);
    }

    void computerSeatedFirstStartsItsTimer()
    {
        GameFixture f;
        // Turns row 1 into a computer player. It sits in seat 0 and so has the first turn, which
        // must disable Roll and start the timer without any user action.
        f.settings.WriteSetting("Players", "PlayerOneComputer", "1");
        f.game.Load();
        QCOMPARE(f.state().Players[0].Kind, kComputer);
        QVERIFY(!f.state().buttons.cmdRollEnabled);
        QVERIFY(f.state().timer(TimerId::Computer).enabled());
    }

    void storedTextThatDoesNotConvertIsReportedAndStartUpGoesOn_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("used");
        const QString mismatch = "Error: 13.  Type mismatch";
        const QString subscript = "Error: 9.  Subscript out of range";
        QTest::newRow("color letter") << "Colors" << "RollAgainDice" << "x" << mismatch << "0";
        QTest::newRow("color past palette") << "Colors" << "DeadDice" << "99" << subscript << "10";
        QTest::newRow("color negative") << "Colors" << "DiceDots" << "-1" << subscript << "14";
        // The conversion to 16 bits comes before the palette lookup: 70000 exceeds 32767 and is
        // reported as an overflow, while 99 converts well and fails only as a subscript.
        QTest::newRow("color beyond 16 bits") << "Colors" << "Screen" << "70000" << "Error: 6.  Overflow" << "12";
        QTest::newRow("players in words") << "Players" << "NumOfPlayers" << "nine" << mismatch << "2";
        QTest::newRow("players past list") << "Players" << "NumOfPlayers" << "9" << subscript << "2";
        QTest::newRow("kind past list") << "Players" << "PlayerTwoComputer" << "2" << subscript << "1";
        QTest::newRow("beep") << "Settings" << "KestroBeep" << "maybe" << mismatch << "True";
        QTest::newRow("speed") << "Settings" << "ComputerSpeed" << "fast" << mismatch << "0";
        QTest::newRow("order") << "Settings" << "PlayingOrder" << "random" << mismatch << "0";
    }

    void storedTextThatDoesNotConvertIsReportedAndStartUpGoesOn()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, report);
        QFETCH(QString, used);
        GameFixture f;
        f.settings.WriteSetting(section.toStdString(), key.toStdString(), value.toStdString());
        f.game.Load();

        // One bad setting must give exactly one message. A second one would mean that the failure
        // had spread to another setting or was reported twice.
        QCOMPARE(f.host.script.messages.size(), std::size_t(1));
        // The error, then which setting it is, where, what it holds and what stands in for it.
        QCOMPARE(QString::fromStdString(f.host.script.messages[0].text),
                 report + "\n\nThe setting \"" + key + "\" in section \"" + section + "\" of the settings holds \"" +
                     value + "\", which Kestro cannot use; it uses " + used + " instead.");
        QCOMPARE(f.host.script.messages[0].title, std::string("Kestro"));
        QVERIFY(!f.game.ended());
        // The game still comes up with the defaults for what could not be read.
        QCOMPARE(f.state().PlayerCount, int16_t(2));
        QCOMPARE(f.state().Players[1].Kind, kComputer);
        QCOMPARE(f.state().colors.RollAgainDiceColor, Color(0xFFFFFF));
        QCOMPARE(f.state().colors.DeadDiceColor, Color(0x800000));
        QCOMPARE(f.state().colors.DiceDotsColor, Color(0x000000));
        QCOMPARE(f.state().colors.ScreenColor, Color(0xC0C0C0));
        QVERIFY(f.state().KestroBeep && f.state().menus.beepChecked);
        QCOMPARE(f.state().timer(TimerId::Computer).interval(), 2000);
    }

    void storedOptionsAreApplied()
    {
        GameFixture f;
        f.settings.WriteSetting("Settings", "KestroBeep", "False");
        f.settings.WriteSetting("Settings", "ComputerSpeed", "1");
        f.settings.WriteSetting("Colors", "Screen", "5");
        f.game.Load();
        QVERIFY(!f.state().menus.beepChecked && !f.state().KestroBeep);
        QVERIFY(f.state().menus.fastSpeedChecked && !f.state().menus.normalSpeedChecked);
        // Speed 1 shortens more than one timer: the turn timer drops from 2000 to 750, and the
        // pick-and-choose timer is set to 300. Both have to follow the one stored option.
        QCOMPARE(f.state().timer(TimerId::Computer).interval(), 750);
        QCOMPARE(f.state().timer(TimerId::CompPickAndChoose).interval(), 300);
        QVERIFY(!f.state().menus.playingOrderChecked);
        QCOMPARE(f.state().colors.ScreenColor, Color(0x00FFFF));  // Yellow
    }

    void exitInPlayersDialogEndsTheProgramAtOnce()
    {
        GameFixture f;
        f.host.playersDialog = [](PlayersForm& form) { form.ClickExit(); };
        f.game.Load();
        QVERIFY(f.game.ended());
        QVERIFY(f.host.programEnded);
        // Leaving through Exit must neither store the dialog's values nor seat anybody. Load still
        // returns to the test, since the fake host only records that the program ended.
        QVERIFY(!f.settings.Contains("Players", "NumOfPlayers"));
        QVERIFY(f.state().Players.empty());
    }

    void totalLineIsRefreshedAndGreyedEvenWhenItAlreadyShowedDashes()
    {
        GameFixture f;
        f.game.Load();
        ScoreBox& box = f.state().scoreBox;
        // Plants a wrong caption and a wrong enabled flag while the total already shows the
        // dashes. A routine that returned early because the total had not changed would leave both
        // in place.
        box.lblTotalScore1 = "stale";
        box.totalLineEnabled = true;
        QCOMPARE(box.lblTotalScore2, kNoTotal);
        f.game.InitializeCurrentScoring();
        QCOMPARE(box.lblTotalScore1, std::string("( Player One's total score if current score is taken:"));
        QCOMPARE(box.lblTotalScore2, kNoTotal);
        QVERIFY(!box.totalLineEnabled);
    }

    void totalLineNamesTheMinimumWhileContinueIsOffered()
    {
        GameFixture f;
        f.game.Load();
        // The caption depends on this flag: with Continue on offer it speaks of a minimum score,
        // otherwise of the total if the score is taken. A real number instead of the dashes also
        // enables the line.
        f.state().buttons.cmdContinueEnabled = true;
        f.game.SetTotalScore2("3200");
        QCOMPARE(f.state().scoreBox.lblTotalScore1,
                 std::string("( Player One's minimum score if continue is successful:"));
        QVERIFY(f.state().scoreBox.totalLineEnabled);
    }

    void changePlayerName_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("modemGame");
        QTest::addColumn<QString>("shown");      // expected name afterwards
        QTest::addColumn<QString>("message");    // box shown, if any
        const QString blank =
            "Player name cannot be blank.  (Ignore this message if Cancel button was pressed)";
        // Names are cut to 15 characters, so A to T ends at O. The next row has four two-byte
        // letters within its first 15 characters, 19 bytes in UTF-8; cutting at 15 bytes would
        // already stop after "Zoë Ærøskøb".
        QTest::newRow("twenty characters") << "ABCDEFGHIJKLMNOPQRST" << false << "ABCDEFGHIJKLMNO" << "";
        QTest::newRow("non-ASCII cut by characters") << "Zoë Ærøskøbing-Hansen" << false
                                                     << "Zoë Ærøskøbing-" << "";
        // Cancel arrives as an empty answer and cannot be told from a blank name, which is why the
        // message itself mentions Cancel. The old name stays.
        QTest::newRow("cancel") << "" << false << "Computer" << blank;
        QTest::newRow("modem game") << "Someone" << true << "Computer" << "";
    }

    void changePlayerName()
    {
        QFETCH(QString, answer);
        QFETCH(bool, modemGame);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        GameFixture f;
        f.settings.WriteSetting("Settings", "PlayingOrder", "1");
        // Seat and dialog row differ on purpose: seat 0 holds row 2. Renaming seat 0 must
        // therefore write PlayerTwo, and a mix-up of seat and row would show in PlayerOne.
        f.random.values = {0.9, 0.1};  // rows 2, 1: the computer plays first
        f.game.Load();
        QCOMPARE(f.state().SeatOrder, (std::vector<int16_t>{2, 1}));
        f.state().ModemGame = modemGame;
        // Counted after Load, because accepting the dialog writes settings of its own. From here a
        // successful rename may add exactly one write, and a cancelled or modem one none.
        const std::size_t writesBefore = f.settings.WriteCount();
        f.host.script.inputs.push_back(answer.toStdString());

        f.game.ChangePlayerName(0);

        QCOMPARE(f.host.script.prompts.size(), std::size_t(modemGame ? 0 : 1));
        QCOMPARE(QString::fromStdString(f.state().scoreBox.lblPlayer[0]), shown);
        QCOMPARE(QString::fromStdString(f.state().Players[0].Name), shown);
        QCOMPARE(QString::fromStdString(f.settings.ReadSetting("Players", "PlayerTwo", "")), shown);
        const bool stored = message.isEmpty() && !modemGame;
        QCOMPARE(std::size_t(f.settings.WriteCount()), writesBefore + (stored ? 1 : 0));
        QCOMPARE(f.settings.ReadSetting("Players", "PlayerOne", ""), std::string("Player One"));
        if (message.isEmpty()) {
            QVERIFY(f.host.script.messages.empty());
        } else {
            QCOMPARE(QString::fromStdString(f.host.script.messages.back().text), message);
            QCOMPARE(f.host.script.messages.back().title, std::string("Kestro"));
        }
    }

    void newGameAndExitAskFirst_data()
    {
        QTest::addColumn<bool>("exitItem");
        QTest::addColumn<bool>("modemGame");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("acted");
        QTest::newRow("new game yes") << false << false << true << 1 << true;
        QTest::newRow("new game no") << false << false << false << 1 << false;
        QTest::newRow("exit yes") << true << false << true << 1 << true;
        QTest::newRow("exit no") << true << false << false << 1 << false;
        // No question is asked in this row, so the program ends although the queued answer is No.
        QTest::newRow("exit in a modem game") << true << true << false << 0 << true;
    }

    void newGameAndExitAskFirst()
    {
        QFETCH(bool, exitItem);
        QFETCH(bool, modemGame);
        QFETCH(bool, answerYes);
        QFETCH(int, questions);
        QFETCH(bool, acted);
        GameFixture f;
        f.game.Load();
        f.state().ModemGame = modemGame;
        // Switched on by hand, since a human has the first turn and the timer would be off anyway.
        // It can then show that an accepted new game stops it and a refused one leaves it running.
        f.state().timer(TimerId::Computer).SetEnabled(true);
        f.host.script.answers.push_back(answerYes ? MessageAnswer::Yes : MessageAnswer::No);

        exitItem ? f.game.MenuExit() : f.game.MenuNewGame();

        QCOMPARE(int(f.host.script.messages.size()), questions);
        if (questions) {
            const ShownMessage& asked = f.host.script.messages[0];
            QCOMPARE(asked.buttons, MessageButtons::YesNo);
            QCOMPARE(asked.icon, MessageIcon::Question);
            QCOMPARE(asked.title, std::string(exitItem ? "Close Kestro?" : "Abort current game?"));
            QCOMPARE(asked.text, std::string(exitItem
                ? "Are you sure you want to close Kestro?  The game in progress is kept and offered at the next start."
                : "Are you sure you want to end the game in progress and begin a new game?  The game in progress is "
                  "not kept."));
        }
        if (exitItem) {
            QCOMPARE(f.game.ended(), acted);
        } else {
            // Load has already shown the players dialog once, so a new game brings the count to 2
            // and a refusal leaves it at 1.
            QCOMPARE(f.host.playersDialogsShown, acted ? 2 : 1);
            QCOMPARE(f.state().timer(TimerId::Computer).enabled(), !acted);
        }
    }

    void beepItemTogglesAndStores()
    {
        GameFixture f;
        f.game.Load();
        // The beep starts switched on, so the first call turns it off. Flag, menu mark and stored
        // word change together, and the setting is kept as the words True and False, not as 1 and
        // 0.
        f.game.MenuBeep();
        QVERIFY(!f.state().KestroBeep && !f.state().menus.beepChecked);
        QCOMPARE(f.settings.ReadSetting("Settings", "KestroBeep", ""), std::string("False"));
        f.game.MenuBeep();
        QVERIFY(f.state().KestroBeep);
        QCOMPARE(f.settings.ReadSetting("Settings", "KestroBeep", ""), std::string("True"));
    }

    void playingOrderAndSpeedItems()
    {
        GameFixture f;
        f.game.Load();
        f.game.MenuPlayingOrder();
        QVERIFY(f.state().menus.playingOrderChecked);
        QCOMPARE(f.settings.ReadSetting("Settings", "PlayingOrder", ""), std::string("1"));
        f.game.ApplyComputerSpeed(1);
        QCOMPARE(f.settings.ReadSetting("Settings", "ComputerSpeed", ""), std::string("1"));
        QCOMPARE(f.state().timer(TimerId::CompPickAndChoose).interval(), 300);

        // During a modem game neither option can change.
        f.state().ModemGame = true;
        f.game.ApplyPlayingOrder(0);
        f.game.ApplyComputerSpeed(-1);
        QVERIFY(!f.state().menus.playingOrderEnabled && !f.state().menus.computerSpeedEnabled);
        QCOMPARE(f.settings.ReadSetting("Settings", "PlayingOrder", ""), std::string("1"));
        // Speed 1 had set this timer to 750, so 2000 shows that the call during a modem game
        // returns to the normal pace while the menu keeps its mark on fast.
        QCOMPARE(f.state().timer(TimerId::Computer).interval(), 2000);
        QVERIFY(f.state().menus.fastSpeedChecked);
    }

    void errorsGoToTheModemWindowDuringAModemGame()
    {
        GameFixture f;
        // Load is not needed here: the modem flag alone decides whether the error goes to a
        // message box or to the modem window.
        f.state().ModemGame = true;
        f.game.ReportError(KestroError::Overflow());
        QVERIFY(f.host.script.messages.empty());
        QCOMPARE(f.host.modemMessages, (std::vector<std::string>{"Error: 6.  Overflow"}));
    }
};

// Generates a main that runs the slots without a GUI application. The moc file included after it
// is needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(StartupTest)
#include "test_startup.moc"
