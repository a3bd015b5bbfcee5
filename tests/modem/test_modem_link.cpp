// Guards the modem link: frames taken from the received text one per poll and in
// order whatever their markers' letter case, chat lines, leaving modem play, the
// port's event codes, the modem reset, bad frames from the other machine, the
// bound on the received text, and two copies playing over a line.
#include "game/qt/main_window.h"
#include "game/virtual_clock.h"
#include "modem/modem_frames.h"
#include "modem/modem_messages.h"
#include "modem_fixture.h"
#include "settings/qt/qt_settings_store.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kestro;
using namespace kestro::test;

namespace {

// A negative value is written as a single "-", which keeps one character per die for faces 0 to 9:
// {2, 2, 3, 4, 6, -1} becomes "22346-".
std::string Digits(const std::array<int16_t, 6>& values)
{
    std::string text;
    for (int16_t value : values) text += value < 0 ? "-" : std::to_string(value);
    return text;
}

// What the link, the players and the dice show, to tell what one poll changed.
struct LinkSnapshot {
    // Counts suffice for the two logs, because ChangesTo reads the entries from the old count on.
    // The rest is kept as text so that it can be compared and printed directly.
    std::size_t chats, errors;
    std::string opponent, order, players, stored, dice;
    bool ready, known;

    // order joins the two answers of YouAreFirst, so "YN" means that this machine goes first and
    // the player order is not random. The player names are joined with commas in the body.
    explicit LinkSnapshot(ModemFixture& f)
        : chats(f.host.chats.size()), errors(f.host.modemMessages.size()), opponent(f.state().OpponentName),
          order(f.state().LocalGoesFirst + f.state().RandomPlayerOrder),
          stored(Digits(f.state().ModemDieValue)), dice(Digits(f.state().DieValue)),
          ready(f.game.modem().OpponentReady), known(f.game.modem().PlayerOrderKnown)
    {
        for (const PlayerRecord& player : f.state().Players) players += (players.empty() ? "" : ",") + player.Name;
    }

    // Takes a second snapshot and lists the differences in a fixed order (chat, error, name,
    // first, ready, players, stored, rolled), not in the order they happened. A value set again to
    // what it already was does not show, and no difference at all reads "nothing".
    std::string ChangesTo(ModemFixture& f) const
    {
        const LinkSnapshot now(f);
        QStringList changes;
        for (std::size_t i = chats; i < f.host.chats.size(); ++i)
            changes << QString::fromStdString("chat:" + f.host.chats[i].first + ": " + f.host.chats[i].second);
        for (std::size_t i = errors; i < f.host.modemMessages.size(); ++i)
            changes << QString::fromStdString("error:" + f.host.modemMessages[i]);
        if (now.opponent != opponent) changes << QString::fromStdString("name:" + now.opponent);
        if (now.order != order) changes << QString::fromStdString("first:" + now.order);
        if (now.ready != ready) changes << "ready";
        // Either a new list of names or a change of the known flag reports the players, so an
        // order that leaves the names as they were is still seen.
        if (now.players != players || now.known != known)
            changes << QString::fromStdString("players:" + now.players + (now.known ? " known" : ""));
        if (now.stored != stored) changes << QString::fromStdString("stored:" + now.stored);
        if (now.dice != dice) changes << QString::fromStdString("rolled:" + now.dice);
        return changes.isEmpty() ? "nothing" : changes.join(' ').toStdString();
    }
};

// Shows the message boxes from index from on as "box:title/text", joined by blanks. Passing the
// count taken before an action limits the result to the boxes that action caused.
std::string Boxes(const HostScript& script, std::size_t from)
{
    std::string boxes;
    for (std::size_t i = from; i < script.messages.size(); ++i)
        boxes += (boxes.empty() ? "box:" : " box:") + script.messages[i].title + "/" + script.messages[i].text;
    return boxes.empty() ? "no box" : boxes;
}

// Where each die lies and how, its face, the turn and the banked scores.
std::string BoardText(const GameState& s)
{
    std::string text = Digits(s.DieValue) + " turn " + std::to_string(s.TurnScore) + " player " +
                       std::to_string(s.CurrentPlayer);
    for (const Die& die : s.board.dice)
        text += " " + std::to_string(die.slotCode) + "/" + std::to_string(int(die.state)) + (die.kept ? "k" : "");
    for (const PlayerRecord& player : s.Players) text += " " + player.Name + "=" + std::to_string(player.Score);
    return text;
}

// The frame helpers work in std::string while the data columns need QStringList, so the rows build
// their steps and effects through this.
QStringList Strings(std::initializer_list<std::string> list)
{
    QStringList strings;
    for (const std::string& s : list) strings << QString::fromStdString(s);
    return strings;
}

// GameFrameOf gives whole frames; with these two a row can send a start without its end or an end
// without its start.
const std::string G = "zxzStartKestroxzx", GE = "zxzEndKestroxzx";

} // namespace

