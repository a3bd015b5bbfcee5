// Guards the connection dialog's engine side: two copies joined over a line
// complete the handshake in virtual time for each seat order, seat the same
// players in the same order and enter modem play; equal names end the call on
// both; Cancel and Disconnect go back to the start; each stage times out; the
// field handlers cut and enable as the dialog's rules say.
#include "connect_fixture.h"
#include "modem_fixture.h"

#include <QtTest>

using namespace kestro;
using namespace kestro::test;

namespace {

std::string Seats(const GameState& s)
{
    std::string text;
    for (const PlayerRecord& p : s.Players) text += p.Name + (p.Kind == kComputer ? "(C) " : " ");
    for (int j = 0; j < kMaxPlayers; ++j)
        if (s.scoreBox.rowVisible[j]) text += "|" + s.scoreBox.lblPlayer[j] + "=" + s.scoreBox.lblScore[j];
    return text;
}

bool Shown(const FakeHost& host, const std::string& title)
{
    for (const ShownMessage& m : host.script.messages)
        if (m.title == title) return true;
    return false;
}

bool AnyStageRuns(const ConnectForm& form)
{
    for (int i = 0; i < kConnectTimerCount; ++i)
        if (form.timer(ConnectTimer(i)).enabled()) return true;
    return false;
}

// Back at the start: nothing runs, the controls are open, the modem reset and the port closed.
void CheckAtStart(ConnectMachine& m)
{
    QVERIFY(!AnyStageRuns(m.form));
    QVERIFY(!m.state().timer(TimerId::GetModemMessage).enabled());
    QCOMPARE(m.form.connectCaption(), std::string("&Connect"));
    QVERIFY(m.form.controls().connect && m.form.controls().cancel && m.form.controls().name);
    QVERIFY(!m.game.modem().CommEventsEnabled);
    QVERIFY(!m.port.IsOpen());
}

} // namespace

class TestConnectForm : public QObject {
    Q_OBJECT
private slots:
    void handshakeSeatsBothBoards_data();
    void handshakeSeatsBothBoards();
    void equalNamesEndTheCallOnBoth();
    void cancelAndDisconnect_data();
    void cancelAndDisconnect();
    void stageTimeOuts_data();
    void stageTimeOuts();
    void handshakeOverBuiltInModems();
    void beginRematchOnTheLineStillUp();
    void aPeerCannotSeatItsOwnBoard();
    void finalResultsEndTheAttemptAtOnce_data();
    void finalResultsEndTheAttemptAtOnce();
    void builtInModemFailuresAreToldAtOnce();
    void aCallThatDropsBeforeSeatingLeavesTheAnswererWaiting_data();
    void aCallThatDropsBeforeSeatingLeavesTheAnswererWaiting();
    void anAttemptThatTimedOutAnswersAgain();
    void fieldHandlers();
    void dialString_data();
    void dialString();
    void blankFieldsRefuseConnect();
};

void TestConnectForm::handshakeSeatsBothBoards_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("computers");
    QTest::addColumn<QList<double>>("draws");
    QTest::addColumn<QString>("youAreFirst");
    QTest::addColumn<QString>("playerOrder");
    QTest::addColumn<QString>("seats");
    QTest::addColumn<bool>("callerRolls");
    QTest::addColumn<bool>("answererRolls");

    QTest::newRow("caller first") << 0 << 0 << QList<double>{} << "YouAreFirst=NN" << "PlayerOrder=212"
                                  << "Alice Bob |Alice=0|Bob=0" << true << false;
    QTest::newRow("receiver first, two computers")
        << 1 << 2 << QList<double>{} << "YouAreFirst=YN" << "PlayerOrder=421CC"
        << "Bob Alice Computer1(C) Computer2(C) |Bob=0|Alice=0|Computer1=0|Computer2=0" << false << true;
    // Seats drawn 2, 1: the answerer first.
    QTest::newRow("random, answerer drawn first") << 2 << 0 << QList<double>{0.6, 0.1} << "YouAreFirst=YY"
                                                  << "PlayerOrder=221" << "Bob Alice |Bob=0|Alice=0" << false
                                                  << true;
    // Seats drawn 3, 2, then 1 after a draw that hits a taken seat: a computer first, no one rolls.
    QTest::newRow("random, computer drawn first")
        << 2 << 1 << QList<double>{0.7, 0.4, 0.5, 0.1} << "YouAreFirst=NY" << "PlayerOrder=3C21"
        << "Computer1(C) Bob Alice |Computer1=0|Bob=0|Alice=0" << false << false;
    QTest::newRow("random, caller drawn first")
        << 2 << 0 << QList<double>{0.1, 0.9} << "YouAreFirst=NY" << "PlayerOrder=212" << "Alice Bob |Alice=0|Bob=0"
        << true << false;
}

