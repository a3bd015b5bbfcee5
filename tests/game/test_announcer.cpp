// Guards what a listening player hears: the sentence each event of play makes
// (throws, hot dice, the entry rule, busts, die moves, banks, Continue, the
// change of player, the final round, a computer's turn, the other machine's
// turn and chat in a modem game, the board read on demand), played through the
// real routines with scripted dice and read from the host as a screen reader
// would get them.
#include "game/virtual_clock.h"
#include "support/fake_host.h"
#include "modem/two_boards.h"

#include <QtTest>

using namespace kestro;
using namespace kestro::test;

namespace {

// Players "Name:H:score" or "Name:C:score", comma separated, seated in that
// order; banner texts in list order so that only the dice draw numbers.
struct Table : GameFixture {
    VirtualClock clock{game};

    explicit Table(const QString& seats)
    {
        const QStringList list = seats.split(',');
        settings.WriteSetting("Players", "NumOfPlayers", std::to_string(list.size()));
        for (int i = 0; i < list.size(); ++i) {
            const QStringList parts = list[i].split(':');
            settings.WriteSetting("Players", PlayerNameKey(i + 1), parts[0].toStdString());
            settings.WriteSetting("Players", PlayerKindKey(i + 1), parts[1] == "C" ? "1" : "0");
        }
        ChooseMessagesInListOrder(settings);
        game.Load();
        for (int i = 0; i < list.size(); ++i) {
            const int16_t score = int16_t(list[i].split(':')[2].toInt());
            state().Players[i].Score = score;
            state().scoreBox.lblScore[i] = std::to_string(score);
        }
        // A box shows where it opens among the sentences.
        host.messageShown = [this](const std::string& title) { host.announced.push_back("[box " + title + "]"); };
    }

    // Steps separated by ";": "roll 1,2,3" (pushes the faces, "/d" the six-dice
    // rule's draw, and presses Roll), "push 1,2,3" (faces for a computer's
    // throw), "click N" (die N, 0..5), "bank", "continue", "wait MS", "board".
    void Play(const QString& steps)
    {
        for (const QString& step : steps.split(';', Qt::SkipEmptyParts)) {
            const QStringList words = step.trimmed().split(' ');
            const QString& verb = words[0];
            if (verb == "roll" || verb == "push") {
                const QStringList parts = words[1].split('/');
                for (const QString& face : parts[0].split(',')) random.PushFaces({face.toInt()});
                if (parts.size() > 1) random.PushFaces({parts[1].toInt()});
                if (verb == "roll") game.ClickRoll();
            } else if (verb == "click") {
                game.ClickDie(words[1].toInt());
            } else if (verb == "bank") {
                game.ClickScore();
            } else if (verb == "continue") {
                game.ClickContinue();
            } else if (verb == "wait") {
                clock.Advance(words[1].toInt());
            } else if (verb == "board") {
                game.ReadBoard();
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
    }
};

QStringList Heard(const std::vector<std::string>& sentences)
{
    QStringList heard;
    for (const std::string& sentence : sentences) heard << QString::fromStdString(sentence);
    return heard;
}

} // namespace

class AnnouncerTest : public QObject {
    Q_OBJECT

private slots:
    void eachEventOfPlayIsOneSentence_data()
    {
        QTest::addColumn<QString>("seats");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("heard");

        QTest::newRow("a throw under the entry rule")
            << "Ann:H:0,Bob:H:0" << "roll 1,2,3,3,4,6"
            << QStringList{"Ann throws 1 2 3 3 4 6: 1 set aside, turn 100, 1000 needed to bank."};
        QTest::newRow("hot dice, with the banner's words")
            << "Ann:H:2000,Bob:H:0" << "roll 2,2,2,2,5,5"
            << QStringList{"Ann throws 2 2 2 2 5 5: all six score, turn 500, hot dice. Keep on goin'!!"};
        QTest::newRow("a die moved by its key, and moved back")
            << "Ann:H:0,Bob:H:0" << "roll 1,5,2,2,3,6; click 1; click 1"
            << QStringList{"Ann throws 1 2 2 3 5 6: 1 5 set aside, turn 150, 1000 needed to bank.",
                           "Die 2: five, free. Turn 100.", "Die 2: five, set aside. Turn 150."};
        QTest::newRow("a bust passes the turn to a human here")
            << "Ann:H:2000,Bob:H:0" << "roll 2,2,3,3,4,6/2"
            << QStringList{"Ann throws 2 2 3 3 4 6: bust, turn passes to Bob. Kestro!!", "Bob, your turn."};
        QTest::newRow("a bank offers Continue, taken")
            << "Ann:H:2000,Bob:H:1000" << "roll 1,1,1,5,2,3; bank; push 5,3; continue"
            << QStringList{"Ann throws 1 1 1 2 3 5: 1 1 1 5 set aside, turn 1050.",
                           "Ann banks 1050, total 3050.",
                           "Bob, your turn. Continue possible: 1050 points, 2 dice.",
                           "Bob takes over 1050 with Continue.",
                           "Bob throws 3 5: 5 set aside, turn 1100."};
        QTest::newRow("the bank that starts the final round, and the bust that ends the game")
            << "Ann:H:14500,Bob:H:1000" << "roll 1,1,1,5,2,3; bank; roll 2,2,3,3,4,6/2"
            << QStringList{"Ann throws 1 1 1 2 3 5: 1 1 1 5 set aside, turn 1050.",
                           "Ann banks 1050, total 15550.",
                           "Bob, your turn. Continue possible: 1050 points, 2 dice. Final round.",
                           "[box FINAL ROUND!!]",
                           "Bob throws 2 2 3 3 4 6: bust, the game is over. Kestro!!",
                           // The final standings answer another game: it begins at once.
                           "Ann, your turn."};
        QTest::newRow("a computer's turn told at its pace")
            << "Ann:H:2000,Cy:C:0"
            << "roll 2,2,3,3,4,6/2; push 1,2,2,3,4,6; wait 1999; board; wait 1; push 2,2,3,4,6; wait 2000"
            << QStringList{"Ann throws 2 2 3 3 4 6: bust, turn passes to Cy. Kestro!!",
                           "Ann 2000, Cy 0 to play; turn score 0; 6 dice free.",
                           "Cy throws 1 2 2 3 4 6: 1 set aside, turn 100, 1000 needed to bank.",
                           "Cy throws 2 2 3 4 6: bust, turn passes to Ann. Crash and burn!!",
                           "Ann, your turn."};
        QTest::newRow("the board read on demand")
            << "Ann:H:1050,Cy:C:1050" << "roll 1,1,1,5,5,6; click 3; board"
            << QStringList{"Ann throws 1 1 1 5 5 6: 1 1 1 5 5 set aside, turn 1100.",
                           "Die 4: five, free. Turn 1050.",
                           "Ann 1050 to play, Cy 1050; turn score 1050; 2 dice free."};
    }

