// Guards going on with a modem game after the connection between two separate
// copies of the program was cut from outside. Run with no arguments (as ctest
// does), the test starts this program twice: Ann answers on the "Internet" port
// and Bob calls through a relay of the test's own on loopback, which passes the
// bytes both ways. Every die shows 1; each copy plays its own human (Stop/Score
// when enabled, else Roll, else Continue) and keeps its game in a state folder of
// its own. Once Bob has banked his first 8,000 and Ann is to roll, both copies
// hold and say so with the digest of their boards; then the line goes, in one of
// three ways: the relay closes both connections; the relay floods Ann with chat
// frames as if from Bob (Ann closes the line); or the relay stops reading what
// Bob sends while Bob sends chat lines (Bob closes the line, since Ann's side no
// longer takes the game), and the relay closes what remains. Each copy shows the
// dropped line, saying why, and keeps its game; on the test's word Ann and then
// Bob start a new game, press Modem... and Connect as before, the relay passes
// the new call, both take the game up where it stood and play it to its end.
// Both must print the same final scores: no move was lost.
//
// Two more cuts leave one copy's last moves unheard by the other. The relay
// swallows what Ann sends while Ann rolls once more, then cuts. Or Bob's copy
// plays a computer player too: once its turn begins, the relay stops passing
// anything, even the close, Ann is killed, and Bob's computer moves on (its dice
// now low, so that the game soon ends) until the relay cuts Bob's line; Ann starts again on her state folder, answers Yes to the
// question at start-up and waits for the call. Each time the copy behind takes
// the moves it lacks when Bob calls again, and both go on from the same board.
// And after a cut, a stranger calling Ann first under Bob's name with a made-up
// offer is refused without a digest, and the real Bob still resumes.
#include "copy_controls.h"
#include "dialogs/qt/players_dialog.h"
#include "dialogs/qt/standings_window.h"
#include "game/qt/file_saved_game_store.h"
#include "game/qt/main_window.h"
#include "game/saved_game.h"
#include "modem/qt/connect_dialog.h"
#include "modem/modem_frames.h"
#include "modem/qt/modem_ports.h"
#include "settings/qt/qt_settings_store.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/socket.h>
#include <unistd.h>

using namespace kestro;
using namespace kestro::test;