void TestConnectForm::handshakeSeatsBothBoards()
{
    QFETCH(int, order);
    QFETCH(int, computers);
    QFETCH(QList<double>, draws);
    QFETCH(QString, youAreFirst);
    QFETCH(QString, playerOrder);
    QFETCH(QString, seats);
    QFETCH(bool, callerRolls);
    QFETCH(bool, answererRolls);

    ConnectPair line;
    line.caller.settings.WriteSetting("Modem", "PlayerOrder", std::to_string(order));
    line.caller.settings.WriteSetting("Modem", "ComputerPlayers", std::to_string(computers));
    for (double d : draws) line.caller.random.values.push_back(d);
    // A board left from an earlier game, to be sure seating clears it.
    line.answerer.state().Players[0].Score = 400;

    line.Connect();
    line.Pass(100);
    QVERIFY(line.caller.state().ModemGame && line.answerer.state().ModemGame);
    line.Pass(20000);

    const std::vector<std::string> callerSent{youAreFirst.toStdString(), "OpponentName=Alice",
                                              playerOrder.toStdString(), "ReadyToBegin"};
    QCOMPARE(line.caller.host.sent, callerSent);
    QCOMPARE(line.answerer.host.sent, (std::vector<std::string>{"OpponentName=Bob", "ReadyToBegin"}));
    QVERIFY(line.caller.random.values.empty());

    for (ConnectMachine* m : {&line.caller, &line.answerer}) {
        const GameState& s = m->state();
        QCOMPARE(QString::fromStdString(Seats(s)), seats);
        QVERIFY(m->form.ConnectCompleted());
        QVERIFY(m->form.closed() && m->form.closesPlayersDialog());
        QVERIFY(!AnyStageRuns(m->form));
        QVERIFY(s.ModemGame && s.menus.modemMenuVisible && s.connectedVisible);
        QVERIFY(s.timer(TimerId::GetModemMessage).enabled());
        QCOMPARE(s.CurrentPlayer, int16_t(0));
        QCOMPARE(s.RandomPlayerOrder, std::string(order == 2 ? "Y" : "N"));
        QVERIFY(s.FirstPlayerAnnouncePending);
        QVERIFY(m->host.script.messages.empty());
        QVERIFY(m->port.IsOpen());
    }
    QCOMPARE(line.caller.state().connectedText, std::string("(Connected to Bob)"));
    QCOMPARE(line.answerer.state().connectedText, std::string("(Connected to Alice)"));
    QVERIFY(line.caller.state().IsCaller && !line.answerer.state().IsCaller);
    QCOMPARE(line.caller.state().buttons.cmdRollEnabled, callerRolls);
    QCOMPARE(line.answerer.state().buttons.cmdRollEnabled, answererRolls);
    QCOMPARE(line.caller.state().LocalGoesFirst, std::string(callerRolls ? "Y" : "N"));
    QCOMPARE(line.answerer.state().LocalGoesFirst, std::string(answererRolls ? "Y" : "N"));
}

void TestConnectForm::equalNamesEndTheCallOnBoth()
{
    ConnectPair line("Alice", "Alice");
    line.Connect();
    line.Pass(20000);
    for (ConnectMachine* m : {&line.caller, &line.answerer}) {
        QVERIFY(Shown(m->host, "Both players are named Alice"));
        QVERIFY(Shown(m->host, "Disconnected from Alice"));
        QVERIFY(!m->state().ModemGame);
        QVERIFY(!m->form.ConnectCompleted());
        QVERIFY(!m->port.IsOpen());
        QVERIFY(!m->form.timer(ConnectTimer::ReadyToBegin).enabled());
    }
    // The caller never got as far as the seat order.
    QCOMPARE(line.caller.host.sent.size(), std::size_t(2));
}

void TestConnectForm::cancelAndDisconnect_data()
{
    QTest::addColumn<bool>("carrier");
    QTest::addColumn<bool>("disconnect");  // Disconn&ect in place of Cancel
    QTest::newRow("cancel before the carrier") << false << false;
    QTest::newRow("cancel during the exchange") << true << false;
    QTest::newRow("disconnect before the carrier") << false << true;
}

