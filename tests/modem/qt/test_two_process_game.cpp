// Guards a modem game between two separate copies of the program over real TCP
// on loopback, IPv4 and IPv6: run with no arguments (as ctest does), the test
// starts this program twice, once to answer on the "Internet" port and once to
// dial "host:port" through the connection dialog. Each copy is one real main
// window with its own store and dice that always show 1; it plays its own
// human (Stop/Score when enabled, else Roll, else Continue), prints its final
// scores when the final standings show, and answers them with No once the test
// says both copies show them (a No hangs up at once, and a copy that loses the
// carrier before its next modem poll never replays the last bank). Both copies
// must print the same scores, and someone must have won.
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

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace kestro;

namespace {

constexpr int kChildLimitMs = 100000;  // a copy gives up after this (and says where it stood)
constexpr int kGameLimitMs = 120000;   // the test kills both copies after this

template <class T> T* Find(QWidget& parent, const char* name)
{
    T* widget = parent.findChild<T*>(name);
    if (!widget) qFatal("no control %s", name);
    return widget;
}

void Choose(QWidget& dialog, const char* list, const QString& entry)
{
    auto* box = Find<QComboBox>(dialog, list);
    const int index = box->findText(entry);
    if (index < 0) qFatal("no entry %s", qPrintable(entry));
    box->setCurrentIndex(index);
}

void Say(const QString& line)
{
    std::fputs(qPrintable(line + "\n"), stdout);
    std::fflush(stdout);
}

// Every die shows 1; every other draw takes the first choice.
class AllOnes : public RandomSource {
public:
    double NextDouble() override { return 0.01; }
    void Seed(uint64_t) override {}
    void SeedFromClock() override {}
};

// One copy of the program: "answer <port> <family>" or "call <host:port>".
int RunCopy(QApplication& app, const QStringList& args)
{
    const bool answering = args.value(0) == "answer";
    QTemporaryDir dir;
    auto store = std::make_unique<QtSettingsStore>(dir.filePath("Kestro.ini"));
    store->WriteSetting("Modem", "Name", answering ? "Ann" : "Bob");
    store->WriteSetting("Modem", "ComputerPlayers", "0");
    store->WriteSetting("Modem", "PlayerOrder", "0");  // the caller goes first
    if (answering) store->WriteSetting("Modem", "AnswerPort", args.value(1).toStdString());
    store->WriteSetting("Messages", "ContinueMessageIsRandom", "False");
    store->WriteSetting("Messages", "KestroMessageIsRandom", "False");
    MainWindow window(std::move(store), std::make_unique<AllOnes>());
    HostScript script;
    QtHost& host = window.host();
    host.setScript(&script);
    host.setSplashEnabled(false);

    bool finished = false;
    bool answerNo = false;
    QPointer<StandingsWindow> standingsShown;
    QPointer<ConnectDialog> connecting;
    host.setOnEnd([&] { app.exit(finished ? 0 : 3); });
    host.setPlayersDialogDriver([&](PlayersDialog& players) {
        // When the line went down before this copy answered No, the game goes
        // on as a new game on this machine alone: this copy is done, so it exits.
        Find<QPushButton>(players, finished ? "cmdExit" : "cmdModem")->click();
    });
    host.setConnectDialogDriver([&](ConnectDialog& dialog) {
        connecting = &dialog;
        Choose(dialog, "cboMode", answering ? "Answer" : "Call");
        Choose(dialog, "cboCOM", "Internet");
        if (!answering) QTest::keyClicks(Find<QLineEdit>(dialog, "txtPhone"), args.value(1));
        Find<QPushButton>(dialog, "cmdConnect")->click();
    });
    host.setStandingsDriver([&](StandingsWindow& standings) {
        QString line = "FINAL";
        for (const PlayerRecord& p : window.game().state().Players)
            line += QString(" %1=%2").arg(QString::fromStdString(p.Name)).arg(p.Score);
        line += " WINNER=" + Find<QLabel>(standings, "lblWinner")->text().simplified().replace(' ', '_');
        Say(line);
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
        } else if (!acting && s.ModemGame && !QApplication::activeModalWidget() &&
                   PlayedHere(s, s.CurrentPlayer)) {
            for (const char* name : {"cmdScore", "cmdRoll", "cmdContinue"}) {
                auto* button = Find<QPushButton>(window, name);
                if (button->isVisible() && button->isEnabled()) {
                    // Clicked after this tick: the click may stay inside the final
                    // standings, and a timer does not fire again inside its own tick.
                    acting = true;
                    QTimer::singleShot(0, button, [&acting, button] {
                        button->click();
                        acting = false;
                    });
                    break;
                }
            }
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

struct Copy {
    QProcess process;
    QByteArray out;
    QByteArray read()
    {
        out += process.readAllStandardOutput();
        return out;
    }
    bool done() const { return process.state() == QProcess::NotRunning; }
    QByteArray finalLine()
    {
        for (const QByteArray& line : read().split('\n'))
            if (line.startsWith("FINAL ")) return line.trimmed();
        return {};
    }
    ~Copy()
    {
        if (!done()) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

class TestTwoProcessGame : public QObject {
    Q_OBJECT
private slots:
    void twoCopiesPlayAGameToItsEnd_data();
    void twoCopiesPlayAGameToItsEnd();
};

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

    Copy answer, call;
    answer.process.setProcessEnvironment(env);
    call.process.setProcessEnvironment(env);
    answer.process.start(self, {"answer", QString::number(port), family});
    QVERIFY2(answer.process.waitForStarted(10000), qPrintable(answer.process.errorString()));
    // The caller dials once the answering copy waits for the call.
    QTRY_VERIFY_WITH_TIMEOUT(answer.read().contains("WAITING") || answer.done(), kGameLimitMs);
    QVERIFY2(!answer.done(), answer.out.constData());
    const QString address = v6 ? QString("[::1]:%1").arg(port) : QString("127.0.0.1:%1").arg(port);
    call.process.start(self, {"call", address});
    QVERIFY2(call.process.waitForStarted(10000), qPrintable(call.process.errorString()));

    const auto left = [&] { return int(std::max<qint64>(1000, kGameLimitMs - clock.elapsed())); };
    QTRY_VERIFY_WITH_TIMEOUT((!answer.finalLine().isEmpty() && !call.finalLine().isEmpty()) ||
                                 answer.done() || call.done(), left());
    // Both show the final standings: one answers No and is gone, then the other.
    Copy& first = answererFirst ? answer : call;
    Copy& second = answererFirst ? call : answer;
    first.process.write("NO\n");
    QTRY_VERIFY_WITH_TIMEOUT(first.done(), left());
    second.process.write("NO\n");
    QTRY_VERIFY_WITH_TIMEOUT(answer.done() && call.done(), left());
    const QByteArray answerLine = answer.finalLine(), callLine = call.finalLine();
    const QByteArray report = "answer: " + answer.out + answer.process.readAllStandardError() +
                              "\ncall: " + call.out + call.process.readAllStandardError();
    QVERIFY2(answer.process.exitStatus() == QProcess::NormalExit && answer.process.exitCode() == 0,
             report.constData());
    QVERIFY2(call.process.exitStatus() == QProcess::NormalExit && call.process.exitCode() == 0,
             report.constData());
    QVERIFY2(!answerLine.isEmpty(), report.constData());
    QCOMPARE(answerLine, callLine);
    // Someone banked past 15,000 and won.
    int best = 0;
    for (const QByteArray& word : answerLine.split(' ')) {
        const int eq = word.indexOf('=');
        if (eq > 0 && !word.startsWith("WINNER")) best = std::max(best, word.mid(eq + 1).toInt());
    }
    QVERIFY2(best >= 15000, answerLine.constData());
    QVERIFY2(answerLine.contains(" WINNER="), answerLine.constData());
    qInfo("%s over %s in %lld ms", answerLine.constData(), qPrintable(family), clock.elapsed());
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
