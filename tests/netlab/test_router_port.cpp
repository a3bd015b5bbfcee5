// The answer port opened on a real home router. Run with no arguments (as ctest
// does, as root), the test builds its network lab (router_lab beside this file:
// a router namespace doing NAT with a real miniupnpd, a home LAN with two
// machines behind it, a caller on the "internet") and starts this program in
// the lab's namespaces, once per machine: Ann answers on the "Internet" port
// at home; a caller dials the address her status line shows. Every die shows
// 1; each copy plays its own human up to the first roll.
//
// Cases: the router opens the port (UPnP and NAT-PMP, NAT-PMP alone, the port
// held by the other LAN machine) and a caller from outside reaches Ann through
// the address and port shown; the mapping is gone once she cancels or her game
// ends, and a mapping left by a copy that was killed is taken over by the next.
// Over IPv6 the status line shows Ann's global address, the router opens a
// pinhole in its firewall for her answer port, and the caller dials her there. A router that cannot open it (no gateway, a gateway that drops the
// asks, a carrier-grade address) is told plainly, and a caller on the LAN still
// reaches her. A router rebooted during play forwards the port again at the
// next renewal. The time to each status is printed.
//
// Skipped (exit code 77, with the reason) when not run as root or where the lab
// cannot be built (no ip, nft or miniupnpd). The lab is taken down when the test
// ends; all traffic stays inside its namespaces.
#include "modem/qt/copy_controls.h"
#include "dialogs/qt/players_dialog.h"
#include "game/qt/file_saved_game_store.h"
#include "game/qt/main_window.h"
#include "modem/qt/connect_dialog.h"
#include "settings/qt/qt_settings_store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

using namespace kestro;
using namespace kestro::test;

namespace {

constexpr int kChildLimitMs = 90000;
constexpr int kStepLimitMs = 30000;
constexpr int kAnswerPort = 29870;
const QString kHomeAddress = "192.168.77.10";
const QString kOtherHostAddress = "192.168.77.11";
const QString kLab = KESTRO_ROUTER_LAB;

class OnesDice : public RandomSource {
public:
    double NextDouble() override { return 0.01; }
    void Seed(uint64_t) override {}
    void SeedFromClock() override {}
};

// One copy: "answer <lease seconds>" or "call <host:port>". The answering copy
// says STATUS and the status line's text each time it changes; both say ROLLED
// once the game is on and its first roll made. A STATUS line gives the
// milliseconds since Connect was clicked before the text. CANCEL clicks the connection
// dialog's Cancel; QUIT ends the copy.
int RunCopy(QApplication& app, const QStringList& args)
{
    const bool answering = args.value(0) == "answer";
    QTemporaryDir home;
    auto settings = std::make_unique<QtSettingsStore>(QDir(home.path()).filePath("Kestro.ini"));
    settings->WriteSetting("Modem", "Name", answering ? "Ann" : "Bob");
    settings->WriteSetting("Modem", "ComputerPlayers", "0");
    settings->WriteSetting("Modem", "PlayerOrder", "0");  // the caller goes first
    settings->WriteSetting("Modem", "AnswerPort", std::to_string(kAnswerPort));
    if (answering) settings->WriteSetting("Modem", "PortMappingLease", args.value(1).toStdString());
    MainWindow window(std::move(settings), std::make_unique<OnesDice>());
    window.setSavedGameStore(std::make_unique<FileSavedGameStore>(QDir(home.path()).filePath("state")));
    HostScript script;
    QtHost& host = window.host();
    host.setScript(&script);
    host.setSplashEnabled(false);

    bool acting = false, rolled = false, cancel = false, quitting = false;
    QString status;
    QElapsedTimer sinceConnect;
    QPointer<ConnectDialog> connecting;
    host.setOnEnd([&] { app.exit(3); });
    host.setPlayersDialogDriver([&](PlayersDialog& players) {
        if (!window.game().state().ModemGame) Find<QPushButton>(players, "cmdModem")->click();
    });
    host.setConnectDialogDriver([&](ConnectDialog& dialog) {
        connecting = &dialog;
        Choose(dialog, "cboMode", answering ? "Answer" : "Call");
        Choose(dialog, "cboCOM", "Internet");
        if (!answering) QTest::keyClicks(Find<QLineEdit>(dialog, "txtPhone"), args.value(1));
        sinceConnect.start();
        Find<QPushButton>(dialog, "cmdConnect")->click();
    });
    QSocketNotifier told(0, QSocketNotifier::Read);
    QObject::connect(&told, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const auto count = ::read(0, buffer, sizeof buffer);
        if (count <= 0) told.setEnabled(false);
        const QByteArray words(buffer, int(std::max<ssize_t>(count, 0)));
        if (words.contains("CANCEL")) cancel = true;
        if (words.contains("QUIT")) {
            // Said while the dialogs of the start are open, it ends their loops
            // before the main one has begun.
            quitting = true;
            app.exit(0);
        }
    });

    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const GameState& s = window.game().state();
        if (cancel && connecting) {
            // Cancel is offered a few seconds into the wait.
            auto* button = Find<QPushButton>(*connecting, "cmdCancel");
            if (button->isEnabled()) {
                cancel = false;
                Say("CANCELLED");
                button->click();
                return;
            }
        }
        if (answering && connecting) {
            auto* line = Find<QLabel>(*connecting, "lblStatus");
            if (line->isVisible() && line->text() != status) {
                status = line->text();
                Say(QString("STATUS %1 ").arg(sinceConnect.elapsed()) + status);
            }
        }
        if (rolled || QApplication::activeModalWidget() || !s.ModemGame) return;
        const bool anyRoll = s.TurnScore > 0 || s.Players[0].Score > 0 || s.Players[1].Score > 0;
        if (anyRoll && !acting) {
            rolled = true;
            Say("ROLLED");
            return;
        }
        if (PlayedHere(s, s.CurrentPlayer)) PressThePlayButton(window, acting);
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        QString line = "TIMEOUT";
        for (const auto& m : script.messages) line += " BOX " + QString::fromStdString(m.title + ": " + m.text);
        Say(line);
        app.exit(2);
    });
    poll.start();
    limit.start(kChildLimitMs);
    window.Start();
    return quitting ? 0 : app.exec();
}