void TestConnectForm::cancelAndDisconnect()
{
    QFETCH(bool, carrier);
    QFETCH(bool, disconnect);
    ConnectPair line;
    ConnectMachine& m = line.caller;
    m.form.Load();
    m.form.ClickConnect();
    QVERIFY(!m.form.controls().connect && !m.form.controls().cancel);
    line.Pass(1100 + 4900);
    QVERIFY(m.form.controls().connect && m.form.controls().cancel);  // abandonable after 5 s
    QCOMPARE(m.form.connectCaption(), std::string("Disconn&ect"));
    if (carrier) {
        m.port.SetCarrier(true);
        line.Pass(200);
        QVERIFY(m.state().ModemGame);
        QVERIFY(m.form.timer(ConnectTimer::GetOpponentName).enabled());
    }
    if (disconnect)
        m.form.ClickConnect();
    else
        m.form.ClickCancel();

    CheckAtStart(m);
    QCOMPARE(m.form.closed(), !disconnect);
    QCOMPARE(Shown(m.host, "Disconnected from opponent"), carrier);
    QVERIFY(!m.state().ModemGame);
    // Nothing runs on afterwards.
    line.Pass(70000);
    QCOMPARE(m.host.script.messages.size(), std::size_t(carrier ? 1 : 0));
}

void TestConnectForm::stageTimeOuts_data()
{
    QTest::addColumn<bool>("carrier");
    QTest::addColumn<int>("stageMs");
    QTest::newRow("no carrier in 60 s") << false << 1000 + 60000;
    QTest::newRow("no name in 45 s") << true << 1000 + 100 + 45000;
}

void TestConnectForm::stageTimeOuts()
{
    QFETCH(bool, carrier);
    QFETCH(int, stageMs);
    // The caller alone: the other machine never answers.
    ConnectMachine m("Alice", true);
    m.form.Load();
    m.form.ClickConnect();
    m.Pass(1000);
    if (carrier) m.port.SetCarrier(true);
    m.Pass(stageMs - 1000 - 100);
    QVERIFY(m.host.script.messages.empty());
    m.Pass(100);
    QCOMPARE(m.host.texts(), (std::vector<std::string>{"Could not make connection."}));
    QCOMPARE(m.host.script.messages[0].title, std::string("Could Not Connect"));
    CheckAtStart(m);
    QVERIFY(!m.form.closed());
}

void TestConnectForm::handshakeOverBuiltInModems()
{
    HayesConnectPair line;
    line.caller.settings.WriteSetting("Modem", "PlayerOrder", "1");
    line.caller.settings.WriteSetting("Modem", "ComputerPlayers", "2");
    for (ConnectMachine* m : {&line.answerer, &line.caller}) {
        m->form.Load();
        m->form.ClickConnect();
    }
    line.Pass(40000);
    QCOMPARE(line.caller.host.sent,
             (std::vector<std::string>{"YouAreFirst=YN", "OpponentName=Alice", "PlayerOrder=421CC", "ReadyToBegin"}));
    const std::string seats = "Bob Alice Computer1(C) Computer2(C) |Bob=0|Alice=0|Computer1=0|Computer2=0";
    for (ConnectMachine* m : {&line.caller, &line.answerer}) {
        QCOMPARE(Seats(m->state()), seats);
        QVERIFY(m->form.ConnectCompleted() && m->state().ModemGame);
        QVERIFY(m->host.script.messages.empty());
    }
    QVERIFY(line.callerModem.CDHolding() && line.answererModem.CDHolding());
    QVERIFY(!line.caller.state().buttons.cmdRollEnabled && line.answerer.state().buttons.cmdRollEnabled);

    // The caller hangs up: the answerer's modem loses its carrier and modem play ends there.
    line.caller.game.MenuDisconnect();
    line.Pass(1000);
    QVERIFY(!line.answerer.state().ModemGame);
    QVERIFY(Shown(line.answerer.host, "Disconnected from Alice"));
}

