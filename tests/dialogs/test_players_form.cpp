// Guards the Players dialog's rules: validation, storing, seating in dialog or
// random order, the name cut and the playing-order box.
#include "support/fake_host.h"

#include <QtTest>
#include <algorithm>
#include <cmath>

using namespace kestro;
using namespace kestro::test;

// Drives the form's rules without widgets. A test puts a script into the host's playersDialog, and
// Load() runs it with the form, so the script must be in place before Load() is called. Results
// are then read from the store and the game state.
class PlayersFormTest : public QObject {
    Q_OBJECT

private slots:
    void firstBlankRowStopsOk_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("blankRow");  // 0-based
        QTest::newRow("enabled row") << 2 << 1;
        // With two players row 4 is disabled, but a blank name there still blocks OK.
        QTest::newRow("disabled row") << 2 << 4;
        QTest::newRow("last row") << 8 << 7;
    }

    void firstBlankRowStopsOk()
    {
        QFETCH(int, players);
        QFETCH(int, blankRow);
        GameFixture f;
        const std::size_t keysBefore = f.settings.KeyCount();
        bool stayedOpen = false;
        f.host.playersDialog = [&](PlayersForm& form) {
            // The selection is an index into a list that starts at one player, so two players are
            // index 1.
            form.SelectNumberOfPlayers(players - 1);
            form.ChangeName(blankRow, "");
            form.ChangeName(7, "");  // a later blank row is not the one named
            form.ClickOk();
            // The outcome is kept for a check after Load(), since a failing QVERIFY inside the
            // lambda would return only from the lambda.
            stayedOpen = !form.closed();
            // Both blanked rows must be filled again or the second OK would be refused too. In the
            // last-row case both calls hit row 7 and "Eighth" stays.
            form.ChangeName(blankRow, "Back");
            form.ChangeName(7, "Eighth");
            form.ClickOk();
        };
        f.game.Load();

        QVERIFY(stayedOpen);
        // Exactly one message means the second OK raised no complaint.
        QCOMPARE(f.host.script.messages.size(), std::size_t(1));
        const ShownMessage& shown = f.host.script.messages[0];
        QCOMPARE(shown.text, "Player #" + std::to_string(blankRow + 1) + " cannot be blank.");
        QCOMPARE(shown.title, std::string("All players must have a name"));
        // Seventeen is the number of players plus a name and a kind for each of the eight rows: 1
        // + 8 + 8.
        QCOMPARE(shown.icon, MessageIcon::Information);
        // Nothing was stored by the refused OK; the second OK stored all seventeen keys.
        QCOMPARE(f.settings.KeyCount(), keysBefore + 17);
    }

    // Only an empty name is refused. Three spaces pass the check and reach the game untrimmed.
    void blanksCountAsAName()
    {
        GameFixture f;
        f.host.playersDialog = [](PlayersForm& form) {
            form.ChangeName(0, "   ");
            form.ClickOk();
        };
        f.game.Load();
        QVERIFY(f.host.script.messages.empty());
        QCOMPARE(f.state().Players[0].Name, std::string("   "));
    }

    void okStoresEveryRowAndSeatsInDialogOrder()
    {
        GameFixture f;
        f.host.playersDialog = [](PlayersForm& form) {
            // Index 2 means three players, which the stored "3" below confirms.
            form.SelectNumberOfPlayers(2);
            form.ChangeName(2, "Carol");
            form.SelectKind(2, kComputer);
            form.SelectKind(1, kHuman);
            form.ClickOk();
        };
        f.game.Load();

        QCOMPARE(f.settings.ReadSetting("Players", "NumOfPlayers", ""), std::string("3"));
        QCOMPARE(f.settings.ReadSetting("Players", "PlayerThree", ""), std::string("Carol"));
        QCOMPARE(f.settings.ReadSetting("Players", "PlayerThreeComputer", ""), std::string("1"));
        QCOMPARE(f.settings.ReadSetting("Players", "PlayerTwoComputer", ""), std::string("0"));
        // Rows beyond the chosen number are stored as well, here the eighth with its placeholder
        // name.
        QCOMPARE(f.settings.ReadSetting("Players", "PlayerEight", ""), std::string("(Blank8)"));
        QCOMPARE(f.state().SeatOrder, (std::vector<int16_t>{1, 2, 3}));
        QCOMPARE(f.state().Players[2].Name, std::string("Carol"));
        QCOMPARE(f.state().Players[2].Kind, kComputer);
        const ScoreBox& box = f.state().scoreBox;
        QVERIFY(box.visible);
        // The score box shows one row for each seated player and hides the others.
        QCOMPARE(std::count(box.rowVisible.begin(), box.rowVisible.end(), true), 3);
        QCOMPARE(box.lblPlayer[1], std::string("Computer"));
        QCOMPARE(box.lblScore[2], std::string("0"));
        QCOMPARE(box.lblCurrentPlayer, std::string("Player One"));
        QCOMPARE(f.state().CurrentPlayer, int16_t(0));
    }

    // A number that lands on a row already seated is dropped and another is drawn, so six numbers
    // are needed for four players. For example, 0.8 gives int(4.2) = 4, a free row, while 0.1
    // gives int(1.4) = 1, which is taken.
    void randomOrderRedrawsTakenRows()
    {
        GameFixture f;
        f.settings.WriteSetting("Settings", "PlayingOrder", "1");
        // Rows drawn as int(4u + 1): 3, then 3 again and 1, then 1, 4, then 2.
        f.random.values = {0.5, 0.5, 0.0, 0.1, 0.8, 0.3};
        f.host.playersDialog = [](PlayersForm& form) {
            form.SelectNumberOfPlayers(3);
            form.ClickOk();
        };
        f.game.Load();
        QCOMPARE(f.state().SeatOrder, (std::vector<int16_t>{3, 1, 4, 2}));
        // Players is indexed by seat, not by dialog row: seat 0 carries the name of row 3 and seat
        // 1 that of row 1.
        QCOMPARE(f.state().Players[0].Name, std::string("(Blank3)"));
        QCOMPARE(f.state().Players[1].Name, std::string("Player One"));
        QCOMPARE(f.state().Players[3].Kind, kComputer);
        // An empty queue shows that the last seat is drawn as well, with 0.3, and not simply given
        // the row left over.
        QVERIFY(f.random.values.empty());
    }

    void randomOrderOfEightIsAPermutation()
    {
        // Each round uses a new game and a fixed seed, so a failure can be repeated.
        for (uint64_t seed = 1; seed <= 200; ++seed) {
            MemorySettingsStore settings;
            FakeHost host;
            StdRandomSource random;
            random.Seed(seed);
            KestroGame game(host, settings, random);
            game.state().PlayerCount = 8;
            game.ShuffleSeatOrder();
            std::vector<int16_t> order = game.state().SeatOrder;
            // Sorting a copy of the order must give 1 to 8. A row seated twice or left out would
            // break the sequence.
            std::sort(order.begin(), order.end());
            QCOMPARE(order, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
        }
    }

    // The largest number the source can give, the largest double below 1, seats
    // the last row and never the one past it, whatever the number of players.
    void aDrawJustBelowOneSeatsTheLastRow_data()
    {
        QTest::addColumn<int>("players");
        for (int n = 2; n <= kMaxPlayers; ++n) QTest::addRow("%d players", n) << n;
    }

    void aDrawJustBelowOneSeatsTheLastRow()
    {
        QFETCH(int, players);
        GameFixture f;
        f.state().PlayerCount = int16_t(players);
        // This value is awkward because of rounding: with four players, 4u + 1 comes out as 5.0 in
        // double arithmetic, and cutting that to an integer would name a fifth row.
        f.random.values = {std::nextafter(1.0, 0.0)};
        // Then the other rows in order, each drawn from the middle of its share.
        for (int row = 1; row < players; ++row) f.random.values.push_back((row - 0.5) / players);
        f.game.ShuffleSeatOrder();
        // With four players the order is 4, 1, 2, 3. The later numbers are 0.125, 0.375 and 0.625,
        // and 0.125 gives int(1.5) = 1.
        std::vector<int16_t> expected{int16_t(players)};
        for (int row = 1; row < players; ++row) expected.push_back(int16_t(row));
        QCOMPARE(f.state().SeatOrder, expected);
        // Every row was free when drawn, so exactly one number is used for each player.
        QVERIFY(f.random.values.empty());
    }

    void onePlayerSitsInRowOneWhateverTheBoxSays()
    {
        GameFixture f;
        f.settings.WriteSetting("Settings", "PlayingOrder", "1");
        f.host.playersDialog = [](PlayersForm& form) {
            // The box reflects the stored "1", so random order really is switched on when the
            // single player is seated.
            QVERIFY(form.playingOrderChecked());
            form.SelectNumberOfPlayers(0);
            form.ClickOk();
        };
        f.game.Load();  // the scripted source is empty: no number may be drawn
        QCOMPARE(f.state().SeatOrder, (std::vector<int16_t>{1}));
        QCOMPARE(f.state().PlayerCount, int16_t(1));
    }

    void numberListEnablesRowsAndKeepsTheirContents()
    {
        GameFixture f;
        f.host.playersDialog = [&](PlayersForm& form) {
            // Index 5 gives six players and enables row 5. Going back to index 1 leaves two
            // players and disables the row, but its name must survive.
            form.SelectNumberOfPlayers(5);
            form.ChangeName(5, "Frank");
            form.SelectNumberOfPlayers(1);
            QVERIFY(!form.rows()[5].enabled);
            QCOMPARE(form.rows()[5].name, std::string("Frank"));
            QCOMPARE(f.state().PlayerCount, int16_t(2));  // follows the list at once
            form.ClickOk();
        };
        f.game.Load();
    }

    void namesAreCutToFifteenCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("sixteen") << "ABCDEFGHIJKLMNOP" << "ABCDEFGHIJKLMNO";
        QTest::newRow("fifteen") << "ABCDEFGHIJKLMNO" << "ABCDEFGHIJKLMNO";
        // É takes two bytes in UTF-8, so fifteen of them are thirty bytes. A cut that counted
        // bytes would keep too few and could split a letter.
        QTest::newRow("accented") << "ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ" << "ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ";
    }

    void namesAreCutToFifteenCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        GameFixture f;
        // The long name comes in through the store and not through the form, so the cut has to
        // happen without any typing.
        f.settings.WriteSetting("Players", "PlayerOne", typed.toStdString());
        f.game.Load();
        QCOMPARE(QString::fromStdString(f.state().Players[0].Name), kept);
    }

    void helpOpensThePlayersTopic()
    {
        GameFixture f;
        f.host.playersDialog = [](PlayersForm& form) {
            form.ClickHelp();
            // Help leaves the form open, so the script still has to close it with OK.
            form.ClickOk();
        };
        f.game.Load();
        QCOMPARE(f.host.helpTopics, (std::vector<int>{2}));
    }

    void playingOrderBoxStoresAtOnceButNotWhileLoading()
    {
        GameFixture f;
        f.host.playersDialog = [&](PlayersForm& form) {
            QVERIFY(!form.playingOrderChecked());
            form.ClickPlayingOrder(true);
            // Read inside the script, before any button closes the form, to show that the click
            // itself stored the value and updated the menu.
            QCOMPARE(f.settings.ReadSetting("Settings", "PlayingOrder", ""), std::string("1"));
            QVERIFY(f.state().menus.playingOrderChecked);
            form.ClickExit();
        };
        f.game.Load();
        QVERIFY(f.game.ended());
        // Leaving by Exit ends the game and stores no number of players, although the playing
        // order was already saved.
        QVERIFY(!f.settings.Contains("Players", "NumOfPlayers"));
    }
};

// The form is tested without widgets, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(PlayersFormTest)
#include "test_players_form.moc"