class ModemLinkTest : public QObject {
    Q_OBJECT

private slots:
    // Steps: "<bytes" arrives from the line; "poll"; "buf" shows ModemInBuffer;
    // "chat:text" sends a chat line; "leave" is UpdateModemMode(0); "no-game"
    // clears ModemGame; "no-name" empties OpponentName. Bob has the turn.
    void examples_data()
    {
        // effects holds one entry for each "poll", "buf", "chat:" and "leave" step. Steps that
        // begin with "<", "no-game" and "no-name" add none, so a row's two lists usually differ in
        // length; a new row must count its entries this way.
        QTest::addColumn<QString>("opponent");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("effects");

        // The third poll finds nothing, which shows that each frame was removed when it was taken
        // and is not acted on twice.
        QTest::newRow("two frames in one read, two polls in order")
            << "Bob" << Strings({"<" + GameFrameOf("YouAreFirst=YN") + GameFrameOf("ReadyToBegin"), "poll", "poll", "poll"})
            << Strings({"first:YN", "ready", "nothing"});
        // Text stays in the buffer, the OK in front included, until an end marker is complete. The
        // frame then goes together with what stood before it, so the last "buf" is empty.
        QTest::newRow("split frame kept until its end marker")
            << "" << Strings({"<OK\r\nzxzStartKestroxzxOppon", "poll", "<entName=Bob", "poll", "<zxzEndKest", "poll", "buf",
                              "<roxzx", "poll", "buf"})
            << Strings({"nothing", "nothing", "nothing", "buf:OK\r\nzxzStartKestroxzxOpponentName=BobzxzEndKest",
                        "name:Bob", "buf:"});
        // What stands in front of the start marker is dropped with the frame. The "zxzStart"
        // behind it stays, since it may be the beginning of the next marker.
        QTest::newRow("modem responses dropped with the frame behind them")
            << "" << Strings({"<AT&F&C1&D2X4\r\r\nOK\r\nRING\r\nCONNECT 19200\r\n" + GameFrameOf("OpponentName=Bob") + "zxzStart",
                              "poll", "buf"})
            << Strings({"name:Bob", "buf:zxzStart"});
        QTest::newRow("chat before a game frame")
            << "Bob" << Strings({"<" + ChatFrameOf("hello there") + GameFrameOf("ReadyToBegin"), "poll", "poll"})
            << Strings({"chat:Bob: hello there", "ready"});
        // With the row above this shows that the place in the text decides which frame is taken
        // first, not its kind.
        QTest::newRow("chat after a game frame")
            << "Bob" << Strings({"<" + GameFrameOf("YouAreFirst=NN") + ChatFrameOf("hi"), "poll", "poll"})
            << Strings({"first:NN", "chat:Bob: hi"});
        QTest::newRow("markers in capitals and mixed case")
            << "Bob" << Strings({"<ZXZSTARTKESTROXZXYouAreFirst=YYZXZENDKESTROXZXzXzStartMessageXZXyozxzENDmessagexzx",
                                 "poll", "poll"})
            << Strings({"first:YY", "chat:Bob: yo"});
        QTest::newRow("a roll replayed")
            << "Bob" << Strings({"<" + GameFrameOf("ROLL=151234F"), "poll"}) << Strings({"stored:151234 rolled:151234"});
        // The faces are stored before the letter at the end is looked at. Without a T or F the
        // dice are left as they lie, so "stored" shows without "rolled", and no error is reported.
        QTest::newRow("a roll ending in neither T nor F stores and rolls nothing")
            << "Bob" << Strings({"<" + GameFrameOf("ROLL=151234X") + GameFrameOf("ROLL=234561"), "poll", "poll"})
            << Strings({"stored:151234", "stored:234561"});
        // Markers are matched in any letter case but keywords are not, so "roll=" is unknown. Each
        // unknown frame still uses up one poll, and the two give "nothing" one after the other.
        QTest::newRow("an unknown keyword is consumed without effect")
            << "Bob" << Strings({"<" + GameFrameOf("HELLO=1") + GameFrameOf("roll=151234F") + GameFrameOf("ReadyToBegin"),
                                 "poll", "poll", "buf", "poll"})
            << Strings({"nothing", "nothing", "buf:" + GameFrameOf("ReadyToBegin"), "ready"});
        QTest::newRow("empty frames are consumed and ignored")
            << "Bob" << Strings({"<" + GameFrameOf("") + ChatFrameOf("") + GameFrameOf("ReadyToBegin"), "poll", "poll", "poll"})
            << Strings({"nothing", "nothing", "ready"});
        // End markers without a start are treated like other noise in front of a frame: they do
        // not stop the search, and they leave the buffer with the frame that follows.
        QTest::newRow("an end marker with no start is noise")
            << "Bob" << Strings({"<" + GE + "zxzEndMessagexzx" + GameFrameOf("ReadyToBegin"), "poll", "buf"})
            << Strings({"ready", "buf:"});
        // The chat frame is the first one complete and is taken first; the unfinished roll in
        // front of it is dropped with it. If that start were kept, it would pair with the end
        // marker of ReadyToBegin and swallow that frame.
        QTest::newRow("a frame whose end was lost goes with the next one")
            << "Bob" << Strings({"<" + G + "ROLL=1" + ChatFrameOf("hi") + GameFrameOf("ReadyToBegin"), "poll", "poll"})
            << Strings({"chat:Bob: hi", "ready"});
        // Each poll searches only what arrived since the last one; these must
        // come out as if the whole text were searched every time.
        QTest::newRow("an end marker completed by a later read, polls between")
            << "Bob" << Strings({"<" + G + "Ready", "poll", "<ToBegin", "poll", "<zxzEndKestro", "poll", "<xzx", "poll"})
            << Strings({"nothing", "nothing", "nothing", "ready"});
        // A chat end marker between a game start and a game end keeps the two from pairing,
        // although both are there. The text is left in the buffer and goes with the next good
        // frame, without YouAreFirst being acted on.
        QTest::newRow("a start before noise stays unmatched when its end comes later")
            << "Bob" << Strings({"<" + G + "YouAreFirst=YYzxzEndMess", "poll", "<agexzx" + GE, "poll", "buf",
                                 "<" + GameFrameOf("ReadyToBegin"), "poll"})
            << Strings({"nothing", "nothing", "buf:" + G + "YouAreFirst=YYzxzEndMessagexzx" + GE, "ready"});
        // The first poll has searched nearly a full buffer. The frame then pushes the text past
        // the limit and the front is cut off, so a remembered place in the text must move back
        // with the cut or the search would start behind the frame.
        QTest::newRow("text searched before the bound cut it")
            << "Bob" << Strings({"<" + std::string(kModemInBufferLimit - 10, 'n'), "poll", "<" + GameFrameOf("ReadyToBegin"),
                                 "poll", "buf"})
            << Strings({"nothing", "ready", "buf:"});
        // The first digit is the number of players, the rest their seats as the sender sees them:
        // here "2" seats Ann, who is the sender's opponent, "1" seats Bob, and the two "C" become
        // Computer1 and Computer2.
        QTest::newRow("the seat order of the answering machine")
            << "Bob" << Strings({"<" + GameFrameOf("YouAreFirst=YN") + GameFrameOf("PlayerOrder=421CC"), "poll", "poll"})
            << Strings({"first:YN", "players:Ann,Bob,Computer1,Computer2 known"});
        QTest::newRow("empty chat sends nothing")
            << "Bob" << Strings({"chat:", "chat:good luck"})
            << Strings({"wrote:", "wrote:" + ChatFrameOf("good luck")});
        // Markers are taken out until none is left. In the last line, removing "zxzEndKestroxzx"
        // from the middle joins the rest into "zxzStartKestroxzx!", a new start marker that must
        // go too, which leaves "!". A line that becomes empty is not sent.
        QTest::newRow("typed markers cannot forge a frame")
            << "Bob" << Strings({"chat:zxzEndMessagexzx" + GameFrameOf("ROLL=666666F"), "chat:ZXZSTARTKESTROXZX",
                                 "chat:zxzStartzxzEndKestroxzxKestroxzx!"})
            << Strings({"wrote:" + ChatFrameOf("ROLL=666666F"), "wrote:", "wrote:" + ChatFrameOf("!")});
        // Each break character becomes a blank of its own, so "\r\n" gives two. The second line
        // shows why a break is not simply removed: "zxzStart" and "Kestroxzx" would then close up
        // into a start marker.
        QTest::newRow("line breaks in a chat line go as blanks")
            << "Bob" << Strings({"chat:see you\r\nNO CARRIER\r\nlater", "chat:zxzStart\nKestroxzx"})
            << Strings({"wrote:" + ChatFrameOf("see you  NO CARRIER  later"), "wrote:" + ChatFrameOf("zxzStart Kestroxzx")});
        QTest::newRow("leaving a running game")
            << "Bob" << Strings({"leave"}) << Strings({"box:Disconnected from Bob/You were disconnected from Bob"});
        // The box depends on ModemGame, so leaving twice or leaving after the game has ended tells
        // the player nothing new.
        QTest::newRow("leaving with no game running")
            << "Bob" << Strings({"no-game", "leave"}) << Strings({"no box"});
        QTest::newRow("leaving after the name was emptied")
            << "Bob" << Strings({"no-name", "leave"})
            << Strings({"box:Disconnected from opponent/You were disconnected from your opponent"});
    }