void TestConnectForm::beginRematchOnTheLineStillUp()
{
    ConnectPair line;
    line.Connect();
    line.Pass(20000);
    QVERIFY(line.caller.form.ConnectCompleted() && line.answerer.form.ConnectCompleted());
    const std::size_t callerWrites = line.caller.port.written.size();
    const std::size_t answererWrites = line.answerer.port.written.size();
    // The game ends and both play again: the end of the game forgets the exchange.
    for (ConnectMachine* m : {&line.caller, &line.answerer}) {
        GameState& s = m->state();
        s.OpponentName.clear();
        s.LocalName.clear();
        s.LocalGoesFirst.clear();
        s.RandomPlayerOrder.clear();
        m->game.modem().PlayerOrderKnown = m->game.modem().OpponentReady = false;
        s.timer(TimerId::GetModemMessage).SetEnabled(false);
        m->host.sent.clear();
    }
    // The caller seats the second game the other way round and presses Be&gin; the answerer 10 s later.
    ConnectForm callerAgain(line.caller.game), answererAgain(line.answerer.game);
    ConnectClock callerClock(callerAgain), answererClock(answererAgain);
    line.caller.settings.WriteSetting("Modem", "PlayerOrder", "1");
    callerAgain.Load();
    QCOMPARE(callerAgain.connectCaption(), std::string("Be&gin"));
    QVERIFY(!callerAgain.controls().setup && !callerAgain.controls().mode && !callerAgain.controls().port);
    QVERIFY(callerAgain.controls().playerOrder && callerAgain.controls().name);
    callerAgain.ClickConnect();
    QCOMPARE(callerAgain.status(), std::string("Reconnecting..."));
    auto pass = [&](int ms) {
        for (int t = 0; t < ms; t += 50) {
            callerClock.Advance(50);
            line.caller.clock.Advance(50);
            answererClock.Advance(50);
            line.answerer.clock.Advance(50);
        }
    };
    pass(10000);
    answererAgain.Load();
    answererAgain.ClickConnect();
    pass(20000);

    QCOMPARE(line.caller.host.sent,
             (std::vector<std::string>{"YouAreFirst=YN", "OpponentName=Alice", "PlayerOrder=221", "ReadyToBegin"}));
    for (ConnectMachine* m : {&line.caller, &line.answerer}) {
        QCOMPARE(Seats(m->state()), std::string("Bob Alice |Bob=0|Alice=0"));
        QVERIFY(m->state().ModemGame && m->state().timer(TimerId::GetModemMessage).enabled());
        QVERIFY(m->host.script.messages.empty());
    }
    QVERIFY(callerAgain.ConnectCompleted() && answererAgain.ConnectCompleted());
    QVERIFY(line.answerer.state().buttons.cmdRollEnabled && !line.caller.state().buttons.cmdRollEnabled);
    // No modem command on the line that stayed up: only the frames went out.
    for (std::size_t i = callerWrites; i < line.caller.port.written.size(); ++i)
        QVERIFY(line.caller.port.written[i].rfind("zxzStartKestroxzx", 0) == 0);
    QCOMPARE(line.answerer.port.written.size(), answererWrites + 2);
}

// A calling peer of its own making: its moves before the seating are dropped and
// told, the board is seated clean whatever it showed, and "YouAreFirst=" cannot
// give Roll to the answering machine when the seat order puts the caller first.
void TestConnectForm::aPeerCannotSeatItsOwnBoard()
{
    ConnectMachine bob("Bob", false);
    GameState& s = bob.state();
    // What a finished game leaves: a final round, points on the table, a die set
    // aside, a pacing timer running.
    s.FinalRoundPlayer = 1;
    s.TurnScore = 750;
    s.board.dice[2].state = DieState::Dead;
    s.timer(TimerId::SpaceModemRolling).SetEnabled(true);
    bob.form.Load();
    bob.form.ClickConnect();
    bob.Pass(1100);
    bob.port.SetCarrier(true);
    bob.Pass(200);
    for (const char* body : {"YouAreFirst=YN", "OpponentName=Alice", "SCORE=15000", "ROLL=123456F", "DIECLICK=0",
                             "PlayerOrder=212", "ReadyToBegin"})
        bob.port.SendFromFarEnd(GameFrameOf(body));
    bob.Pass(10000);

    QVERIFY(bob.form.ConnectCompleted());
    QCOMPARE(Seats(s), std::string("Alice Bob |Alice=0|Bob=0"));
    QCOMPARE(s.ModemSeats, std::string("12"));
    QCOMPARE(s.LocalGoesFirst, std::string("N"));
    QVERIFY(!s.buttons.cmdRollEnabled && !s.buttons.cmdScoreEnabled && !s.buttons.cmdContinueEnabled);
    QCOMPARE(s.FinalRoundPlayer, int16_t(-1));
    QCOMPARE(s.TurnScore, int16_t(0));
    QCOMPARE(s.CurrentPlayer, int16_t(0));
    for (const Die& die : s.board.dice) QVERIFY(die.state == DieState::RollAgain && !die.kept);
    QVERIFY(!s.timer(TimerId::SpaceModemRolling).enabled());
    QCOMPARE(bob.host.modemMessages,
             (std::vector<std::string>{
                 "The other machine sent \"SCORE=15000\" before the game was seated; it was ignored.",
                 "The other machine sent \"ROLL=123456F\" before the game was seated; it was ignored.",
                 "The other machine sent \"DIECLICK=0\" before the game was seated; it was ignored."}));
    // Once seated, Alice's moves are replayed.
    bob.random.PushFaces({1, 1, 1, 1, 1, 1});
    bob.port.SendFromFarEnd(GameFrameOf("ROLL=522336F"));
    bob.Pass(800);
    QCOMPARE(s.TurnScore, int16_t(50));
}