namespace {

constexpr int kChildLimitMs = 100000;
constexpr int kTestLimitMs = 120000;
// A computer player's moves in a modem game are paced at its normal speed: a
// game with one takes longer.
constexpr int kComputerGameLimitMs = 300000;

// Every die shows 1, until the test says otherwise: then 2, 3, 4 and 6 in turn,
// which score little or nothing, so that a game with a computer player ends.
class OnesDice : public RandomSource {
public:
    double NextDouble() override
    {
        static constexpr double kLowFaces[] = {0.2, 0.4, 0.55, 0.9};
        return lowFaces ? kLowFaces[draws++ % 4] : 0.01;
    }
    void Seed(uint64_t) override {}
    void SeedFromClock() override {}
    bool lowFaces = false;

private:
    unsigned draws = 0;
};

// One copy: "answer <port>" or "call <host:port>", then how the line goes and,
// for a copy started again, the state folder of the one before.
int RunCopy(QApplication& app, const QStringList& args)
{
    const bool answering = args.value(0) == "answer";
    const QString how = args.value(2);
    const bool computerPlays = how == "kill" || how == "again";
    const bool startedAgain = how == "again";
    QTemporaryDir temporaryHome;  // left behind when the copy is killed: the test removes it
    const QDir home(args.size() > 3 ? args.value(3) : temporaryHome.path());
    if (!startedAgain) Say("HOME " + home.path());
    auto settings = std::make_unique<QtSettingsStore>(home.filePath("Kestro.ini"));
    settings->WriteSetting("Modem", "Name", answering ? "Ann" : "Bob");
    settings->WriteSetting("Modem", "ComputerPlayers", computerPlays ? "1" : "0");
    settings->WriteSetting("Modem", "PlayerOrder", "0");  // the caller goes first
    if (answering) settings->WriteSetting("Modem", "AnswerPort", args.value(1).toStdString());
    settings->WriteSetting("Messages", "ContinueMessageIsRandom", "False");
    settings->WriteSetting("Messages", "KestroMessageIsRandom", "False");
    auto ownDice = std::make_unique<OnesDice>();
    OnesDice& dice = *ownDice;
    MainWindow window(std::move(settings), std::move(ownDice));
    window.setSavedGameStore(std::make_unique<FileSavedGameStore>(home.filePath("state")));
    HostScript script;
    QtHost& host = window.host();
    host.setScript(&script);
    host.setSplashEnabled(false);

    enum class Stage { Playing, Holding, Dropped, Reconnecting, Resumed, Finished } stage = Stage::Playing;
    // Started again: the question at start-up goes on with the kept game.
    if (startedAgain) {
        script.answers.push_back(MessageAnswer::Yes);
        stage = Stage::Reconnecting;
    }
    int connects = 0, playersDialogs = 0;
    bool go = false, answerNo = false, saidWaiting = false, acting = false, chatting = false, move = false;
    bool moved = false;
    int32_t framesSaid = -1;
    QPointer<StandingsWindow> standingsShown;
    QPointer<ConnectDialog> connecting;
    host.setOnEnd([&] { app.exit(stage == Stage::Finished ? 0 : 3); });
    host.setPlayersDialogDriver([&](PlayersDialog& players) {
        // Started again, the dialog goes on to the connection by itself.
        if (window.game().state().ModemGame || (startedAgain && ++playersDialogs == 1)) return;
        Find<QPushButton>(players, stage == Stage::Finished ? "cmdExit" : "cmdModem")->click();
    });
    host.setConnectDialogDriver([&](ConnectDialog& dialog) {
        connecting = &dialog;
        saidWaiting = false;
        if (++connects == 1) {
            Choose(dialog, "cboMode", answering ? "Answer" : "Call");
            Choose(dialog, "cboCOM", "Internet");
            if (!answering) QTest::keyClicks(Find<QLineEdit>(dialog, "txtPhone"), args.value(1));
        }
        Say(QString("CONNECT %1 %2").arg(connects).arg(Find<QPushButton>(dialog, "cmdConnect")->text()));
        Find<QPushButton>(dialog, "cmdConnect")->click();
    });
    host.setStandingsDriver([&](StandingsWindow& standings) {
        QString line = "FINAL";
        for (const PlayerRecord& p : window.game().state().Players)
            line += QString(" %1=%2").arg(QString::fromStdString(p.Name)).arg(p.Score);
        Say(line);
        stage = Stage::Finished;
        standingsShown = &standings;
    });
    QSocketNotifier told(0, QSocketNotifier::Read);
    QObject::connect(&told, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const auto count = ::read(0, buffer, sizeof buffer);
        if (count <= 0) told.setEnabled(false);
        const QByteArray words(buffer, int(std::max<ssize_t>(count, 0)));
        if (words.contains("GO")) go = true;
        if (words.contains("NO")) answerNo = true;
        if (words.contains("CHAT")) chatting = true;
        if (words.contains("MOVE")) move = true;
        if (words.contains("LOW")) dice.lowFaces = true;
    });
    // On the test's word: long chat lines, one every 5 ms, until the line goes.
    QTimer chat;
    chat.setInterval(5);
    int chatLines = 0;
    QObject::connect(&chat, &QTimer::timeout, [&] {
        if (!chatting) return;
        if (!window.game().state().ModemGame || ++chatLines > 4000) {
            chatting = false;
            Say(QString("CHATTED %1").arg(chatLines));
            return;
        }
        std::string line = std::to_string(chatLines) + " ";
        while (line.size() + 4 <= 4 * kMaxChatChars - 4) line += "\xF0\x9F\x8E\xB2";
        window.game().modem().SendModemText(line, false);
    });
    chat.start();

    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const GameState& s = window.game().state();
        if (answering && !saidWaiting && connecting) {
            auto* status = Find<QLabel>(*connecting, "lblStatus");
            if (status->isVisible() && status->text().startsWith("Waiting for a call")) {
                saidWaiting = true;
                Say("WAITING");
            }
        }
        if (computerPlays && s.ModemGame && s.PlayFrames != framesSaid) {
            framesSaid = s.PlayFrames;
            Say(QString("FRAMES %1").arg(framesSaid));
        }
        if (QApplication::activeModalWidget() && stage != Stage::Finished) return;
        switch (stage) {
        case Stage::Playing:
            // The computer's first turn has begun on both boards: both hold.
            if (computerPlays && s.ModemGame && s.Players.size() == 3 && s.Players[s.CurrentPlayer].Kind == kComputer) {
                stage = Stage::Holding;
                Say("COMPUTER");
                return;
            }
            if (computerPlays) break;
            // Bob has banked his first 8,000 and Ann is to roll: both hold.
            if (s.ModemGame && s.Players.size() == 2 && s.Players[0].Score == 8000 && s.CurrentPlayer == 1 &&
                s.TurnScore == 0 && !acting) {
                stage = Stage::Holding;
                Say("HOLDING " + QString::fromStdString(SharedGameDigest(s)));
                return;
            }
            break;
        case Stage::Holding:
            // On the test's word, one move more; then its board.
            if (move && s.ModemGame && !acting) {
                if (!moved) {
                    PressThePlayButton(window, acting);  // once its button is on
                    moved = acting;
                } else {
                    move = false;
                    Say("MOVED " + QString::fromStdString(SharedGameDigest(s)));
                }
                return;
            }
            if (!s.ModemGame) {
                stage = Stage::Dropped;
                Say("DROPPED " + QString::fromStdString(script.messages.empty() ? "" : script.messages.back().text));
            }
            return;
        case Stage::Dropped:
            if (go) {
                go = false;
                stage = Stage::Reconnecting;
                script.answers.push_back(MessageAnswer::Yes);  // abandon the board that says the line dropped
                QTimer::singleShot(0, &window, [&window] { window.findChild<QAction*>("mnuNewGame")->trigger(); });
            }
            return;
        case Stage::Reconnecting:
            if (s.ModemGame && !QApplication::activeModalWidget()) {
                stage = Stage::Resumed;
                QString line = "BACK " + QString::fromStdString(SharedGameDigest(s));
                for (const PlayerRecord& p : s.Players)
                    line += QString(" %1=%2").arg(QString::fromStdString(p.Name)).arg(p.Score);
                Say(line);
            }
            return;
        case Stage::Resumed:
            break;
        case Stage::Finished:
            if (answerNo && standingsShown) {
                answerNo = false;
                standingsShown->closeNoButton()->click();
            } else if (!standingsShown && !s.ModemGame && !window.modemPorts().port().CDHolding()) {
                app.exit(0);
            }
            return;
        }
        if (s.ModemGame && PlayedHere(s, s.CurrentPlayer)) PressThePlayButton(window, acting);
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        QString line = QString("TIMEOUT stage=%1").arg(int(stage));
        for (const auto& m : script.messages) line += "\nBOX " + QString::fromStdString(m.title + ": " + m.text);
        Say(line);
        app.exit(2);
    });
    poll.start();
    limit.start(computerPlays ? kComputerGameLimitMs : kChildLimitMs);
    window.Start();
    return app.exec();
}

