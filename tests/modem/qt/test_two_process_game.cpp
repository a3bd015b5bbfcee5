// Guards modem games between two separate copies of the program over real TCP
// on loopback, IPv4 and IPv6: run with no arguments (as ctest does), the test
// starts this program twice, once to answer on the "Internet" port and once to
// dial "host:port" through the connection dialog. Each copy is one real main
// window with its own store and dice that always show 1; it plays its own
// human (Stop/Score when enabled, else Roll, else Continue) and prints its final
// scores when the final standings show. Between games it answers Yes, and the
// next game goes through the connection dialog again ("Be&gin") with the call
// kept: the three games end by the answering human's last bank, the calling
// human's bust and a computer's bust (from the second game on, dice thrown in
// the final round score nothing), so that each copy in turn meets the game's
// end in a frame of the other. After the last game it answers No once the test
// says both copies show the standings (a No hangs up at once, and a copy that
// loses the carrier before its next modem poll never replays the last bank).
// Both copies must print the same scores, and someone must have won.
#include "copy_controls.h"
#include "dialogs/qt/players_dialog.h"
#include "dialogs/qt/standings_window.h"
#include "game/qt/main_window.h"
#include "modem/qt/connect_dialog.h"
#include "modem/qt/modem_ports.h"
#include "modem/remote_play.h"
#include "settings/qt/qt_settings_store.h"

#include <QApplication>
#include <QComboBox>
#include <QSocketNotifier>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <unistd.h>

using namespace kestro;
using namespace kestro::test;

namespace {

constexpr int kChildLimitMs = 100000;  // a copy gives up after this (and says where it stood)
constexpr int kGameLimitMs = 120000;   // the test kills both copies after this

// Every die shows 1 and every other draw takes the first choice, but for a
// computer player's rolls and, with `busts` set, the rolls of the final round:
// they throw 2, 3, 4, 6, 2, 3 (and keep them: the draw that could turn the last
// die into a 5 gives 2), which scores nothing.
class ScriptedDice : public RandomSource {
public:
    double NextDouble() override
    {
        if (!state || !(ComputerToMove() || (busts && state->FinalRoundPlayer != -1))) return 0.01;
        static constexpr int kFaces[] = {2, 3, 4, 6, 2, 3, 2};
        int drawn = 0;  // dice of this roll drawn so far
        for (int16_t count : state->FaceCount) drawn += count;
        return (kFaces[std::clamp(drawn, 0, 6)] - 1) / 6.0 + 0.01;
    }
    void Seed(uint64_t) override {}
    void SeedFromClock() override {}
    bool ComputerToMove() const
    {
        const int current = state->CurrentPlayer;
        return current >= 0 && current < int(state->Players.size()) && state->Players[current].Kind == kComputer;
    }
    const GameState* state = nullptr;
    bool busts = false;
};

// The seat order and computer players the calling copy chooses for each game.
struct GameSetup {
    const char* order;
    const char* computers;
};
constexpr GameSetup kGames[] = {{"Caller goes first", "0"}, {"Receiver goes first", "0"}, {"Caller goes first", "1"}};

// One copy of the program: "answer <port> <family> <games>" or "call <host:port> <games>".
int RunCopy(QApplication& app, const QStringList& args)
{
    const bool answering = args.value(0) == "answer";
    const int games = std::clamp(args.value(answering ? 3 : 2).toInt(), 1, int(std::size(kGames)));
    QTemporaryDir dir;
    auto store = std::make_unique<QtSettingsStore>(dir.filePath("Kestro.ini"));
    store->WriteSetting("Modem", "Name", answering ? "Ann" : "Bob");
    store->WriteSetting("Modem", "ComputerPlayers", "0");
    store->WriteSetting("Modem", "PlayerOrder", "0");  // the caller goes first
    if (answering) store->WriteSetting("Modem", "AnswerPort", args.value(1).toStdString());
    store->WriteSetting("Messages", "ContinueMessageIsRandom", "False");
    store->WriteSetting("Messages", "KestroMessageIsRandom", "False");
    auto dice = std::make_unique<ScriptedDice>();
    ScriptedDice& scriptedDice = *dice;
    MainWindow window(std::move(store), std::move(dice));
    scriptedDice.state = &window.game().state();
    HostScript script;
    QtHost& host = window.host();
    host.setScript(&script);
    host.setSplashEnabled(false);

    bool finished = false;
    bool answerNo = false;
    int gamesEnded = 0;
    int connects = 0;
    QPointer<StandingsWindow> standingsShown;
    QPointer<ConnectDialog> connecting;
    host.setOnEnd([&] { app.exit(finished ? 0 : 3); });
    host.setPlayersDialogDriver([&](PlayersDialog& players) {
        // During a modem game the dialog goes to the connection dialog by itself.
        if (window.game().state().ModemGame) return;
        // When the line went down before this copy answered No, the game goes
        // on as a new game on this machine alone: this copy is done, so it exits.
        Find<QPushButton>(players, finished ? "cmdExit" : "cmdModem")->click();
    });
    host.setConnectDialogDriver([&](ConnectDialog& dialog) {
        connecting = &dialog;
        ++connects;
        if (connects == 1) {
            Choose(dialog, "cboMode", answering ? "Answer" : "Call");
            Choose(dialog, "cboCOM", "Internet");
            if (!answering) QTest::keyClicks(Find<QLineEdit>(dialog, "txtPhone"), args.value(1));
        }
        if (!answering) {
            Choose(dialog, "cboPlayerOrder", kGames[connects - 1].order);
            Choose(dialog, "cboComputerPlayers", kGames[connects - 1].computers);
        }
        Say(QString("CONNECT %1 %2").arg(connects).arg(Find<QPushButton>(dialog, "cmdConnect")->text()));
        Find<QPushButton>(dialog, "cmdConnect")->click();
    });
    host.setStandingsDriver([&](StandingsWindow& standings) {
        QString line = "FINAL";
        for (const PlayerRecord& p : window.game().state().Players)
            line += QString(" %1=%2").arg(QString::fromStdString(p.Name)).arg(p.Score);
        line += " WINNER=" + Find<QLabel>(standings, "lblWinner")->text().simplified().replace(' ', '_');
        Say(line);
        // From the second game on, the final round is played with dice that bust.
        scriptedDice.busts = ++gamesEnded >= 1;
        if (gamesEnded < games) {
            QTimer::singleShot(0, standings.refreshYesButton(), [button = standings.refreshYesButton()] {
                button->click();
            });
            return;
        }
        finished = true;
        standingsShown = &standings;
    });
    // The test says when both copies show their final standings; then each answers No.
    QSocketNotifier told(0, QSocketNotifier::Read);
    QObject::connect(&told, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const auto count = ::read(0, buffer, sizeof buffer);
        if (count <= 0) told.setEnabled(false);
        if (count > 0 && QByteArray(buffer, int(count)).contains("NO")) answerNo = true;
    });