    void eachEventOfPlayIsOneSentence()
    {
        QFETCH(QString, seats);
        QFETCH(QString, steps);
        QFETCH(QStringList, heard);
        Table table(seats);
        table.host.announced.clear();
        table.Play(steps);
        QCOMPARE(Heard(table.host.announced), heard);
    }

    // Seated by the Players dialog, the first player is told; a game resumed
    // at start-up tells whose turn it is.
    void theFirstTurnIsTold()
    {
        Table table("Ann:H:0,Cy:C:0");
        QCOMPARE(Heard(table.host.announced), QStringList{"Ann, your turn."});
    }

    // The other machine's turn is heard as it is replayed here, at the pace its
    // frames arrive, and so are its chat lines and the game's system messages;
    // each copy hears only its own.
    void theOtherMachinesTurnAndChatAreHeard()
    {
        TwoBoards b({{"Ann"}, {"Bob"}}, "Ann", "Bob", true);
        Machine& ann = b.calling;
        Machine& bob = b.answering;
        ann.host.announced.clear();
        bob.host.announced.clear();

        ann.random.PushFaces({1, 1, 1, 5, 2, 3});
        bob.random.PushFaces({6, 6, 6, 6, 6, 6});  // drawn by the replay, replaced by the faces received
        ann.game.ClickRoll();
        QVERIFY(bob.host.announced.empty());
        b.Pass(800);
        QCOMPARE(Heard(bob.host.announced),
                 QStringList{"Ann throws 1 1 1 2 3 5: 1 1 1 5 set aside, turn 1050."});
        ann.game.ClickDie(3);
        b.Pass(800);
        ann.game.ClickScore();
        b.Pass(1000);
        ann.game.modem().SendModemText("good luck", false);
        b.Pass(1000);
        QCOMPARE(Heard(bob.host.announced),
                 (QStringList{"Ann throws 1 1 1 2 3 5: 1 1 1 5 set aside, turn 1050.",
                              "Ann moves die 4: five, free. Turn 1000.", "Ann banks 1000, total 1000.",
                              "Bob, your turn.", "Ann: good luck"}));
        QCOMPARE(Heard(ann.host.announced),
                 (QStringList{"Ann throws 1 1 1 2 3 5: 1 1 1 5 set aside, turn 1050.",
                              "Die 4: five, free. Turn 1000.", "Ann banks 1000, total 1000.", "Bob's turn."}));

        // A move the rules refuse is a system message, heard where it shows.
        bob.game.ClickDie(0);
        QCOMPARE(bob.host.announced.back(), std::string("It is not possible to move this die."));
    }
};

QTEST_GUILESS_MAIN(AnnouncerTest)
#include "test_announcer.moc"