// A command's exit code, and what it said in `said`.
int RunTool(const QStringList& command, QByteArray* said = nullptr)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(command.first(), command.mid(1));
    if (!tool.waitForStarted(10000)) return -1;
    tool.closeWriteChannel();
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished();
        return -1;
    }
    if (said) *said = tool.readAll();
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// The lab's command; what failed, or empty.
QString Lab(const QStringList& arguments, QByteArray* said = nullptr)
{
    QByteArray out;
    const int code = RunTool(QStringList{kLab} + arguments, &out);
    if (said) *said = out;
    return code == 0 ? QString() : "router_lab " + arguments.join(' ') + ": " + QString::fromUtf8(out);
}

// What the router forwards now, one "TCP port address:port" a line.
QStringList Mappings()
{
    QByteArray said;
    if (!Lab({"mappings"}, &said).isEmpty()) return {"(the router's rules could not be read)"};
    return QString::fromUtf8(said).split('\n', Qt::SkipEmptyParts);
}

QString HomeMapping(int externalPort)
{
    return QString("TCP %1 %2:%3").arg(externalPort).arg(kHomeAddress).arg(kAnswerPort);
}

bool AnyHomeMapping()
{
    for (const QString& line : Mappings())
        if (line.endsWith(kHomeAddress + ":" + QString::number(kAnswerPort))) return true;
    return false;
}

// Starts this program as a copy on one of the lab's machines.
bool Start(RunningCopy& copy, const QString& host, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("KESTRO_PORT_MAPPING");
    copy.process.setProcessEnvironment(environment);
    copy.process.start(kLab, QStringList{"exec", host, QCoreApplication::applicationFilePath()} + arguments);
    return copy.process.waitForStarted(10000);
}

QString Seconds(qint64 ms) { return QString::number(ms / 1000.0, 'f', 2) + " s"; }

QString LastStatus(RunningCopy& copy)
{
    const auto lines = copy.lines("STATUS");
    return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last()).section(' ', 2);
}

// When the status line first said `text`, in ms since Connect was clicked
// (the modem's own set-up takes about a second of that); -1: never.
qint64 StatusTime(RunningCopy& copy, const QString& text)
{
    for (const QByteArray& line : copy.lines("STATUS")) {
        const QString status = QString::fromUtf8(line);
        if (status.section(' ', 2).contains(text)) return status.section(' ', 1, 1).toLongLong();
    }
    return -1;
}

// The time to a status, from Connect and from the first word of the wait
// (the status line is read every 50 ms).
QString TimeToStatus(RunningCopy& copy, const QString& text)
{
    const qint64 at = StatusTime(copy, text), waiting = StatusTime(copy, "Waiting for a call");
    return QString("%1 after Connect, %2 after the wait began").arg(Seconds(at)).arg(Seconds(at - waiting));
}