    bool saidWaiting = false;
    bool acting = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const GameState& s = window.game().state();
        if (answering && !saidWaiting && connecting) {
            auto* status = Find<QLabel>(*connecting, "lblStatus");
            if (status->isVisible() && status->text().startsWith("Waiting for a call")) {
                saidWaiting = true;
                Say("WAITING " + args.value(2) + " " + status->text());
            }
        }
        if (answerNo && standingsShown) {
            answerNo = false;
            standingsShown->closeNoButton()->click();
        } else if (finished) {
            // No on the final standings hangs up; then this copy is done.
            if (!standingsShown && !s.ModemGame && !window.modemPorts().port().CDHolding()) app.exit(0);
        } else if (s.ModemGame && !QApplication::activeModalWidget() && PlayedHere(s, s.CurrentPlayer)) {
            PressThePlayButton(window, acting);
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        const GameState& s = window.game().state();
        QString line = QString("TIMEOUT modem=%1 cd=%2 current=%3 turn=%4 roll=%5 score=%6 cont=%7 modal=%8")
                           .arg(s.ModemGame).arg(window.modemPorts().port().CDHolding()).arg(s.CurrentPlayer)
                           .arg(s.TurnScore).arg(s.buttons.cmdRollEnabled).arg(s.buttons.cmdScoreEnabled)
                           .arg(s.buttons.cmdContinueEnabled)
                           .arg(QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName() : "-");
        for (const PlayerRecord& p : s.Players) line += QString(" %1=%2").arg(QString::fromStdString(p.Name)).arg(p.Score);
        for (const auto& m : script.messages) line += "\nBOX " + QString::fromStdString(m.title + ": " + m.text);
        Say(line);
        app.exit(2);
    });
    poll.start();
    limit.start(kChildLimitMs);
    window.Start();
    return app.exec();
}


// The highest score a final line names.
int BestScore(const QByteArray& line)
{
    int best = 0;
    for (const QByteArray& word : line.split(' ')) {
        const int eq = word.indexOf('=');
        if (eq > 0 && !word.startsWith("WINNER")) best = std::max(best, word.mid(eq + 1).toInt());
    }
    return best;
}

} // namespace

class TestTwoProcessGame : public QObject {
    Q_OBJECT
private slots:
    void twoCopiesPlayAGameToItsEnd_data();
    void twoCopiesPlayAGameToItsEnd();
    void eachEndingLeadsToTheNextGame();

private:
    // Runs the two copies for `games` games and answers No in the given order;
    // returns the final lines of each copy (answering, calling) in `lines`.
    void PlayGames(const QString& family, bool answererFirst, int games, QList<QByteArray> lines[2]);
};