// The modem's final answer to the dial or answer command ends the attempt at
// once: the dialog is back at its start, the status line keeps the modem's
// words, and a box says what happened. The echo of the command, an OK and a line
// not yet ended are no such answer.
void TestConnectForm::finalResultsEndTheAttemptAtOnce_data()
{
    QTest::addColumn<bool>("call");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("box");
    const QString cr = "\r\n";
    QTest::newRow("busy") << true << "0" << "ATDT 555 0199\r" + cr + "BUSY" + cr << "BUSY" << "The line is busy.";
    QTest::newRow("no answer") << true << "0" << cr + "NO ANSWER" + cr << "NO ANSWER"
                               << "Nobody answered at 555 0199.";
    QTest::newRow("no carrier, lower case") << true << "0" << cr + " no carrier " + cr << "NO CARRIER"
                                            << "No modem answered at 555 0199.";
    QTest::newRow("no dial tone") << true << "0" << cr + "NO DIAL TONE" + cr << "NO DIALTONE"
                                  << "The modem hears no dial tone.  Check that it is connected to the telephone line.";
    QTest::newRow("dial refused") << true << "0" << cr + "ERROR" + cr << "ERROR"
                                  << "The modem refused to dial 555 0199 (ERROR).";
    QTest::newRow("answering refused") << false << "0" << cr + "ERROR" + cr << "ERROR"
                                       << "The modem refused the command to answer calls (ERROR).";
    QTest::newRow("answer port taken") << false << "4" << "ERROR\r" << "ERROR"
        << "Calls cannot be answered on port 29870: another program is using it, or this machine does not allow "
           "it.  Close that program, or choose another port as \"AnswerPort\" in the \"Modem\" section of the "
           "settings file.";
    QTest::newRow("echo and OK") << true << "0" << "ATDT 555 0199\r" + cr + "OK" + cr << "" << "";
    QTest::newRow("answering, a ring that never connected") << false << "0" << cr + "RING" + cr + cr + "NO CARRIER" + cr
                                                            << "" << "";
    QTest::newRow("a line not yet ended") << true << "0" << cr + "BUSY" << "" << "";
}

void TestConnectForm::finalResultsEndTheAttemptAtOnce()
{
    QFETCH(bool, call);
    QFETCH(QString, port);
    QFETCH(QString, received);
    QFETCH(QString, status);
    QFETCH(QString, box);
    ConnectMachine m("Alice", call);
    m.settings.WriteSetting("Modem", "COMPort", port.toStdString());
    m.form.Load();
    m.form.ClickConnect();
    m.Pass(1100);  // the set-up strings, then the dial or answer command
    QVERIFY(m.form.timer(ConnectTimer::Connect).enabled());
    m.port.SendFromFarEnd(received.toStdString());
    m.Pass(300);
    if (box.isEmpty()) {
        QVERIFY(m.form.timer(ConnectTimer::Connect).enabled());
        QVERIFY(m.host.script.messages.empty());
        return;
    }
    CheckAtStart(m);
    QCOMPARE(QString::fromStdString(m.form.status()), status);
    QVERIFY(m.form.statusVisible());
    QCOMPARE(m.host.script.messages.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(m.host.script.messages[0].text), box);
    QCOMPARE(m.host.script.messages[0].title, std::string("Could Not Connect"));
}