void Figure(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Why the lab cannot run here; empty when it can.
QString WhyNotHere()
{
    if (::geteuid() != 0) return "the network lab's namespaces need root";
    QByteArray said;
    const int code = RunTool({kLab, "up"}, &said);
    if (code == 77) return "the network lab cannot be built here: " + QString::fromUtf8(said).trimmed();
    if (code != 0) return QString();  // the test case reports it
    return {};
}

} // namespace

class TestRouterPort : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString up = Lab({"reset"});
        QVERIFY2(up.isEmpty(), qPrintable(up));
    }
    void init()
    {
        const QString reset = Lab({"reset"});
        QVERIFY2(reset.isEmpty(), qPrintable(reset));
    }
    void cleanupTestCase() { Lab({"down"}); }

    void aCallerOnTheInternetDialsTheOpenedPort_data()
    {
        QTest::addColumn<QStringList>("before");   // what the lab does first
        QTest::addColumn<bool>("samePort");        // the router gives the port asked for
        const QStringList otherMachineTakesThePort{"exec", "lan2", "upnpc", "-e", "other machine", "-a",
                                                   kOtherHostAddress, "29870", "29870", "TCP", "600"};
        QTest::newRow("UPnP and NAT-PMP") << QStringList{} << true;
        QTest::newRow("NAT-PMP alone") << QStringList{"igd", "upnp", "off"} << true;
        QTest::newRow("UPnP alone") << QStringList{"igd", "natpmp", "off"} << true;
        QTest::newRow("port held by the other LAN machine") << otherMachineTakesThePort << false;
        QTest::newRow("port held by the other LAN machine, UPnP alone")
            << QStringList{"igd", "natpmp", "off", "+"} + otherMachineTakesThePort << false;
    }
    void aCallerOnTheInternetDialsTheOpenedPort()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, samePort);
        // Lab commands, "+" between two.
        QStringList command;
        for (const QString& word : before + QStringList{"+"}) {
            if (word != "+") {
                command << word;
                continue;
            }
            if (command.isEmpty()) continue;
            const QString done = Lab(command);
            QVERIFY2(done.isEmpty(), qPrintable(done));
            command.clear();
        }
        RunningCopy ann, bob;
        auto report = [&] { return "ann: " + ann.read() + "\nbob: " + bob.read() + "\nrouter: " + Mappings().join("; "); };
        QVERIFY(Start(ann, "home", {"answer", "3600"}));
        QTRY_VERIFY_WITH_TIMEOUT(LastStatus(ann).contains("(opened on your router)") || ann.done(), kStepLimitMs);
        QVERIFY2(LastStatus(ann).contains("(opened on your router)"), qPrintable(QString(report())));
        const QRegularExpression shown(R"(^Waiting for a call at (\d+\.\d+\.\d+\.\d+):(\d+) \(opened on your router\); )"
                                       R"(on this network 192\.168\.77\.10:29870)");
        const auto match = shown.match(LastStatus(ann));
        QVERIFY2(match.hasMatch(), qPrintable(LastStatus(ann)));
        QCOMPARE(match.captured(1), QString("209.165.200.226"));
        const int port = match.captured(2).toInt();
        QCOMPARE(port == kAnswerPort, samePort);
        Figure(QString("time to \"opened on your router\" (%1): %2; port %3")
                   .arg(QTest::currentDataTag())
                   .arg(TimeToStatus(ann, "(opened on your router)"))
                   .arg(port));
        QVERIFY2(Mappings().contains(HomeMapping(port)), qPrintable(QString(report())));

        // The caller on the internet dials what Ann's status line shows.
        QVERIFY(Start(bob, "wan", {"call", match.captured(1) + ":" + match.captured(2)}));
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("ROLLED").size() == 1 && bob.lines("ROLLED").size() == 1) || ann.done() ||
                                     bob.done(), kStepLimitMs);
        QVERIFY2(!ann.done() && !bob.done(), qPrintable(QString(report())));

        // Ann's game ends with the program: the router forwards nothing to her any more.
        ann.process.write("QUIT\n");
        bob.process.write("QUIT\n");
        QTRY_VERIFY_WITH_TIMEOUT(ann.done() && bob.done(), kStepLimitMs);
        QVERIFY2(ann.process.exitCode() == 0 && bob.process.exitCode() == 0, qPrintable(QString(report())));
        QVERIFY2(!AnyHomeMapping(), qPrintable(QString(report())));
    }

    void aCallerOnTheInternetDialsTheIpv6Address()
    {
        RunningCopy ann, bob;
        auto pinholes = [] {
            QByteArray said;
            Lab({"pinholes"}, &said);
            return QString::fromUtf8(said).split('\n', Qt::SkipEmptyParts);
        };
        auto report = [&] { return "ann: " + ann.read() + "\nbob: " + bob.read() + "\npinholes: " + pinholes().join("; "); };
        const QString pinhole = "TCP 29870 2001:db8:77:0:0:0:0:10";
        QVERIFY(Start(ann, "home", {"answer", "3600"}));
        QTRY_VERIFY_WITH_TIMEOUT(LastStatus(ann).contains("(opened on your router)") || ann.done(), kStepLimitMs);
        QVERIFY2(LastStatus(ann).endsWith("; IPv6 [2001:db8:77::10]:29870"), qPrintable(LastStatus(ann)));
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(pinholes().contains(pinhole) || ann.done(), kStepLimitMs);
        Figure("time from \"opened on your router\" to the IPv6 pinhole open: " + Seconds(clock.elapsed()));
        QVERIFY(Start(bob, "wan", {"call", "[2001:db8:77::10]:29870"}));
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("ROLLED").size() == 1 && bob.lines("ROLLED").size() == 1) || ann.done() ||
                                     bob.done(), kStepLimitMs);
        QVERIFY2(!ann.done() && !bob.done(), qPrintable(QString(report())));
        ann.process.write("QUIT\n");
        bob.process.write("QUIT\n");
        QTRY_VERIFY_WITH_TIMEOUT(ann.done() && bob.done(), kStepLimitMs);
        QVERIFY2(pinholes().isEmpty() && !AnyHomeMapping(), qPrintable(QString(report())));
    }

    void cancelRemovesTheMapping()
    {
        RunningCopy ann;
        auto report = [&] { return "ann: " + ann.read() + "\nrouter: " + Mappings().join("; "); };
        QVERIFY(Start(ann, "home", {"answer", "3600"}));
        QTRY_VERIFY_WITH_TIMEOUT(LastStatus(ann).contains("(opened on your router)") || ann.done(), kStepLimitMs);
        QVERIFY2(AnyHomeMapping(), qPrintable(QString(report())));
        QElapsedTimer clock;
        clock.start();
        ann.process.write("CANCEL\n");
        QTRY_VERIFY_WITH_TIMEOUT(!ann.lines("CANCELLED").isEmpty() || ann.done(), kStepLimitMs);
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(!AnyHomeMapping() || ann.done(), kStepLimitMs);
        Figure("time from Cancel to the mapping gone: " + Seconds(clock.elapsed()));
        QVERIFY2(!ann.done(), qPrintable(QString(report())));
        ann.process.write("QUIT\n");
        QTRY_VERIFY_WITH_TIMEOUT(ann.done(), kStepLimitMs);
        QCOMPARE(ann.process.exitCode(), 0);
    }

    void theNextAnswerReplacesWhatACrashedCopyLeft()
    {
        RunningCopy crashed, ann;
        auto report = [&] { return "ann: " + ann.read() + "\nrouter: " + Mappings().join("; "); };
        QVERIFY(Start(crashed, "home", {"answer", "3600"}));
        QTRY_VERIFY_WITH_TIMEOUT(LastStatus(crashed).contains("(opened on your router)") || crashed.done(),
                                 kStepLimitMs);
        crashed.process.kill();  // no removal: the router keeps forwarding to this machine
        QTRY_VERIFY_WITH_TIMEOUT(crashed.done(), kStepLimitMs);
        QVERIFY2(Mappings().contains(HomeMapping(kAnswerPort)), qPrintable(QString(report())));
        QVERIFY(Start(ann, "home", {"answer", "3600"}));
        QTRY_VERIFY_WITH_TIMEOUT(LastStatus(ann).contains("(opened on your router)") || ann.done(), kStepLimitMs);
        QVERIFY2(LastStatus(ann).startsWith("Waiting for a call at 209.165.200.226:29870 "), qPrintable(LastStatus(ann)));
        QCOMPARE(Mappings(), QStringList{HomeMapping(kAnswerPort)});
        ann.process.write("QUIT\n");
        QTRY_VERIFY_WITH_TIMEOUT(ann.done(), kStepLimitMs);
        QVERIFY2(!AnyHomeMapping(), qPrintable(QString(report())));
    }

    void aRouterThatCannotOpenIsToldPlainly_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("told");
        QTest::newRow("no gateway") << QStringList{"igd", "stop"} << "no router answered";
        QTest::newRow("silent gateway") << QStringList{"igd", "block"} << "no router answered";
        QTest::newRow("carrier-grade address") << QStringList{"wan", "cgnat"}
                                               << "callers from the internet cannot reach this machine through the "
                                                  "provider's shared address";
    }
    void aRouterThatCannotOpenIsToldPlainly()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, told);
        const QString done = Lab(before);
        QVERIFY2(done.isEmpty(), qPrintable(done));
        RunningCopy ann, bob;
        auto report = [&] { return "ann: " + ann.read() + "\nbob: " + bob.read(); };
        QVERIFY(Start(ann, "home", {"answer", "3600"}));
        QTRY_VERIFY_WITH_TIMEOUT(LastStatus(ann).contains(told) || ann.done(), kStepLimitMs);
        QVERIFY2(LastStatus(ann).contains(told), qPrintable(QString(report())));
        QVERIFY2(LastStatus(ann).startsWith("Waiting for a call on this network at 192.168.77.10:29870; "),
                 qPrintable(LastStatus(ann)));
        // Over IPv6 the internet can still call: the address to give.
        QVERIFY2(LastStatus(ann).endsWith("; from the internet give [2001:db8:77::10]:29870"),
                 qPrintable(LastStatus(ann)));
        Figure(QString("time to the plain status (%1): %2").arg(QTest::currentDataTag()).arg(TimeToStatus(ann, told)));

        // A caller on the same network still reaches Ann.
        QVERIFY(Start(bob, "lan2", {"call", kHomeAddress + ":" + QString::number(kAnswerPort)}));
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("ROLLED").size() == 1 && bob.lines("ROLLED").size() == 1) || ann.done() ||
                                     bob.done(), kStepLimitMs);
        QVERIFY2(!ann.done() && !bob.done(), qPrintable(QString(report())));
        ann.process.write("QUIT\n");
        bob.process.write("QUIT\n");
        QTRY_VERIFY_WITH_TIMEOUT(ann.done() && bob.done(), kStepLimitMs);
        QVERIFY2(ann.process.exitCode() == 0 && bob.process.exitCode() == 0, qPrintable(QString(report())));
    }

    void theMappingComesBackAfterARouterReboot()
    {
        // A lease of 4 s: renewed every 2 s.
        RunningCopy ann, bob;
        auto report = [&] { return "ann: " + ann.read() + "\nbob: " + bob.read() + "\nrouter: " + Mappings().join("; "); };
        QVERIFY(Start(ann, "home", {"answer", "4"}));
        QTRY_VERIFY_WITH_TIMEOUT(LastStatus(ann).contains("(opened on your router)") || ann.done(), kStepLimitMs);
        QVERIFY2(AnyHomeMapping(), qPrintable(QString(report())));
        QVERIFY(Start(bob, "wan", {"call", QString("209.165.200.226:%1").arg(kAnswerPort)}));
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("ROLLED").size() == 1 && bob.lines("ROLLED").size() == 1) || ann.done() ||
                                     bob.done(), kStepLimitMs);
        QVERIFY2(!ann.done() && !bob.done(), qPrintable(QString(report())));

        const QString rebooted = Lab({"igd", "reboot"});
        QVERIFY2(rebooted.isEmpty(), qPrintable(rebooted));
        // The reboot empties the router's rules and starts a daemon that knows of
        // no mapping (a renewal may come as soon as it listens): a rule for Ann
        // from here on was asked for again.
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(AnyHomeMapping() || ann.done(), kStepLimitMs);
        Figure("time from the router's reboot to the mapping back (lease 4 s): " + Seconds(clock.elapsed()));
        QVERIFY2(Mappings().contains(HomeMapping(kAnswerPort)), qPrintable(QString(report())));
        ann.process.write("QUIT\n");
        bob.process.write("QUIT\n");
        QTRY_VERIFY_WITH_TIMEOUT(ann.done() && bob.done(), kStepLimitMs);
        QVERIFY2(ann.process.exitCode() == 0 && bob.process.exitCode() == 0, qPrintable(QString(report())));
        QVERIFY2(!AnyHomeMapping(), qPrintable(QString(report())));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && (args.first() == "answer" || args.first() == "call")) return RunCopy(app, args);
    const QString why = WhyNotHere();
    if (!why.isEmpty()) {
        std::printf("SKIP: %s\n", qPrintable(why));
        return 77;
    }
    TestRouterPort test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_router_port.moc"