// The relay: each connection to it gets one to the answering copy, and the bytes
// pass both ways until the test cuts them.
class Relay : public QObject {
public:
    explicit Relay(quint16 target) : target_(target)
    {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* down = server_.nextPendingConnection()) {
                auto* up = new QTcpSocket(this);
                up->connectToHost(QHostAddress::LocalHost, target_);
                Join(down, up);
                Join(up, down);
                pairs_.append(qMakePair(QPointer<QTcpSocket>(down), QPointer<QTcpSocket>(up)));
                ++calls;
            }
        });
    }
    bool Listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return server_.serverPort(); }
    // Sends `bytes` to the answering copy as if the caller had sent them.
    void SendToAnswerer(const QByteArray& bytes)
    {
        for (const auto& [down, up] : pairs_)
            if (up) up->write(bytes);
    }
    // Reads nothing more from the calling copy, and takes only a little into the
    // kernel's buffers: what it sends piles up on its own side.
    void StopReadingTheCaller()
    {
        for (const auto& [down, up] : pairs_) {
            if (!down) continue;
            QObject::disconnect(down, &QTcpSocket::readyRead, nullptr, nullptr);
            down->setReadBufferSize(1);
            const int small = 1024;
            ::setsockopt(int(down->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
    }
    // What the answering copy sends from now on goes nowhere; the bytes are kept here.
    void SwallowFromTheAnswerer()
    {
        for (const auto& [down, up] : pairs_) {
            if (!up) continue;
            QObject::disconnect(up, &QTcpSocket::readyRead, nullptr, nullptr);
            QObject::connect(up, &QTcpSocket::readyRead, this, [this, up = up] { swallowed += up->readAll(); });
        }
    }
    // Nothing passes any more either way, not even a close: each side is left
    // with a line that seems up.
    void PassNothing()
    {
        for (const auto& [down, up] : pairs_) {
            for (QTcpSocket* socket : {down.data(), up.data()}) {
                if (!socket) continue;
                QObject::disconnect(socket, nullptr, nullptr, nullptr);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { swallowed += socket->readAll(); });
            }
        }
    }
    QByteArray swallowed;
    // Closes every connection at once, both sides.
    void Cut()
    {
        for (const auto& [down, up] : pairs_) {
            if (down) down->abort();
            if (up) up->abort();
        }
        pairs_.clear();
    }
    int calls = 0;

private:
    void Join(QTcpSocket* from, QTcpSocket* to)
    {
        QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
        QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
    }
    QTcpServer server_;
    quint16 target_;
    QList<QPair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> pairs_;
};


// The copies of one of these tests, Ann answering through the relay and Bob calling.
struct TwoCopies {
    explicit TwoCopies(const QString& how) : how(how)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        answerPort = probe.serverPort();
        probe.close();
        relay = std::make_unique<Relay>(quint16(answerPort));
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    bool StartAnn(RunningCopy& copy, const QStringList& more = {})
    {
        copy.process.setProcessEnvironment(env);
        copy.process.start(QCoreApplication::applicationFilePath(),
                           QStringList{"answer", QString::number(answerPort), more.isEmpty() ? how : more[0]} +
                               more.mid(1));
        return copy.process.waitForStarted(10000);
    }
    bool StartBob()
    {
        bob.process.setProcessEnvironment(env);
        bob.process.start(QCoreApplication::applicationFilePath(),
                          {"call", QString("127.0.0.1:%1").arg(relay->port()), how});
        return bob.process.waitForStarted(10000);
    }
    QByteArray Report() { return "ann: " + ann.read() + "\nbob: " + bob.read(); }

    QString how;
    int answerPort = 0;
    std::unique_ptr<Relay> relay;
    QProcessEnvironment env;
    RunningCopy ann, bob;
};

// Ann answers, Bob calls through the relay, and both play until they hold at
// the same board (Bob has banked, Ann is to roll).
void StartAndHold(TwoCopies& copies)
{
    RunningCopy& ann = copies.ann;
    RunningCopy& bob = copies.bob;
    QVERIFY(copies.relay->Listen());
    QVERIFY(copies.StartAnn(ann));
    QTRY_VERIFY_WITH_TIMEOUT(ann.lines("WAITING").size() == 1 || ann.done(), kTestLimitMs);
    QVERIFY(copies.StartBob());
    QTRY_VERIFY_WITH_TIMEOUT((ann.lines("HOLDING").size() == 1 && bob.lines("HOLDING").size() == 1) || ann.done() ||
                                 bob.done(), kTestLimitMs);
    QVERIFY2(!ann.done() && !bob.done(), copies.Report().constData());
}

// After Bob calls again: both copies back on the board `digest`, then the game
// played to its end with the same final scores on both.
void GoOnToTheSameEnd(RunningCopy& ann, RunningCopy& bob, const QByteArray& digest, const QByteArray& report,
                      int limitMs = kTestLimitMs)
{
    QTRY_VERIFY_WITH_TIMEOUT((ann.lines("BACK").size() == 1 && bob.lines("BACK").size() == 1) || ann.done() ||
                                 bob.done(), kTestLimitMs);
    QVERIFY2(ann.lines("BACK").size() == 1 && bob.lines("BACK").size() == 1, report.constData());
    QVERIFY2(ann.lines("BACK")[0].startsWith("BACK " + digest), (ann.lines("BACK")[0] + " " + digest).constData());
    QCOMPARE(bob.lines("BACK")[0], ann.lines("BACK")[0]);
    QTRY_VERIFY_WITH_TIMEOUT((ann.lines("FINAL").size() == 1 && bob.lines("FINAL").size() == 1) || ann.done() ||
                                 bob.done(), limitMs);
    QVERIFY2(ann.lines("FINAL").size() == 1 && bob.lines("FINAL").size() == 1,
             (report + "\nann: " + ann.read() + "\nbob: " + bob.read()).constData());
    QCOMPARE(ann.lines("FINAL"), bob.lines("FINAL"));
    ann.process.write("NO\n");
    QTRY_VERIFY_WITH_TIMEOUT(ann.done(), kTestLimitMs);
    bob.process.write("NO\n");
    QTRY_VERIFY_WITH_TIMEOUT(bob.done(), kTestLimitMs);
    QCOMPARE(ann.process.exitCode(), 0);
    QCOMPARE(bob.process.exitCode(), 0);
}

} // namespace