// The built-in modem gives its answer at once: a call to a host where nothing
// listens ends with "NO ANSWER", to a name that does not resolve with "NO
// CARRIER", to a host that answers and hangs up at once with "CONNECT" then "NO
// CARRIER" (told as such, not as a busy line), and an answer port that another
// program holds with "ERROR".
void TestConnectForm::builtInModemFailuresAreToldAtOnce()
{
    for (const char* host : {"bob.example", "nobody.example"}) {
        HayesConnectPair line;
        line.caller.settings.WriteSetting("Modem", "PhoneNumber", host);
        line.caller.form.Load();
        line.caller.form.ClickConnect();
        line.Pass(2000);
        const bool refused = std::string(host) == "bob.example";
        QCOMPARE(line.caller.form.status(), std::string(refused ? "NO ANSWER" : "NO CARRIER"));
        QCOMPARE(line.caller.host.texts(),
                 (std::vector<std::string>{(refused ? "Nobody answered at " : "No modem answered at ") +
                                           std::string(host) + "."}));
    }
    {
        // A listener that accepts and hangs up at once, without a word.
        struct HangsUp : NetworkEvents {
            Network* network = nullptr;
            void OnConnected(ConnectionId) override {}
            void OnDialFailed(ConnectionId, DialFailure) override {}
            void OnIncoming(ConnectionId id) override { network->Close(id); }
            void OnData(ConnectionId, const std::string&) override {}
            void OnClosed(ConnectionId) override {}
        } hangsUp;
        HayesConnectPair line;
        std::unique_ptr<Network> rude = line.net.NewEndpoint({"rude.example"});
        hangsUp.network = rude.get();
        rude->SetEvents(&hangsUp);
        QVERIFY(rude->Listen(29870));
        line.caller.settings.WriteSetting("Modem", "PhoneNumber", "rude.example");
        line.caller.form.Load();
        line.caller.form.ClickConnect();
        line.Pass(3000);
        QCOMPARE(line.caller.form.status(), std::string("NO CARRIER"));
        QCOMPARE(line.caller.host.texts(),
                 std::vector<std::string>{"The other machine at rude.example answered and hung up."});
    }
    HayesConnectPair line;
    std::unique_ptr<Network> other = line.net.NewEndpoint({"bob.example"});
    QVERIFY(other->Listen(29870));
    line.answerer.settings.WriteSetting("Modem", "COMPort", "4");
    line.answerer.form.Load();
    line.answerer.form.ClickConnect();
    line.Pass(2000);
    QCOMPARE(line.answerer.form.status(), std::string("ERROR"));
    QCOMPARE(line.answerer.host.texts().size(), std::size_t(1));
    QVERIFY(line.answerer.host.texts()[0].rfind("Calls cannot be answered on port 29870:", 0) == 0);
    CheckAtStart(line.answerer);
}

// A call answered on the built-in modem that drops before the game is seated (a
// port scan: connect, then close) puts the answering dialog back to waiting,
// still listening, with no disconnection box, however short the call: when the
// dialog saw the carrier, its status line no longer said it waits meanwhile;
// when the call came and went between two of its ticks, it never knew. Then the
// real caller gets through.
void TestConnectForm::aCallThatDropsBeforeSeatingLeavesTheAnswererWaiting_data()
{
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("standMs");  // how long each call stands once connected
    QTest::newRow("seen by the dialog, twice") << 2 << 4000;
    QTest::newRow("closed at once") << 1 << 0;
    QTest::newRow("closed after 50 ms") << 3 << 50;
    QTest::newRow("300 in a tight loop") << 300 << 0;
}

void TestConnectForm::aCallThatDropsBeforeSeatingLeavesTheAnswererWaiting()
{
    QFETCH(int, calls);
    QFETCH(int, standMs);
    struct Scanner : NetworkEvents {
        bool connected = false;
        void OnConnected(ConnectionId) override { connected = true; }
        void OnDialFailed(ConnectionId, DialFailure) override {}
        void OnIncoming(ConnectionId) override {}
        void OnData(ConnectionId, const std::string&) override {}
        void OnClosed(ConnectionId) override {}
    } scanner;
    HayesConnectPair line;
    std::unique_ptr<Network> scanEnd = line.net.NewEndpoint({"scan.example"});
    scanEnd->SetEvents(&scanner);
    line.answerer.form.Load();
    line.answerer.form.ClickConnect();
    line.Pass(2000);
    QCOMPARE(line.answerer.form.status(), std::string("Waiting for call..."));
    const bool seen = standMs >= 1000;
    for (int scan = 0; scan < calls; ++scan) {
        const ConnectionId id = scanEnd->Dial("bob.example", 29870);
        // The modems and the network alone: the dialogs' ticks come later.
        for (int ms = 0; ms < 100 && !scanner.connected; ++ms) line.modems.Advance(1);
        QVERIFY(scanner.connected);
        if (seen) {
            line.Pass(standMs);  // the ring, the answer, the carrier
            QVERIFY(line.answererModem.CDHolding());
            QCOMPARE(line.answerer.form.status(), std::string("Connecting..."));
        } else {
            line.modems.Advance(standMs);
        }
        scanEnd->Close(id);
        scanner.connected = false;
        if (seen || scan + 1 == calls) line.Pass(2000);
        else line.modems.Advance(2);
        if (seen || scan + 1 == calls) {
            QCOMPARE(line.answerer.form.status(), std::string("Waiting for call..."));
            QVERIFY(line.answerer.form.timer(ConnectTimer::Connect).enabled());
        }
        QVERIFY(!line.answerer.state().ModemGame);
        QVERIFY(line.answerer.host.script.messages.empty());
        QVERIFY(line.answererModem.IsOpen() && line.answererModem.listening());
    }
    line.caller.form.Load();
    line.caller.form.ClickConnect();
    line.Pass(40000);
    QVERIFY(line.caller.form.ConnectCompleted() && line.answerer.form.ConnectCompleted());
    QCOMPARE(Seats(line.answerer.state()), Seats(line.caller.state()));
}