    void examples()
    {
        QFETCH(QString, opponent);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, effects);
        ModemFixture f("Ann", opponent.toStdString());
        // Seat 1 is Bob, the remote player. A roll sent on Ann's turn would be refused, and the
        // rows with rolls would show an error instead of the dice.
        f.state().CurrentPlayer = 1;
        f.random.PushFaces({1, 1, 1, 1, 1, 1});  // a replayed roll draws and replaces them
        QStringList seen;
        for (const QString& step : steps) {
            const std::string text = step.toStdString();
            // The first character is read without a check, so a step must not be an empty string.
            if (text.front() == '<') {
                f.Receive(text.substr(1));
            } else if (text == "poll") {
                // Taken right before the poll, so what earlier steps changed is not counted as
                // this poll's work.
                const LinkSnapshot before(f);
                f.Poll();
                seen << QString::fromStdString(before.ChangesTo(f));
            } else if (text == "buf") {
                seen << QString::fromStdString("buf:" + f.buffer());
            } else if (text.rfind("chat:", 0) == 0) {
                f.game.modem().SendModemText(text.substr(5), false);
                seen << QString::fromStdString("wrote:" + f.TakeWritten());
            } else if (text == "leave") {
                // Counting first keeps boxes from earlier steps out of this step's entry.
                const std::size_t boxes = f.host.script.messages.size();
                f.game.modem().UpdateModemMode(0);
                seen << QString::fromStdString(Boxes(f.host.script, boxes));
            } else if (text == "no-game") {
                f.state().ModemGame = false;
            } else if (text == "no-name") {
                f.state().OpponentName.clear();
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
        QCOMPARE(seen, effects);
        for (const ShownMessage& box : f.host.script.messages) QCOMPARE(box.icon, MessageIcon::Information);
    }

    // Entering modem play arms the 700 ms poll, which takes one frame a tick;
    // leaving it hangs up and brings the stored options back.
    void modemModeAndThePollTimer()
    {
        ModemFixture f;
        // Stored as the fast speed. During modem play the computer's timer runs at 2,000 ms
        // whatever is stored, and the 750 ms and the checked fast speed after the disconnect show
        // that the option was read back.
        f.settings.WriteSetting("Settings", "ComputerSpeed", "1");
        f.state().LocalGoesFirst = "Y";
        // The argument -1 enters modem play and 0 leaves it. Roll is on afterwards because
        // LocalGoesFirst is "Y" and Ann has the first turn.
        f.game.modem().UpdateModemMode(-1);
        const GameState& s = f.state();
        QVERIFY(s.timer(TimerId::GetModemMessage).enabled());
        QCOMPARE(s.timer(TimerId::GetModemMessage).interval(), 700);
        QCOMPARE(s.timer(TimerId::Computer).interval(), 2000);
        QVERIFY(!s.menus.computerSpeedEnabled && !s.menus.playingOrderEnabled && !s.menus.newGameEnabled);
        QVERIFY(s.menus.modemMenuVisible && s.menus.sendMessageEnabled && s.connectedVisible);
        QCOMPARE(s.connectedText, std::string("(Connected to Bob)"));
        QVERIFY(s.buttons.cmdRollEnabled && !s.buttons.cmdScoreEnabled && !s.buttons.cmdContinueEnabled);
        QCOMPARE(f.host.modemMessagesHidden, 1);

        VirtualClock clock(f.game);
        f.Receive(ChatFrameOf("one") + ChatFrameOf("two") + ChatFrameOf("three"));
        // One millisecond short of the interval nothing is taken; the next one completes 700 and
        // takes the first line. Another 1,400 ms are two ticks, at 1,400 and 2,100, which bring
        // the second and third.
        clock.Advance(699);
        QVERIFY(f.host.chats.empty());
        clock.Advance(1);
        QCOMPARE(f.host.chats.size(), std::size_t(1));
        clock.Advance(1400);
        QCOMPARE(f.host.chats.size(), std::size_t(3));
        QCOMPARE(f.host.chats[2].second, std::string("three"));

        f.game.MenuDisconnect();
        QVERIFY(!s.ModemGame && !s.timer(TimerId::GetModemMessage).enabled());
        QVERIFY(s.menus.computerSpeedEnabled && s.menus.fastSpeedChecked && s.menus.newGameEnabled);
        QCOMPARE(s.timer(TimerId::Computer).interval(), 750);
        QVERIFY(!s.menus.modemMenuVisible && !s.menus.sendMessageEnabled && !s.connectedVisible);
        QVERIFY(!f.port.IsOpen());
        // The reset writes its two command lines and then the same two again, and it does so
        // before the port is closed.
        QCOMPARE(f.TakeWritten(), std::string("ATZ\r\nAT&F&C1&D2X4\r\nATZ\r\nAT&F&C1&D2X4\r\n"));
        QCOMPARE(Boxes(f.host.script, 0), std::string("box:Disconnected from Bob/You were disconnected from Bob"));
    }

    // The pending events a dispatch lets run may bring more characters, or end
    // the game and empty the buffer: the poll trims only the frame it took.
    void eventsRunAtTheirPoints_data()
    {
        QTest::addColumn<QString>("frame");
        // How often taking this frame lets pending events run. The rows with 0 never give the hook
        // of the test a chance to act.
        QTest::addColumn<int>("eventRuns");
        QTest::newRow("YouAreFirst") << QString::fromStdString(GameFrameOf("YouAreFirst=YN")) << 1;
        QTest::newRow("OpponentName") << QString::fromStdString(GameFrameOf("OpponentName=Bob")) << 1;
        QTest::newRow("PlayerOrder") << QString::fromStdString(GameFrameOf("PlayerOrder=221")) << 0;
        QTest::newRow("ReadyToBegin") << QString::fromStdString(GameFrameOf("ReadyToBegin")) << 0;
        // The one row with two event runs, which is why the first hook below has to guard against
        // delivering its text twice.
        QTest::newRow("SCORE") << QString::fromStdString(GameFrameOf("SCORE=1200")) << 2;
        QTest::newRow("DIECLICK") << QString::fromStdString(GameFrameOf("DIECLICK=3")) << 1;
        // The letter X keeps the roll from being thrown, so what is counted here is the event run
        // of a roll that is stored and goes no further.
        QTest::newRow("ROLL") << QString::fromStdString(GameFrameOf("ROLL=000000X")) << 1;
        QTest::newRow("chat") << QString::fromStdString(ChatFrameOf("hi")) << 1;
    }

    void eventsRunAtTheirPoints()
    {
        QFETCH(QString, frame);
        QFETCH(int, eventRuns);
        ModemFixture f;
        f.state().CurrentPlayer = 1;  // Bob's turn: his moves are replayed here
        f.random.PushFaces({1, 1, 1, 1, 1, 1});
        // The response in front makes the frame start at 4 instead of 0, so the trimming must
        // cover the noise as well as the frame.
        f.Receive("OK\r\n" + frame.toStdString());
        const std::string later = GameFrameOf("ReadyToBegin");
        bool delivered = false;
        // Stands in for characters that arrive while the frame is being acted on. The flag limits
        // this to the first run, so SCORE does not leave two copies behind.
        f.host.eventsRun = [&] {
            if (!delivered) f.Receive(later);
            delivered = true;
        };
        f.host.eventsRunCount = 0;
        f.Poll();
        QCOMPARE(f.host.eventsRunCount, eventRuns);
        // Where events ran, the late frame must survive the trimming of the one just taken. Where
        // none ran it was not delivered, and the buffer is empty.
        QCOMPARE(f.buffer(), eventRuns ? later : std::string());

        // The game ends inside the dispatch and the buffer is emptied; what comes after stays.
        ModemFixture g;
        g.state().CurrentPlayer = 1;
        g.random.PushFaces({1, 1, 1, 1, 1, 1});
        g.Receive(frame.toStdString() + ChatFrameOf("old"));
        // Runs at each event point, and since it empties the buffer before receiving, one copy of
        // the late frame is left after any number of runs. A trim by the old frame's length after
        // this would eat into that new text.
        g.host.eventsRun = [&] {
            g.game.modem().ClearModemInBuffer();
            g.Receive(later);
        };
        g.Poll();
        // Without an event run the hook does nothing, so the old chat frame that stood behind the
        // taken one is still waiting.
        QCOMPARE(g.buffer(), eventRuns ? later : ChatFrameOf("old"));
    }

    void eventHandlerCodes_data()
    {
        QTest::addColumn<int>("code");
        // The state of the carrier when the code is raised. It decides between the two rows for
        // code 5 and between the two for code 1010.
        QTest::addColumn<bool>("carrier");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("written");
        const QString reset = "ATZ\r\nAT&F&C1&D2X4\r\nATZ\r\nAT&F&C1&D2X4\r\n";
        QTest::newRow("carrier lost") << 5 << false << "box:Disconnected from Bob/You were disconnected from Bob" << reset;
        QTest::newRow("carrier still up") << 5 << true << "no box" << "";
        QTest::newRow("carrier time-out") << 1007 << true << "box:Could not connect/Timed out.  Could not connect." << reset;
        QTest::newRow("receive overflow") << 1008 << true << "box:Receive Buffer overflow/Receive Buffer overflow." << "";
        // In a call, a frame the port would not take: the other machine stopped
        // reading, and the line is closed rather than a move lost.
        QTest::newRow("transmit full in a call") << 1010 << true
            << "box:Disconnected from Bob/Bob's machine stopped taking the game, so the line to it was closed." << reset;
        // Two boxes from two causes: dropping the carrier ends the game first, and the code raised
        // afterwards finds no call to close and reports the overflow. The reset is written once.
        QTest::newRow("transmit full, the call gone") << 1010 << false
            << "box:Disconnected from Bob/You were disconnected from Bob box:Transmit Buffer overflow/Transmit Buffer overflow." << reset;
        QTest::newRow("another code") << 3 << true << "no box" << "";
    }

    void eventHandlerCodes()
    {
        QFETCH(int, code);
        QFETCH(bool, carrier);
        QFETCH(QString, boxes);
        QFETCH(QString, written);
        ModemFixture f;
        f.port.SetCarrier(true);
        // Raising the carrier first makes this a real change where the row has it down. The port
        // reports that change itself, so the game is already over when the row's code is raised,
        // and "carrier lost" must still show one box, not two.
        f.port.SetCarrier(carrier);
        f.state().busyPointer = true;
        f.port.RaiseCommEvent(code);
        QCOMPARE(QString::fromStdString(Boxes(f.host.script, 0)), boxes);
        QCOMPARE(QString::fromStdString(f.TakeWritten()), written);
        QCOMPARE(f.host.connectStatusHidden, code == 1007 ? 1 : 0);
        QVERIFY(!f.state().busyPointer);
        // These boxes are shown without an icon, unlike the disconnection boxes. back() is used
        // because the row without a carrier has a disconnection box in front.
        if (code == 1007 || code == 1008 || (code == 1010 && !carrier))
            QCOMPARE(f.host.script.messages.back().icon, MessageIcon::None);

        // With events off the handler only restores the pointer.
        ModemFixture off;
        // With events off nothing is read from the port either: the chat frame received below does
        // not reach the buffer, and the loss of the carrier brings up no box.
        off.game.modem().CommEventsEnabled = false;
        off.port.SetCarrier(true);
        off.port.SetCarrier(carrier);
        off.state().busyPointer = true;
        off.port.RaiseCommEvent(code);
        off.Receive(ChatFrameOf("x"));
        QVERIFY(off.host.script.messages.empty());
        QVERIFY(off.buffer().empty());
        QVERIFY(!off.state().busyPointer);
    }

    // Received characters are read 25 at a time, one read per receive event.
    void receiveReadsInChunks()
    {
        ModemFixture f;
        std::vector<std::size_t> sizes;
        // Takes the place of the link's own handler, passes each code on to OnComm and notes by
        // how much the buffer grew in that one call.
        f.port.SetEventHandler([&](int code) {
            const std::size_t before = f.buffer().size();
            f.game.modem().OnComm(code);
            sizes.push_back(f.buffer().size() - before);
        });
        f.Receive(std::string(60, 'x'));
        // 60 characters make two full reads of 25 and one of the remaining 10, so the port has to
        // raise three events for them.
        QCOMPARE(sizes, (std::vector<std::size_t>{25, 25, 10}));
        // Gives the port back to the link. The wrapper above refers to sizes, which is destroyed
        // before the fixture, so it must not stay in place.
        f.game.modem().SetPort(&f.port);
    }

    void openModemPort_data()
    {
        QTest::addColumn<bool>("clearToSend");
        QTest::addColumn<int>("openError");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("storedPort");
        // The clear string and the init string from the settings are each followed by a line
        // break, and the pair is written twice.
        QTest::newRow("modem on") << true << 0 << true << "ATX0\r\nAT&F&C1\r\nATX0\r\nAT&F&C1\r\n" << "" << "2";
        // Without clear-to-send the port still opens and the result is true, but no command is
        // written.
        QTest::newRow("no modem") << false << 0 << true << "" << "" << "2";
        // An unknown port resets the choice: "0" goes into the settings and "1" into the link. A
        // port that is merely in use, in the next row, leaves both as they were.
        QTest::newRow("no such port")
            << true << 8002 << false << ""
            << "Invalid COM Port/The COM Port you selected is not valid for your computer." << "0";
        QTest::newRow("port in use")
            << true << 8005 << false << ""
            << "COM Port is already being used/Another device (such as your mouse) is already using this COM Port.  "
               "Change the COM Port setting to the one your modem is using."
            << "2";
    }

    void openModemPort()
    {
        QFETCH(bool, clearToSend);
        QFETCH(int, openError);
        QFETCH(bool, result);
        QFETCH(QString, written);
        QFETCH(QString, box);
        QFETCH(QString, storedPort);
        ModemFixture f;
        f.port.Close();
        f.settings.WriteSetting("Modem", "ClearString", "ATX0");
        f.settings.WriteSetting("Modem", "InitString", "AT&F&C1");
        // Differs from the link's own "3" below, so the checks can tell the two apart: the port
        // opened is 3, while the setting keeps "2" unless the port does not exist.
        f.settings.WriteSetting("Modem", "COMPort", "2");
        ModemLink& link = f.game.modem();
        link.ModemComPort = "3";
        link.ModemBaudRate = "9600";
        f.port.SetClearToSend(clearToSend);
        f.port.SetOpenError(openError);
        f.state().busyPointer = true;

        QCOMPARE(link.OpenModemPort(), result);
        QCOMPARE(QString::fromStdString(f.TakeWritten()), written);
        // Opening is an attempt only: the port is closed again afterwards, after a success as well
        // as after a failure.
        QVERIFY(!f.port.IsOpen());
        QCOMPARE(f.port.Settings(), std::string("9600,n,8,1"));
        QCOMPARE(f.port.CommPort(), 3);
        QCOMPARE(QString::fromStdString(f.settings.ReadSetting("Modem", "COMPort", "")), storedPort);
        QCOMPARE(link.ModemComPort, std::string(openError == 8002 ? "1" : "3"));
        const auto boxes = f.host.script.messages;
        QCOMPARE(boxes.size(), std::size_t(box.isEmpty() ? 0 : 1));
        if (!box.isEmpty()) {
            QCOMPARE(QString::fromStdString(boxes[0].title + "/" + boxes[0].text), box);
            QCOMPARE(boxes[0].icon, MessageIcon::Information);
            QVERIFY(!f.state().busyPointer);
            // The reset after a failed attempt shows no second box; the next attempt does.
            QVERIFY(!link.OpenModemPort());
            QCOMPARE(f.host.script.messages.size(), std::size_t(1));
            link.PortErrorShown = false;
            QVERIFY(!link.OpenModemPort());
            QCOMPARE(f.host.script.messages.size(), std::size_t(2));
        }
    }

    // A frame from the other machine whose field does not read is reported with
    // its error and dropped; so is a move before the game is seated, one on a
    // turn this machine plays, and a die move this board refuses. Each is told in
    // one sentence that quotes what was sent; nothing on the board changes.
    void badFrames_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("localTurn");
        QTest::addColumn<bool>("seated");
        // Empty where the body reads well and is refused for another reason. The notice then
        // begins "The other machine sent" instead of following an error.
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("notice");
        const QString mismatch = "Error: 13.  Type mismatch", range = "Error: 9.  Subscript out of range",
                      overflow = "Error: 6.  Overflow";
        const QString unread = ", which this board cannot read; it was ignored.",
                      unseated = " before the game was seated; it was ignored.",
                      localTurn = " on the turn of Ann, who is played on this machine; it was ignored.",
                      unmovable = ", but that die cannot move on this board; it was left where it is.";
        // A 7 is a digit but no face of a die, hence the range error. In the next row the length
        // is wrong as well, and that is told first, as a mismatch.
        QTest::newRow("roll face 7") << "ROLL=151734F" << false << true << range << unread;
        QTest::newRow("roll face 9, no roll letter") << "ROLL=9" << false << true << mismatch << unread;
        QTest::newRow("roll letter among faces") << "ROLL=15a234F" << false << true << mismatch << unread;
        QTest::newRow("roll too short") << "ROLL=1512F" << false << true << mismatch << unread;
        QTest::newRow("roll on this machine's turn") << "ROLL=151234F" << true << true << "" << localTurn;
        QTest::newRow("roll before seating") << "ROLL=123456F" << false << false << "" << unseated;
        // Dice are numbered 0 to 5, so 6 is the first number past the end.
        QTest::newRow("die 6") << "DIECLICK=6" << false << true << range << unread;
        QTest::newRow("die 12") << "DIECLICK=12" << false << true << range << unread;
        QTest::newRow("die x") << "DIECLICK=x" << false << true << mismatch << unread;
        QTest::newRow("no die") << "DIECLICK=" << false << true << mismatch << unread;
        // The number is fine and it is Bob's turn, but the board has no move for that die. The
        // refusal comes from the board, so there is no error number.
        QTest::newRow("die that cannot move") << "DIECLICK=2" << false << true << "" << unmovable;
        QTest::newRow("die on this machine's turn") << "DIECLICK=2" << true << true << "" << localTurn;
        QTest::newRow("die before seating") << "DIECLICK=2" << false << false << "" << unseated;
        // Scores are 16-bit signed, so 32767 is the largest that reads and this is one more. The
        // next row has more digits than a 64-bit number holds and must end in the same overflow,
        // not wrap round to a small score.
        QTest::newRow("score past 16 bits") << "SCORE=32768" << false << true << overflow << unread;
        QTest::newRow("score far past 16 bits") << "SCORE=99999999999999999999" << false << true << overflow
                                                << unread;
        QTest::newRow("score with a sign") << "SCORE=-5" << false << true << mismatch << unread;
        QTest::newRow("score not a number") << "SCORE=12a" << false << true << mismatch << unread;
        QTest::newRow("no score") << "SCORE=" << false << true << mismatch << unread;
        QTest::newRow("score on this machine's turn") << "SCORE=5000" << true << true << "" << localTurn;
        QTest::newRow("score before seating") << "SCORE=15000" << false << false << "" << unseated;
        QTest::newRow("one player") << "PlayerOrder=12" << false << true << range << unread;
        QTest::newRow("nine players") << "PlayerOrder=9122222222" << false << true << range << unread;
        QTest::newRow("no count") << "PlayerOrder=" << false << true << mismatch << unread;
        QTest::newRow("count a letter") << "PlayerOrder=x12" << false << true << mismatch << unread;
        QTest::newRow("unknown seat letter") << "PlayerOrder=312X" << false << true << mismatch << unread;
        QTest::newRow("lower-case computer") << "PlayerOrder=312c" << false << true << mismatch << unread;
        // The count says three and two seats follow. Too few and too many are both range errors,
        // while a letter that is no seat is a mismatch.
        QTest::newRow("fewer seats than the count") << "PlayerOrder=312" << false << true << range << unread;
        QTest::newRow("more seats than the count") << "PlayerOrder=212C" << false << true << range << unread;
        // A "2" stands for the one human on the receiving machine, so it may occur once.
        QTest::newRow("two local humans") << "PlayerOrder=3122" << false << true << mismatch << unread;
    }