void TestTwoProcessGame::PlayGames(const QString& family, bool answererFirst, int games, QList<QByteArray> lines[2])
{
    const bool v6 = family == "ipv6";
    // A free port: bound on the loopback address and released.
    int port = 0;
    {
        QTcpServer probe;
        if (!probe.listen(v6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost, 0)) {
            if (v6) QSKIP("no IPv6 here: ::1 cannot be bound");
            QFAIL("127.0.0.1 cannot be bound");
        }
        port = probe.serverPort();
    }
    const QString self = QCoreApplication::applicationFilePath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer clock;
    clock.start();
    const int limit = kGameLimitMs * games;

    RunningCopy answer, call;
    answer.process.setProcessEnvironment(env);
    call.process.setProcessEnvironment(env);
    answer.process.start(self, {"answer", QString::number(port), family, QString::number(games)});
    QVERIFY2(answer.process.waitForStarted(10000), qPrintable(answer.process.errorString()));
    // The caller dials once the answering copy waits for the call.
    QTRY_VERIFY_WITH_TIMEOUT(answer.read().contains("WAITING") || answer.done(), limit);
    QVERIFY2(!answer.done(), answer.out.constData());
    const QString address = v6 ? QString("[::1]:%1").arg(port) : QString("127.0.0.1:%1").arg(port);
    call.process.start(self, {"call", address, QString::number(games)});
    QVERIFY2(call.process.waitForStarted(10000), qPrintable(call.process.errorString()));

    const auto left = [&] { return int(std::max<qint64>(1000, limit - clock.elapsed())); };
    QTRY_VERIFY_WITH_TIMEOUT((answer.lines("FINAL ").size() == games && call.lines("FINAL ").size() == games) ||
                                 answer.done() || call.done(), left());
    // Both show the last final standings: one answers No and is gone, then the other.
    RunningCopy& first = answererFirst ? answer : call;
    RunningCopy& second = answererFirst ? call : answer;
    first.process.write("NO\n");
    QTRY_VERIFY_WITH_TIMEOUT(first.done(), left());
    second.process.write("NO\n");
    QTRY_VERIFY_WITH_TIMEOUT(answer.done() && call.done(), left());
    const QByteArray report = "answer: " + answer.out + answer.process.readAllStandardError() +
                              "\ncall: " + call.out + call.process.readAllStandardError();
    QVERIFY2(answer.process.exitStatus() == QProcess::NormalExit && answer.process.exitCode() == 0,
             report.constData());
    QVERIFY2(call.process.exitStatus() == QProcess::NormalExit && call.process.exitCode() == 0,
             report.constData());
    lines[0] = answer.lines("FINAL ");
    lines[1] = call.lines("FINAL ");
    QVERIFY2(lines[0].size() == games, report.constData());
    QCOMPARE(lines[0], lines[1]);
    // Each game went through the connection dialog: "&Connect" first, then "Be&gin".
    for (RunningCopy* copy : {&answer, &call}) {
        const QList<QByteArray> connects = copy->lines("CONNECT ");
        QCOMPARE(connects.size(), games);
        for (int g = 0; g < games; ++g)
            QCOMPARE(connects[g], QByteArray("CONNECT ") + QByteArray::number(g + 1) + (g ? " Be&gin" : " &Connect"));
    }
    qInfo("%d game(s) over %s in %lld ms", games, qPrintable(family), clock.elapsed());
}

void TestTwoProcessGame::twoCopiesPlayAGameToItsEnd_data()
{
    // Who answers No first: that copy hangs up, and the other one still shows
    // its standings when the line goes down.
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("answererFirst");
    QTest::newRow("IPv4, the answering copy leaves first") << "ipv4" << true;
    QTest::newRow("IPv6, the calling copy leaves first") << "ipv6" << false;
}

void TestTwoProcessGame::twoCopiesPlayAGameToItsEnd()
{
    QFETCH(QString, family);
    QFETCH(bool, answererFirst);
    QList<QByteArray> lines[2];
    PlayGames(family, answererFirst, 1, lines);
    if (lines[0].isEmpty()) return;  // skipped or failed
    // Someone banked past 15,000 and won.
    QVERIFY2(BestScore(lines[0][0]) >= 15000, lines[0][0].constData());
    QVERIFY2(lines[0][0].contains(" WINNER="), lines[0][0].constData());
}

// Three games with the call kept, each ended by another kind of last action and
// met by one copy in a frame of the other: Ann's bank (the calling copy replays
// it), Bob's bust (the answering copy replays it), the computer's bust (played on
// the calling copy, replayed on the answering one).
void TestTwoProcessGame::eachEndingLeadsToTheNextGame()
{
    QList<QByteArray> lines[2];
    PlayGames("ipv4", true, 3, lines);
    if (lines[0].isEmpty()) return;
    QCOMPARE(lines[0], (QList<QByteArray>{
        "FINAL Bob=16000 Ann=24000 WINNER=Ann_is_the_WINNER_!!",
        "FINAL Ann=16000 Bob=8000 WINNER=Ann_is_the_WINNER_!!",
        "FINAL Bob=16000 Ann=8000 Computer1=0 WINNER=Bob_is_the_WINNER_!!"}));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && (args.first() == "answer" || args.first() == "call")) return RunCopy(app, args);
    TestTwoProcessGame test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_two_process_game.moc"