// A caller that connects and never finishes the exchange: once the attempt
// has timed out, Connect answers again at once (no "Reconnecting...", the
// modem listening) and the real caller gets through; Cancel after such an
// attempt tells of no disconnection.
void TestConnectForm::anAttemptThatTimedOutAnswersAgain()
{
    for (const bool cancel : {false, true}) {
        HayesConnectPair line;
        std::unique_ptr<Network> mute = line.net.NewEndpoint({"mute.example"});
        struct Silent : NetworkEvents {
            void OnConnected(ConnectionId) override {}
            void OnDialFailed(ConnectionId, DialFailure) override {}
            void OnIncoming(ConnectionId) override {}
            void OnData(ConnectionId, const std::string&) override {}
            void OnClosed(ConnectionId) override {}
        } silent;
        mute->SetEvents(&silent);
        line.answerer.form.Load();
        line.answerer.form.ClickConnect();
        line.Pass(2000);
        mute->Dial("bob.example", 29870);
        line.Pass(2000);
        QCOMPARE(line.answerer.form.status(), std::string("Connecting..."));
        line.Pass(kExchangeTimeoutTicks * 100 + 1000);
        QCOMPARE(line.answerer.host.texts(), std::vector<std::string>{"Could not make connection."});
        if (cancel) {
            line.answerer.form.ClickCancel();
            QCOMPARE(line.answerer.host.texts(), std::vector<std::string>{"Could not make connection."});
            QVERIFY(!line.answerer.state().ModemGame);
            continue;
        }
        line.answerer.form.ClickConnect();
        line.Pass(2000);
        QCOMPARE(line.answerer.form.status(), std::string("Waiting for call..."));
        QVERIFY(line.answererModem.listening());
        line.caller.form.Load();
        line.caller.form.ClickConnect();
        line.Pass(40000);
        QVERIFY(line.caller.form.ConnectCompleted() && line.answerer.form.ConnectCompleted());
        QCOMPARE(Seats(line.answerer.state()), Seats(line.caller.state()));
    }
}