class TestTwoProcessResume : public QObject {
    Q_OBJECT
private slots:
    void aGameCutFromOutsideGoesOnAfterReconnecting_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("annSays");
        QTest::addColumn<QByteArray>("bobSays");
        const QByteArray annKeeps = "  The game is kept: connect to Bob again to go on with it.";
        const QByteArray bobKeeps = "  The game is kept: connect to Ann again to go on with it.";
        QTest::newRow("the relay cuts the line") << "cut" << "The line to Bob dropped." + annKeeps
                                                 << "The line to Ann dropped." + bobKeeps;
        QTest::newRow("a flood of chat to Ann")
            << "flood" << "Bob's machine sent far more than the game can take, so the line to it was closed." + annKeeps
            << "The line to Ann dropped." + bobKeeps;
        QTest::newRow("nothing taken from Bob")
            << "stop reading" << "The line to Bob dropped." + annKeeps
            << "Ann's machine stopped taking the game, so the line to it was closed." + bobKeeps;
    }

    void aGameCutFromOutsideGoesOnAfterReconnecting()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, annSays);
        QFETCH(QByteArray, bobSays);
        int answerPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            answerPort = probe.serverPort();
        }
        Relay relay{quint16(answerPort)};
        QVERIFY(relay.Listen());
        const QString self = QCoreApplication::applicationFilePath();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        RunningCopy ann, bob;
        ann.process.setProcessEnvironment(env);
        bob.process.setProcessEnvironment(env);
        ann.process.start(self, {"answer", QString::number(answerPort)});
        QVERIFY(ann.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(ann.lines("WAITING").size() == 1 || ann.done(), kTestLimitMs);
        bob.process.start(self, {"call", QString("127.0.0.1:%1").arg(relay.port())});
        QVERIFY(bob.process.waitForStarted(10000));
        auto report = [&] { return "ann: " + ann.read() + "\nbob: " + bob.read(); };

        // Both hold at the same board; the relay cuts the line.
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("HOLDING").size() == 1 && bob.lines("HOLDING").size() == 1) ||
                                     ann.done() || bob.done(), kTestLimitMs);
        QVERIFY2(!ann.done() && !bob.done(), report().constData());
        const QByteArray digest = ann.lines("HOLDING")[0].mid(8);
        QCOMPARE(bob.lines("HOLDING")[0].mid(8), digest);
        if (how == "cut") {
            relay.Cut();
        } else if (how == "flood") {
            QByteArray flood;
            for (int i = 0; i < 20000; ++i) flood += "zxzStartMessagexzxspam " + QByteArray::number(i) + "zxzEndMessagexzx";
            relay.SendToAnswerer(flood);
        } else {
            relay.StopReadingTheCaller();
            bob.process.write("CHAT\n");
            QTRY_VERIFY_WITH_TIMEOUT(bob.lines("DROPPED").size() == 1 || ann.done() || bob.done(), kTestLimitMs);
            relay.Cut();
        }
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("DROPPED").size() == 1 && bob.lines("DROPPED").size() == 1) ||
                                     ann.done() || bob.done(), kTestLimitMs);
        QVERIFY2(!ann.done() && !bob.done(), report().constData());
        QCOMPARE(ann.lines("DROPPED")[0], "DROPPED " + annSays);
        QCOMPARE(bob.lines("DROPPED")[0], "DROPPED " + bobSays);

        // Ann waits for the call again, then Bob calls through the relay.
        ann.process.write("GO\n");
        QTRY_VERIFY_WITH_TIMEOUT(ann.lines("WAITING").size() == 2 || ann.done(), kTestLimitMs);
        bob.process.write("GO\n");
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("BACK").size() == 1 && bob.lines("BACK").size() == 1) || ann.done() ||
                                     bob.done(), kTestLimitMs);
        QVERIFY2(!ann.done() && !bob.done(), report().constData());
        QCOMPARE(relay.calls, 2);
        QCOMPARE(ann.lines("BACK")[0], "BACK " + digest + " Bob=8000 Ann=0");
        QCOMPARE(bob.lines("BACK")[0], "BACK " + digest + " Bob=8000 Ann=0");

        // Played on to its end: the same final scores on both.
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("FINAL").size() == 1 && bob.lines("FINAL").size() == 1) || ann.done() ||
                                     bob.done(), kTestLimitMs);
        QVERIFY2(ann.lines("FINAL").size() == 1, report().constData());
        QCOMPARE(ann.lines("FINAL"), bob.lines("FINAL"));
        ann.process.write("NO\n");
        QTRY_VERIFY_WITH_TIMEOUT(ann.done(), kTestLimitMs);
        bob.process.write("NO\n");
        QTRY_VERIFY_WITH_TIMEOUT(bob.done(), kTestLimitMs);
        QVERIFY2(ann.process.exitCode() == 0 && bob.process.exitCode() == 0, report().constData());
    }

    // After the cut, a stranger calls Ann first under Bob's name and offers a
    // made-up game: Ann says no without a digest and goes on waiting; then the
    // real Bob calls and the game goes on.
    void aMadeUpOfferLeavesTheGameForTheRealPlayer()
    {
        TwoCopies copies("cut");
        RunningCopy& ann = copies.ann;
        RunningCopy& bob = copies.bob;
        StartAndHold(copies);
        if (QTest::currentTestFailed()) return;
        const QByteArray digest = ann.lines("HOLDING")[0].mid(8);
        copies.relay->Cut();
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("DROPPED").size() == 1 && bob.lines("DROPPED").size() == 1) ||
                                     ann.done() || bob.done(), kTestLimitMs);
        ann.process.write("GO\n");
        QTRY_VERIFY_WITH_TIMEOUT(ann.lines("WAITING").size() == 2 || ann.done(), kTestLimitMs);

        QTcpSocket stranger;
        stranger.connectToHost(QHostAddress::LocalHost, quint16(copies.answerPort));
        QVERIFY(stranger.waitForConnected(10000));
        stranger.write(QByteArray::fromStdString(GameFrame("OpponentName=Bob") + GameFrame("YouAreFirst=NN") +
                                                 GameFrame("RESUME=0badf00d")));
        QByteArray heard;
        QTRY_VERIFY_WITH_TIMEOUT((heard += stranger.readAll()).contains("RESUMEREPLY=") || ann.done(), kTestLimitMs);
        QVERIFY2(heard.contains(QByteArray::fromStdString(GameFrame("RESUMEREPLY=N--------"))), heard.constData());
        QVERIFY(!heard.contains("RESUMEPLAY="));
        stranger.abort();

        bob.process.write("GO\n");
        GoOnToTheSameEnd(ann, bob, digest, copies.Report());
        QCOMPARE(copies.relay->calls, 2);
    }

    // Ann rolls once more and the relay swallows the roll, then cuts the line:
    // Ann's board is one move ahead of Bob's. Bob calls again and takes it.
    void aMoveLostInFlightIsTakenOnReconnecting()
    {
        TwoCopies copies("lose");
        RunningCopy& ann = copies.ann;
        RunningCopy& bob = copies.bob;
        StartAndHold(copies);
        if (QTest::currentTestFailed()) return;

        copies.relay->SwallowFromTheAnswerer();
        ann.process.write("MOVE\n");
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("MOVED").size() == 1 && copies.relay->swallowed.contains("ROLL=")) ||
                                     ann.done(), kTestLimitMs);
        QVERIFY2(ann.lines("MOVED").size() == 1, copies.Report().constData());
        const QByteArray moved = ann.lines("MOVED")[0].mid(6);
        QVERIFY(moved != bob.lines("HOLDING")[0].mid(8));
        copies.relay->Cut();
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("DROPPED").size() == 1 && bob.lines("DROPPED").size() == 1) ||
                                     ann.done() || bob.done(), kTestLimitMs);
        QVERIFY2(!ann.done() && !bob.done(), copies.Report().constData());

        ann.process.write("GO\n");
        QTRY_VERIFY_WITH_TIMEOUT(ann.lines("WAITING").size() == 2 || ann.done(), kTestLimitMs);
        bob.process.write("GO\n");
        GoOnToTheSameEnd(ann, bob, moved, copies.Report());
    }

    // Bob's copy plays a computer player. Its turn begun, Ann's copy is killed
    // without Bob's knowing, and the computer moves on; then Bob's line drops.
    // Ann starts again, goes on with the kept game and waits; Bob calls, and
    // Ann's board takes the computer's moves it never saw.
    void aComputerMovingAfterTheAnsweringCopyDiedIsTakenOnReconnecting()
    {
        TwoCopies copies("kill");
        RunningCopy& bob = copies.bob;
        RunningCopy killed;
        QVERIFY(copies.relay->Listen());
        QVERIFY(copies.StartAnn(killed));
        QTRY_VERIFY_WITH_TIMEOUT(killed.lines("WAITING").size() == 1 || killed.done(), kTestLimitMs);
        QVERIFY(copies.StartBob());
        QTRY_VERIFY_WITH_TIMEOUT(bob.lines("COMPUTER").size() == 1 || killed.done() || bob.done(), kTestLimitMs);
        QVERIFY2(!killed.done() && !bob.done(), ("ann: " + killed.read() + "\nbob: " + bob.read()).constData());

        copies.relay->PassNothing();
        const int framesBefore = bob.lines("FRAMES").size();
        bob.process.write("LOW\n");
        killed.process.kill();
        QVERIFY(killed.process.waitForFinished(10000));
        const QByteArray home = killed.lines("HOME").value(0).mid(5);
        QVERIFY(!home.isEmpty());
        // The computer's next move goes nowhere.
        QTRY_VERIFY_WITH_TIMEOUT(bob.lines("FRAMES").size() > framesBefore || bob.done(), kTestLimitMs);
        copies.relay->Cut();
        QTRY_VERIFY_WITH_TIMEOUT(bob.lines("DROPPED").size() == 1 || bob.done(), kTestLimitMs);
        QVERIFY2(!bob.done(), bob.read().constData());

        RunningCopy& ann = copies.ann;
        QVERIFY(copies.StartAnn(ann, {"again", QString::fromUtf8(home)}));
        QTRY_VERIFY_WITH_TIMEOUT(ann.lines("WAITING").size() == 1 || ann.done(), kTestLimitMs);
        QVERIFY2(!ann.done(), ann.read().constData());
        bob.process.write("GO\n");
        QTRY_VERIFY_WITH_TIMEOUT(bob.lines("BACK").size() == 1 || ann.done() || bob.done(), kTestLimitMs);
        QVERIFY2(bob.lines("BACK").size() == 1, copies.Report().constData());
        GoOnToTheSameEnd(ann, bob, bob.lines("BACK")[0].mid(5, 8), copies.Report(), kComputerGameLimitMs);
        QDir(QString::fromUtf8(home)).removeRecursively();
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && (args.first() == "answer" || args.first() == "call")) return RunCopy(app, args);
    TestTwoProcessResume test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_two_process_resume.moc"