    void badFrames()
    {
        QFETCH(QString, body);
        QFETCH(bool, localTurn);
        QFETCH(bool, seated);
        QFETCH(QString, error);
        QFETCH(QString, notice);
        ModemFixture f;
        // Player 0 is Ann, on this machine, and player 1 is Bob, whose moves arrive over the line.
        f.state().CurrentPlayer = localTurn ? 0 : 1;
        f.game.modem().GameSeated = seated;
        f.random.PushFaces({1, 1, 1, 1, 1, 1});
        // Board and stored faces are kept from before the poll. A bad roll must not leave some of
        // its faces behind, so both are compared afterwards.
        const std::string board = BoardText(f.state());
        const auto stored = f.state().ModemDieValue;
        const std::string next = GameFrameOf("ReadyToBegin");
        // A good frame follows the bad one. It must still be in the buffer after the first poll
        // and must work on the second, so one bad frame does not block the line.
        f.Receive(GameFrameOf(body.toStdString()) + next);
        f.Poll();
        const QString quoted = "\"" + body + "\"";
        const QString expected = error.isEmpty() ? "The other machine sent " + quoted + notice
                                                 : error + ": the other machine sent " + quoted + notice;
        QCOMPARE(f.host.modemMessages, (std::vector<std::string>{expected.toStdString()}));
        QCOMPARE(BoardText(f.state()), board);
        QCOMPARE(f.state().ModemDieValue, stored);
        QVERIFY(!f.game.modem().PlayerOrderKnown);
        // A bad frame is told in the messages list alone: no box interrupts the player, and
        // nothing goes back to the other machine.
        QVERIFY(f.host.script.messages.empty() && f.host.sent.empty());
        QCOMPARE(f.buffer(), next);
        f.Poll();
        QVERIFY(f.game.modem().OpponentReady);
    }