void TestConnectForm::fieldHandlers()
{
    ConnectMachine m("Alice", true);
    m.form.Load();
    m.form.SetName("Bartholomew-Smithers");
    QCOMPARE(m.form.name(), std::string("Bartholomew-Smi"));
    m.form.SetName("Jos\xc3\xa9 \xc3\x81lvarez-Nu\xc3\xb1" "ez");  // 15 letters kept, not 15 bytes
    QCOMPARE(m.form.name(), std::string("Jos\xc3\xa9 \xc3\x81lvarez-Nu"));
    const std::string thirty(30, '5');
    m.form.SetPhone(thirty);
    QCOMPARE(m.form.phone(), thirty);
    m.form.SetPhone(thirty + "7");
    QCOMPARE(m.form.phone(), thirty);
    m.form.SetPhone("555\r+++ATH0\r");  // nothing typed can end the dial command
    QCOMPARE(m.form.phone(), std::string("555+++ATH0"));

    QVERIFY(m.form.controls().callWaiting);
    m.form.SelectDial(1);
    QVERIFY(!m.form.controls().callWaiting && m.form.controls().dial);
    m.form.SelectDial(0);
    m.form.SelectMode(1);
    const ConnectControls& c = m.form.controls();
    QVERIFY(!c.computerPlayers && !c.playerOrder && !c.phone && !c.dial && !c.callWaiting);
    m.form.SelectMode(0);
    QVERIFY(c.computerPlayers && c.playerOrder && c.phone && c.dial && c.callWaiting);
    m.form.SelectPort(9);  // outside the list: nothing changes
    QCOMPARE(m.form.portIndex(), 0);
    // On "Internet" the speed and the way of dialling are closed, their choices kept.
    m.form.SelectDial(1);
    m.form.SelectBaud(1);
    m.form.SelectPort(4);
    QVERIFY(!c.baud && !c.dial && !c.callWaiting && c.phone && c.port);
    QCOMPARE(m.form.dialIndex(), 1);
    QCOMPARE(m.form.baudIndex(), 1);
    m.form.SelectMode(1);
    m.form.SelectMode(0);
    QVERIFY(!c.baud && !c.dial && !c.callWaiting);
    m.form.SelectPort(0);
    QVERIFY(c.baud && c.dial && !c.callWaiting);
    m.form.SelectDial(0);
    m.form.SelectBaud(3);
    QVERIFY(c.callWaiting);

    // A stored position outside its list is reported and the default stays.
    ConnectMachine bad("Alice", true);
    bad.settings.WriteSetting("Modem", "BaudRate", "7");
    bad.form.Load();
    QCOMPARE(bad.form.baudIndex(), 3);
    QCOMPARE(bad.host.texts(), (std::vector<std::string>{"Error: 9.  Subscript out of range"}));

    // Connect stores the nine settings.
    m.form.SelectBaud(1);
    m.form.SelectComputerPlayers(3);
    m.form.SetCallWaiting(true);
    m.form.ClickConnect();
    QCOMPARE(m.settings.ReadSetting("Modem", "BaudRate", ""), std::string("1"));
    QCOMPARE(m.settings.ReadSetting("Modem", "ComputerPlayers", ""), std::string("3"));
    QCOMPARE(m.settings.ReadSetting("Modem", "CallWaiting", ""), std::string("1"));
    QCOMPARE(m.settings.ReadSetting("Modem", "Name", ""), std::string("Jos\xc3\xa9 \xc3\x81lvarez-Nu"));
    QCOMPARE(m.port.Settings(), std::string("9600,n,8,1"));
}

void TestConnectForm::dialString_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("dial");
    QTest::addColumn<bool>("callWaiting");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("status");
    QTest::newRow("tone") << 0 << 0 << false << "ATDT 555 0199\r" << "";
    QTest::newRow("tone, call waiting") << 0 << 0 << true << "ATDT *70,555 0199\r" << "";
    QTest::newRow("pulse, call waiting ignored") << 0 << 1 << true << "ATDP 555 0199\r" << "";
    QTest::newRow("answer") << 1 << 0 << false << "AT S0=1 S7=30\r" << "Waiting for call...";
}

void TestConnectForm::dialString()
{
    QFETCH(int, mode);
    QFETCH(int, dial);
    QFETCH(bool, callWaiting);
    QFETCH(QString, command);
    QFETCH(QString, status);
    ConnectMachine m("Alice", true);
    m.form.Load();
    m.form.SelectMode(mode);
    m.form.SelectDial(dial);
    m.form.SetCallWaiting(callWaiting);
    m.form.ClickConnect();
    QCOMPARE(m.port.written.back(), std::string("AT&F&C1&D2X4\r\n"));
    m.Pass(950);
    QVERIFY(!m.form.statusVisible());
    m.Pass(50);
    QCOMPARE(QString::fromStdString(m.port.written.back()), command);
    QVERIFY(m.form.statusVisible());
    if (!status.isEmpty()) QCOMPARE(QString::fromStdString(m.form.status()), status);
    QVERIFY(m.form.timer(ConnectTimer::Connect).enabled());
}

void TestConnectForm::blankFieldsRefuseConnect()
{
    ConnectMachine m("", true);
    m.form.Load();
    m.form.ClickConnect();
    QCOMPARE(m.host.script.messages.back().title, std::string("Name cannot be blank"));
    QCOMPARE(m.form.focus(), ConnectFocus::Name);
    m.form.SetName("Alice");
    m.form.SetPhone("");
    m.form.ClickConnect();
    QCOMPARE(m.host.script.messages.back().title, std::string("Phone number cannot be blank"));
    QCOMPARE(m.form.focus(), ConnectFocus::Phone);
    QVERIFY(!m.port.IsOpen() && m.port.opens == 0);
    // In Answer mode the phone box may stay empty.
    m.form.SelectMode(1);
    m.form.ClickConnect();
    QCOMPARE(m.host.script.messages.size(), std::size_t(2));
    QVERIFY(m.port.IsOpen());
}

QTEST_MAIN(TestConnectForm)
#include "test_connect_form.moc"