    // A body is read once into its kind and the fields of that kind, written
    // here as text; a refused one carries only its kind and the error.
    void bodiesReadIntoMessages_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<int>("refusal");
        using K = GameMessageKind;
        QTest::newRow("first, random order") << "YouAreFirst=YY" << int(K::YouAreFirst) << "YY" << 0;
        // Missing letters count as N, so an empty field is read as two refusals and is not an
        // error.
        QTest::newRow("first, no letters") << "YouAreFirst=" << int(K::YouAreFirst) << "NN" << 0;
        // The first 15 characters are kept: 11 for "Bartholomew", the blank and "Smi".
        QTest::newRow("name cut") << "OpponentName=Bartholomew Smithers" << int(K::OpponentName)
                                  << "Bartholomew Smi" << 0;
        QTest::newRow("seats") << "PlayerOrder=412CC" << int(K::PlayerOrder) << "12CC" << 0;
        QTest::newRow("seats refused") << "PlayerOrder=412C" << int(K::PlayerOrder) << "" << int(kErrSubscriptOutOfRange);
        QTest::newRow("ready") << "ReadyToBegin" << int(K::ReadyToBegin) << "" << 0;
        QTest::newRow("score") << "SCORE=32767" << int(K::Score) << "32767" << 0;
        QTest::newRow("score refused") << "SCORE=32768" << int(K::Score) << "0" << int(kErrOverflow);
        QTest::newRow("die") << "DIECLICK=5" << int(K::DieClick) << "5" << 0;
        // A 0 is accepted among the faces and marks a die that was not thrown, so this roll threw
        // dice 1, 3, 5 and 6.
        QTest::newRow("roll") << "ROLL=102056T" << int(K::Roll) << "102056T" << 0;
        // Reads without an error, with no letter in the result. It is the link that then stores
        // the faces and throws nothing.
        QTest::newRow("roll without its letter") << "ROLL=102056" << int(K::Roll) << "102056" << 0;
        // The bad face comes fifth, yet the good ones before it are not kept: a refused roll
        // carries six zeros.
        QTest::newRow("roll refused") << "ROLL=10205xT" << int(K::Roll) << "000000" << int(kErrTypeMismatch);
        QTest::newRow("keyword in another case") << "score=5" << int(K::Unknown) << "" << 0;
        QTest::newRow("resume offer") << "RESUME=0123abcd" << int(K::ResumeOffer) << "0123abcd" << 0;
        // A digest is eight hexadecimal digits in lower case. Capitals and a ninth digit are
        // refused rather than converted or cut.
        QTest::newRow("resume offer in capitals") << "RESUME=0123ABCD" << int(K::ResumeOffer) << ""
                                                  << int(kErrTypeMismatch);
        QTest::newRow("resume offer too long") << "RESUME=0123abcd0" << int(K::ResumeOffer) << ""
                                               << int(kErrTypeMismatch);
        QTest::newRow("resume agreed") << "RESUMEREPLY=Y0123abcd" << int(K::ResumeReply) << "Y0123abcd" << 0;
        QTest::newRow("resume refused") << "RESUMEREPLY=N89abcdef" << int(K::ResumeReply) << "N89abcdef" << 0;
        // Eight dashes stand for having no save and are read as an empty digest, so just the "N"
        // is left. An agreement needs a digest, which is why the next row is refused.
        QTest::newRow("resume refused, no save") << "RESUMEREPLY=N--------" << int(K::ResumeReply) << "N" << 0;
        QTest::newRow("resume agreed without a save") << "RESUMEREPLY=Y--------" << int(K::ResumeReply) << ""
                                                      << int(kErrTypeMismatch);
        QTest::newRow("resume reply without a word") << "RESUMEREPLY=" << int(K::ResumeReply) << ""
                                                     << int(kErrTypeMismatch);
        QTest::newRow("resume confirmed") << "RESUMED=0123abcd" << int(K::ResumeConfirm) << "0123abcd" << 0;
        QTest::newRow("play frames, none sent") << "RESUMEPLAY=0,00000000" << int(K::ResumePlay) << "0,00000000" << 0;
        // The body starts with a count and its chain value; each part after a slash is the number
        // of a sent frame, its chain value and its body. The numbers must rise and stay within the
        // count, as 7 and 9 do for a count of 9.
        QTest::newRow("play frames with two sent")
            << "RESUMEPLAY=9,89abcdef/7,01234567,ROLL=123456F/9,0000000a,SCORE=350" << int(K::ResumePlay)
            << "9,89abcdef/7,01234567,ROLL=123456F/9,0000000a,SCORE=350" << 0;
        QTest::newRow("play frames, a sent frame past the count")
            << "RESUMEPLAY=8,89abcdef/9,01234567,DIECLICK=2" << int(K::ResumePlay) << "" << int(kErrSubscriptOutOfRange);
        QTest::newRow("play frames, numbers not rising")
            << "RESUMEPLAY=9,89abcdef/7,01234567,DIECLICK=2/7,01234567,DIECLICK=3" << int(K::ResumePlay) << ""
            << int(kErrSubscriptOutOfRange);
        QTest::newRow("play frames, a frame no play frame")
            << "RESUMEPLAY=9,89abcdef/7,01234567,RESUME=01234567" << int(K::ResumePlay) << "" << int(kErrTypeMismatch);
        // Stricter than a roll that arrives by itself: the same body without its letter reads well
        // above but is refused inside a list of play frames.
        QTest::newRow("play frames, a roll without its letter")
            << "RESUMEPLAY=9,89abcdef/7,01234567,ROLL=123456" << int(K::ResumePlay) << "" << int(kErrTypeMismatch);
        QTest::newRow("play frames, a number with a leading zero") << "RESUMEPLAY=09,89abcdef" << int(K::ResumePlay)
                                                                   << "" << int(kErrTypeMismatch);
        QTest::newRow("play frames, a chain in capitals") << "RESUMEPLAY=9,89ABCDEF" << int(K::ResumePlay) << ""
                                                          << int(kErrTypeMismatch);
        QTest::newRow("play frames, a field too many") << "RESUMEPLAY=9,89abcdef,1" << int(K::ResumePlay) << ""
                                                       << int(kErrTypeMismatch);
        std::string many = "RESUMEPLAY=99,89abcdef";
        // Builds one frame more than the limit. The numbers rise from 1 and each frame is a good
        // DIECLICK, so the parts themselves give no cause for a refusal.
        for (int n = 1; n <= int(kMostResumePlayFrames) + 1; ++n) many += "/" + std::to_string(n) + ",00000000,DIECLICK=1";
        QTest::newRow("play frames, too many") << QString::fromStdString(many) << int(K::ResumePlay) << ""
                                               << int(kErrSubscriptOutOfRange);
    }

    void bodiesReadIntoMessages()
    {
        QFETCH(QString, body);
        QFETCH(int, kind);
        QFETCH(QString, fields);
        QFETCH(int, refusal);
        const GameMessage message = ReadGameMessage(body.toStdString());
        QCOMPARE(int(message.kind), kind);
        // The refusal is set only on a failed read; 0 in the column means that there was none.
        QCOMPARE(message.refusal ? message.refusal->number() : 0, refusal);
        std::string text;
        // Writes out the field that belongs to this kind and no other, so the text can be held
        // against the row's column.
        switch (message.kind) {
        case GameMessageKind::YouAreFirst:
            text = message.youAreFirst.LocalGoesFirst + message.youAreFirst.RandomPlayerOrder;
            break;
        case GameMessageKind::OpponentName: text = message.opponentName; break;
        case GameMessageKind::PlayerOrder: text = message.seats; break;
        case GameMessageKind::Score: text = std::to_string(message.score); break;
        case GameMessageKind::DieClick: text = std::to_string(message.die); break;
        case GameMessageKind::Roll:
            for (int16_t face : message.roll.faces) text += char('0' + face);
            // Zero when the body had no letter. Adding it regardless would put a zero character at
            // the end of the text and fail the comparison.
            if (message.roll.how) text += message.roll.how;
            break;
        case GameMessageKind::ResumeOffer:
        case GameMessageKind::ResumeConfirm: text = message.digest; break;
        case GameMessageKind::ResumeReply:
            if (!message.refusal) text = (message.agrees ? "Y" : "N") + message.digest;
            break;
        case GameMessageKind::ResumePlay:
            // Written back as read: the same body.
            if (!message.refusal) text = ResumePlayBody(message.resumePlay).substr(std::string("RESUMEPLAY=").size());
            break;
        default: break;
        }
        QCOMPARE(QString::fromStdString(text), fields);
    }

    // --- A peer sending frames of its own making ---

    // Where a seat is played follows the seating, not the names: on the answering
    // machine of a human named "Computer1" the caller's computer "Computer1" is
    // remote, so its roll is replayed and the play buttons do nothing for it.
    void seatsArePlayedWhereTheyWereSeated()
    {
        ModemFixture f("Computer1", "Ann", false);
        GameState& s = f.state();
        // Two seats bear the name of this machine's human, one a human and one a computer.
        // Deciding by name would make both local; the seat string says that seat 2 is the caller's
        // computer.
        s.Players = {{"Ann", 0, kHuman}, {"Computer1", 0, kHuman}, {"Computer1", 0, kComputer}};
        s.PlayerCount = 3;
        s.ModemSeats = "12C";
        s.CurrentPlayer = 2;
        s.buttons = PlayButtons{true, true, true};
        // The buttons are switched on just above, so it is the check of who plays the seat that
        // stops this click.
        f.game.ClickRoll();
        QVERIFY(f.host.sent.empty());
        f.random.PushFaces({1, 1, 1, 1, 1, 1});  // drawn and replaced by the faces sent
        f.Receive(GameFrameOf("ROLL=522336F"));
        f.Poll();
        QCOMPARE(Digits(s.DieValue), std::string("522336"));
        // The one 5 among 5, 2, 2, 3, 3, 6 scores 50, which shows that the faces sent were thrown
        // and not the ones drawn.
        QCOMPARE(s.TurnScore, int16_t(50));
        QVERIFY(f.host.modemMessages.empty() && f.host.sent.empty());
        // The other machine plays this computer. If its timer ran here too, both machines would
        // make its moves.
        QVERIFY(!s.timer(TimerId::Computer).enabled());
    }

    // On a turn the other machine plays, Roll, Stop/Score and Continue do nothing
    // even when enabled, and the pacing timers hand out no button.
    void playButtonsActOnlyForThisMachinesHuman_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("Roll") << "roll";
        QTest::newRow("Stop/Score") << "score";
        QTest::newRow("Continue") << "continue";
        QTest::newRow("800 ms after a roll") << "rolling tick";
        QTest::newRow("500 ms after a die move") << "die tick";
    }

    void playButtonsActOnlyForThisMachinesHuman()
    {
        QFETCH(QString, action);
        ModemFixture f;
        GameState& s = f.state();
        s.CurrentPlayer = 1;  // Bob, on the other machine
        // Points in the turn and on the account give a wrongly accepted click something to change,
        // so it would show in BoardText.
        s.TurnScore = 1500;
        s.Players[1].Score = 2000;
        s.ContinueOffered = action == "continue";
        s.ContinuePending = true;
        const std::string board = BoardText(s);
        // The two timer rows start with the buttons off and check that the tick leaves them off.
        // The other rows start with them on and check that a click does nothing.
        if (action.endsWith("tick")) {
            s.buttons = PlayButtons{false, false, false};
            f.game.FireTimer(action == "die tick" ? TimerId::SpaceModemMoveDie : TimerId::SpaceModemRolling);
            QVERIFY(!s.buttons.cmdRollEnabled && !s.buttons.cmdScoreEnabled && !s.buttons.cmdContinueEnabled);
        } else {
            s.buttons = PlayButtons{true, true, true};
            if (action == "roll") f.game.ClickRoll();
            if (action == "score") f.game.ClickScore();
            if (action == "continue") f.game.ClickContinue();
        }
        QCOMPARE(BoardText(s), board);
        QVERIFY(f.host.sent.empty() && f.port.written.empty());
    }

    // A received name gets the rules of a typed one: broken UTF-8 replaced by
    // U+FFFD, never two in a row, control characters dropped, 15 characters (not
    // bytes) kept.
    void receivedNamesAreCleaned_data()
    {
        // A byte array, because several rows are not valid UTF-8 and would not survive being held
        // as a QString.
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("name");
        QTest::newRow("line break") << QByteArray("Bo\r\nb") << "Bob";
        // The literal is split before the b because a hexadecimal escape takes in every hex digit
        // that follows, and b is one.
        QTest::newRow("tab, escape and C1 control") << QByteArray("\tB\x1b[2Jo\xc2\x85" "b") << "B[2Job";
        // A run of 900 bad bytes gives one replacement character, so rubbish cannot fill the name.
        QTest::newRow("stray continuation bytes") << QByteArray(900, '\x80') << QString(1, QChar(0xFFFD));
        QTest::newRow("overlong and surrogate") << QByteArray("\xc0\xaf" "A\xed\xa0\x80") << "\uFFFDA\uFFFD";
        QTest::newRow("broken runs between letters")
            << QByteArray("B\xff\xfe\xfdo\x80" "b\xc3") << "B\uFFFDo\uFFFDb\uFFFD";
        // The bad byte follows a U+FFFD that was sent as a proper character. No second one is
        // added, so the rule looks at the result and not at where the character came from.
        QTest::newRow("after a U+FFFD sent as such") << QByteArray("\xef\xbf\xbd\x80") << "\uFFFD";
        QTest::newRow("letters beyond one byte") << QByteArray("Zo\xc3\xab \xf0\x9f\x8e\xb2 M\xc3\xbcller-Sch\xc3\xb6n")
                                                 << QString::fromUtf8("Zo\u00eb \U0001F3B2 M\u00fcller-Sc");
    }

    void receivedNamesAreCleaned()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QString, name);
        // The opponent's name starts empty, because a name already set is not replaced by a
        // received one.
        ModemFixture f("Ann", "");
        f.Receive(GameFrameOf("OpponentName=" + sent.toStdString()));
        f.Poll();
        QCOMPARE(QString::fromStdString(f.state().OpponentName), name);
    }

    // A roll that threw other dice than this board's free ones moves the game on
    // as a roll of the free dice (the faces sent where there are any), and the
    // Modem Messages window tells what differed.
    void aRollOfOtherDiceStillMovesTheGameOn_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("faces");
        QTest::addColumn<QString>("notice");
        // The sixth face came as 0, so that die was not thrown over there. This board throws it
        // all the same, and it shows a 6, not the 1 that was pushed.
        QTest::newRow("a free die not thrown") << "ROLL=223460F" << "223466"
            << "the other machine threw dice 1, 2, 3, 4 and 5, this board's free dice are 1, 2, 3, 4, 5 and 6";
        // The sixth die is set aside here, so the 4 sent for it is not used and the die keeps
        // showing no face. The other five take theirs.
        QTest::newRow("a set-aside die thrown") << "ROLL=223464F" << "22346-"
            << "the other machine threw dice 1, 2, 3, 4, 5 and 6, this board's free dice are 1, 2, 3, 4 and 5";
    }

    void aRollOfOtherDiceStillMovesTheGameOn()
    {
        QFETCH(QString, body);
        QFETCH(QString, faces);
        QFETCH(QString, notice);
        ModemFixture f;
        GameState& s = f.state();
        s.CurrentPlayer = 1;
        // A first roll of 223345F sets up the row: its 5 scores 50 and is set aside, which leaves
        // dice 1 to 5 free. The faces expected end in "-" for that sixth die.
        if (faces.endsWith('-')) {  // Bob set a 5 aside last roll
            f.random.PushFaces({1, 1, 1, 1, 1, 1});
            f.Receive(GameFrameOf("ROLL=223345F"));
            f.Poll();
            QCOMPARE(s.TurnScore, int16_t(50));
        }
        f.random.PushFaces({1, 1, 1, 1, 1, 1});
        f.Receive(GameFrameOf(body.toStdString()));
        f.Poll();
        QCOMPARE(QString::fromStdString(Digits(s.DieValue)), faces);
        // A bust either way: play has passed on to Ann, and the other machine does the same.
        QCOMPARE(s.CurrentPlayer, int16_t(0));
        QCOMPARE(f.host.modemMessages.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(f.host.modemMessages[0]),
                 "The two boards differ: " + notice + ".  This board throws its free dice, with the faces sent where there are any.");
    }

    // A name is cut to 15 characters and taken once; a seat order once settled stays.
    void namesAndSeatsAreTakenOnce()
    {
        ModemFixture f("Ann", "");
        f.Receive(GameFrameOf("OpponentName=Bartholomew Smithers") + GameFrameOf("OpponentName=Eve") +
                  GameFrameOf("PlayerOrder=221") + GameFrameOf("PlayerOrder=3C21"));
        // One poll for each of the four frames. The second name and the second seat order are
        // taken from the buffer without effect and without holding up the line.
        for (int i = 0; i < 4; ++i) f.Poll();
        QCOMPARE(f.state().OpponentName, std::string("Bartholomew Smi"));
        QCOMPARE(f.state().PlayerCount, int16_t(2));
        QCOMPARE(f.state().Players[0].Name, std::string("Ann"));
        QCOMPARE(f.state().Players[1].Name, std::string("Bartholomew Smi"));
        QVERIFY(f.buffer().empty());
    }

    // The text waiting for a frame's end stays bounded, whatever the line sends.
    void receivedTextIsBounded()
    {
        ModemFixture f;
        ModemLink& link = f.game.modem();
        std::size_t largest = 0;
        const std::string noise(1000, 'n');
        for (int i = 0; i < 1000; ++i) {  // a megabyte with no marker
            f.Receive(noise);
            // Measured after each of the thousand reads, so a buffer that grew past the limit and
            // was cut later would still be caught.
            largest = std::max(largest, f.buffer().size());
        }
        QVERIFY(largest <= kModemInBufferLimit);

        // The tail that may begin a marker is kept when the rest goes.
        link.ClearModemInBuffer();
        link.AppendToModemInBuffer(std::string(kModemInBufferLimit, 'n'));
        link.AppendToModemInBuffer("zxzStartKes");
        // 17 characters are kept, one less than the 18 of the longest marker, the chat start. No
        // unfinished marker can be longer than that, so 6 of the noise and the 11 of "zxzStartKes"
        // remain, and the next read completes the frame.
        QCOMPARE(f.buffer(), std::string("nnnnnnzxzStartKes"));
        f.Receive("troxzxReadyToBegin" + GE);
        f.Poll();
        QVERIFY(link.OpponentReady);
        QVERIFY(f.buffer().empty());

        // A frame that never ends is dropped and does not hold up the next one.
        f.Receive(G + "OpponentName=" + std::string(20000, 'x'));
        QVERIFY(f.buffer().size() <= kModemInBufferLimit);
        QCOMPARE(FindMarker(f.buffer(), G), std::string::npos);
        f.Receive(GameFrameOf("YouAreFirst=YY"));
        f.Poll();
        QCOMPARE(f.state().LocalGoesFirst, std::string("Y"));
        QVERIFY(f.buffer().empty());

        // A long chat line that is arriving when the bound cuts survives the cut.
        const std::string line(kMaxChatChars, 'c');
        // The noise leaves 100 characters below the limit and the chat frame is far longer, so the
        // cut comes while it is arriving. Just the noise may go; the frame that has begun must
        // stay from its start marker on.
        f.Receive(std::string(kModemInBufferLimit - 100, 'z') + ChatFrameOf(line));
        QCOMPARE(f.buffer(), ChatFrameOf(line));
        f.Poll();
        QCOMPARE(f.host.chats.back().second, line);
        // A longer one is cut to the limit, sent or received.
        link.SendModemText(line + "dd", false);
        QCOMPARE(f.port.written.back(), ChatFrameOf(line));
        f.Receive(ChatFrameOf(line + "dd"));
        f.Poll();
        QCOMPARE(f.host.chats.back().second, line);
    }

    // Frames that come faster than the poll takes them wait whole rather than
    // being dropped: ten chat lines of 1,000 four-byte characters and a roll,
    // arrived at once, are all taken whole, in order, one per poll.
    void framesWaitWholeUntilTaken()
    {
        ModemFixture f;
        f.state().CurrentPlayer = 1;
        std::string line;
        for (std::size_t i = 0; i < kMaxChatChars; ++i) line += "\xF0\x9F\x8E\xB2";  // a die, four bytes
        std::string arriving;
        // One die, four bytes, is taken off to make room for the digit that numbers the line. That
        // keeps it at exactly kMaxChatChars characters, though nearly four times as many bytes, so
        // a limit counted in bytes would cut it.
        for (int i = 0; i < 10; ++i) arriving += ChatFrameOf(std::to_string(i) + line.substr(0, line.size() - 4));
        arriving += GameFrameOf("ROLL=522336F");
        f.random.PushFaces({1, 1, 1, 1, 1, 1});
        f.Receive(arriving);
        QCOMPARE(f.game.modem().FramesWaiting(), std::size_t(11));
        for (int poll = 0; poll < 11; ++poll) f.Poll();
        QCOMPARE(f.host.chats.size(), std::size_t(10));
        for (int i = 0; i < 10; ++i)
            QVERIFY(f.host.chats[std::size_t(i)].second == std::to_string(i) + line.substr(0, line.size() - 4));
        // The roll was last in line, and its single 5 scored 50, so nothing behind the ten long
        // lines was lost.
        QCOMPARE(f.state().TurnScore, int16_t(50));
        QVERIFY(f.host.modemMessages.empty());
        QVERIFY(f.buffer().empty() && f.port.InBufferCount() == 0);
    }

    // Frames past the bound of those waiting close the line at once, with
    // nothing of the flood acted on; a backlog under the bound followed by a
    // hang-up is taken whole as the carrier goes, and the hang-up told then.
    void floodsAndBacklogs()
    {
        const std::string disconnected = "box:Disconnected from Bob/";
        {
            ModemFixture f;
            f.port.SetCarrier(true);
            std::string flood;
            // The loop runs up to and including the bound, which sends one frame too many. No poll
            // follows: the line is closed while the text is being received.
            for (std::size_t i = 0; i <= kMostFramesWaiting; ++i) flood += ChatFrameOf("spam");
            f.Receive(flood);
            QVERIFY(!f.state().ModemGame);
            QCOMPARE(Boxes(f.host.script, 0),
                     disconnected + "Bob's machine sent far more than the game can take, so the line to it was closed.");
            QVERIFY(f.host.chats.empty());
            QVERIFY(f.buffer().empty());
        }
        ModemFixture f;
        f.port.SetCarrier(true);
        std::string backlog;
        // Exactly as many as may wait, so the game goes on. The bound itself is still allowed.
        for (std::size_t i = 0; i < kMostFramesWaiting; ++i) backlog += ChatFrameOf("line " + std::to_string(i));
        f.Receive(backlog);
        QVERIFY(f.state().ModemGame);
        QCOMPARE(f.game.modem().FramesWaiting(), kMostFramesWaiting);
        // No poll is made after this. The loss of the carrier takes the waiting frames first and
        // then ends the game, so the last chat line is shown before the box.
        f.port.SetCarrier(false);
        QCOMPARE(f.host.chats.size(), kMostFramesWaiting);
        QCOMPARE(f.host.chats.back().second, "line " + std::to_string(kMostFramesWaiting - 1));
        QCOMPARE(Boxes(f.host.script, 0), disconnected + "You were disconnected from Bob");
    }

    // Two copies in one process on a line joined back to back: each one's roll,
    // die move and bank is replayed on the other board.
    void twoCopiesPlayOverALine()
    {
        ModemFixture ann("Ann", "Bob", true);
        ModemFixture bob("Bob", "Ann", false);
        // Each port is joined to the other by its own call, as the line is needed in both
        // directions.
        ann.port.JoinTo(&bob.port);
        bob.port.JoinTo(&ann.port);
        ann.state().LocalGoesFirst = "Y";
        bob.state().LocalGoesFirst = "N";
        ann.game.modem().UpdateModemMode(-1);
        bob.game.modem().UpdateModemMode(-1);
        ann.port.SetByteTime(1);  // a byte a millisecond
        bob.port.SetByteTime(1);
        VirtualClock annClock(ann.game), bobClock(bob.game);
        // Moves the two machines forward together in steps of 10 ms. The ports go first in each
        // step, so bytes that have crossed by then can be seen by a poll due in the same step.
        auto pass = [&](int ms) {
            for (int t = 0; t < ms; t += 10) {
                ann.port.Advance(10);
                bob.port.Advance(10);
                annClock.Advance(10);
                bobClock.Advance(10);
            }
        };
        QVERIFY(ann.state().buttons.cmdRollEnabled && !bob.state().buttons.cmdRollEnabled);

        ann.random.PushFaces({1, 1, 1, 5, 2, 3});  // 1050
        bob.random.PushFaces({6, 6, 6, 6, 6, 6});  // drawn by the replay and replaced
        ann.game.RollDice();
        // Leaves room for the frame to cross and be polled: a roll is 17 + 12 + 15 = 44 bytes, or
        // 44 ms at this speed, and the polls are 700 ms apart.
        pass(1500);
        QCOMPARE(BoardText(bob.state()), BoardText(ann.state()));
        QCOMPARE(bob.state().TurnScore, int16_t(1050));

        ann.game.ClickDie(3);  // the 5 goes back: 1000
        pass(1500);
        QCOMPARE(BoardText(bob.state()), BoardText(ann.state()));
        QCOMPARE(bob.state().TurnScore, int16_t(1000));

        ann.game.ClickScore();
        pass(1500);
        // Both boards now have Ann's 1,000 banked and Bob to play, so the next roll goes over the
        // line the other way.
        QCOMPARE(BoardText(bob.state()), BoardText(ann.state()));
        QCOMPARE(bob.state().Players[0].Score, int16_t(1000));
        QCOMPARE(bob.state().CurrentPlayer, int16_t(1));

        bob.random.PushFaces({5, 5, 2, 3, 4, 6});
        ann.random.PushFaces({1, 1, 1, 1, 1, 1});
        bob.game.RollDice();
        pass(1500);
        QCOMPARE(BoardText(ann.state()), BoardText(bob.state()));
        QCOMPARE(ann.state().TurnScore, int16_t(550));  // the run 2 to 6 and a 5
        QCOMPARE(ann.state().DieValue, (std::array<int16_t, 6>{5, 5, 2, 3, 4, 6}));
        // Nothing is left waiting and no difference between the boards was reported on either
        // side.
        QVERIFY(ann.buffer().empty() && bob.buffer().empty());
        QVERIFY(ann.host.modemMessages.empty() && bob.host.modemMessages.empty());

        // A chat line crosses too, and carrier loss ends modem play on that copy.
        bob.game.modem().SendModemText("nice", false);
        pass(1500);
        QCOMPARE(ann.host.chats.back(), (std::pair<std::string, std::string>{"Bob", "nice"}));
        ann.port.SetCarrier(true);
        ann.port.SetCarrier(false);
        QVERIFY(!ann.state().ModemGame);
        QCOMPARE(Boxes(ann.host.script, 0), std::string("box:Disconnected from Bob/You were disconnected from Bob"));
    }

    // The real window: modem play shows the Modem menu, the connected label and
    // runs the 700 ms poll; "&Disconnect" leaves it with the disconnection box.
    void windowModemMenu()
    {
        QTemporaryDir dir;
        HostScript script;
        // Declared after dir and script, so it is destroyed first, while the settings folder and
        // the script it points to still exist.
        MainWindow window{std::make_unique<QtSettingsStore>(dir.filePath("Kestro.ini")),
                          std::make_unique<StdRandomSource>()};
        // With a script set the host records its boxes for the test to read, and the disconnection
        // below goes on without a player.
        window.host().setScript(&script);
        GameState& s = window.game().state();
        // Sets by hand what connecting would have left: the game, the name, who starts and the
        // seats. The seats are worked out from the names, so the name has to be set before.
        s.ModemGame = true;
        s.OpponentName = "Bob";
        s.LocalGoesFirst = "N";
        s.ModemSeats = ModemSeatsByName(s);
        window.game().modem().UpdateModemMode(-1);
        // The state was changed directly, so the widgets need this to show it before they are
        // checked.
        window.Refresh();
        auto* modemMenu = window.findChild<QMenu*>("mnuModem");
        auto* disconnect = window.findChild<QAction*>("mnuDisconnect");
        auto* sendMessage = window.findChild<QAction*>("mnuSendMessage");
        auto* poll = window.findChild<QTimer*>("tmrGetModemMessage");
        auto* connected = window.findChild<QLabel*>("lblConnected");
        QVERIFY(modemMenu && disconnect && sendMessage && poll && connected);
        QVERIFY(modemMenu->menuAction()->isVisible() && sendMessage->isEnabled());
        QVERIFY(poll->isActive());
        QCOMPARE(poll->interval(), 700);
        // The window itself is not shown, so isVisible would be false for the label in either
        // case. isHidden looks at the label's own setting.
        QVERIFY(!connected->isHidden());
        QCOMPARE(connected->text(), QString("(Connected to Bob)"));

        disconnect->trigger();
        QCOMPARE(Boxes(script, 0), std::string("box:Disconnected from Bob/You were disconnected from Bob"));
        QVERIFY(!s.ModemGame);
        QVERIFY(!modemMenu->menuAction()->isVisible() && !sendMessage->isEnabled());
        QVERIFY(!poll->isActive());
        QVERIFY(connected->isHidden());
    }

    // A frame that ends the game (here the other player's bust in the final
    // round) ends it once the poll has taken the frame: inside the final standings
    // and the next game's dialogs the link still takes frames, and what arrived
    // after the game's last frame (the next handshake) is kept. The handshake's
    // flags start again and the main window's poll stops.
    void aFrameThatEndsTheGameLeavesTheLinkListening()
    {
        ModemFixture f;
        GameState& s = f.state();
        s.Players[0].Score = 16000;
        // Ann is the one who set off the final round, so Bob's turn is the last of the game, and a
        // roll of 2, 2, 3, 4, 6, 6, which scores nothing, ends it.
        s.FinalRoundPlayer = 0;
        s.CurrentPlayer = 1;
        f.game.modem().PlayerOrderKnown = true;
        f.game.modem().OpponentReady = true;
        s.timer(TimerId::GetModemMessage).SetEnabled(true);
        f.random.PushFaces({1, 1, 1, 1, 1, 1});
        f.Receive(GameFrameOf("ROLL=223466F") + GameFrameOf("OpponentName=Bob"));
        bool standingsShown = false;
        std::string nameInTheNextHandshake;
        // Runs inside the poll that took the roll. What it checks must therefore be done before
        // the standings open: the flags cleared, the timer stopped and the roll trimmed, with the
        // next frame left in the buffer.
        f.host.finalStandings = [&](StandingsForm& form) {
            standingsShown = true;
            QVERIFY(!f.game.modem().PlayerOrderKnown && !f.game.modem().OpponentReady);
            QVERIFY(!s.timer(TimerId::GetModemMessage).enabled());
            QCOMPARE(f.buffer(), GameFrameOf("OpponentName=Bob"));
            // Answering yes to another game leads on to the players dialog, still within the same
            // outer poll.
            form.ClickRefreshYes();
        };
        f.host.playersDialog = [&](PlayersForm& form) {
            // The connection dialog of the next game polls here.
            f.Poll();
            nameInTheNextHandshake = s.OpponentName;
            // Leaves the dialog so that the outer poll can return.
            form.ClickExit();
        };
        f.Poll();
        QVERIFY(standingsShown);
        QCOMPARE(nameInTheNextHandshake, std::string("Bob"));
        QVERIFY(f.buffer().empty());
    }

    // When the line drops in a game, the board it leaves (every play button off)
    // says how to play on; a game that ended keeps its winner on the board.
    void aDroppedLineSaysHowToPlayOn()
    {
        for (const bool ended : {false, true}) {
            ModemFixture f;
            GameState& s = f.state();
            // A banner that already shows the winner is not overwritten by the notice on how to go
            // on; with no such banner the notice is put up.
            if (ended) s.banner = Banner{true, "Ann WINS", BannerKind::Winner};
            f.game.modem().UpdateModemMode(0);
            QVERIFY(!s.buttons.cmdRollEnabled && !s.buttons.cmdScoreEnabled && !s.buttons.cmdContinueEnabled);
            QVERIFY(s.menus.newGameEnabled && s.banner.visible);
            QCOMPARE(s.banner.text, std::string(ended ? "Ann WINS" : "Disconnected  -  start a New Game"));
            QVERIFY(s.banner.kind == (ended ? BannerKind::Winner : BannerKind::Notice));
        }
    }

    // A send on a closed port is reported; the game goes on.
    void sendingOnAClosedPortIsReported()
    {
        ModemFixture f;
        f.port.Close();
        f.game.modem().SendModemText("ReadyToBegin", true);
        QCOMPARE(f.host.modemMessages.back(), std::string("Error: 8018.  Operation valid only when the port is open"));
        // The host has the body in its list, without markers, although the port refused it: the
        // entry records that a send was asked for, not that it arrived.
        QCOMPARE(f.host.sent, (std::vector<std::string>{"ReadyToBegin"}));
    }
};

// windowModemMenu builds real widgets, so this test needs the full QApplication that this macro
// sets up.
QTEST_MAIN(ModemLinkTest)
#include "test_modem_link.moc"
