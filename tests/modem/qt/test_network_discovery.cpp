// Guards finding a game on the same network without its address. Run with no
// arguments (as ctest does, as root), the test makes a small network of its
// own: two machines (network namespaces joined by a veth pair), each with its
// own system bus (a dbus-daemon) and its own mDNS responder (avahi-daemon),
// both seen by that machine's processes at /run, a folder of the test's
// bind-mounted there in the machine's private mount namespace. It starts this
// program once on each: Ann answers on the "Internet" port; Bob opens the
// connection dialog to call on "Internet" and types no address. Bob's phone
// number box must list "Ann on ann-desk"; choosing it by keyboard fills in her
// address, and Connect brings both to the seated modem game. In the other rows
// Ann stops waiting (Cancel), or Ann's or Bob's avahi-daemon stops, and the
// entry leaves Bob's list; a daemon started again brings it back. The time
// until the entry appears, goes and comes back is printed. In the last row a
// second Ann waits on Bob's machine: her service's name collides and is
// renamed, and both are listed.
//
// Skipped (exit code 77, with the reason) when not run as root, or where
// network namespaces, dbus-daemon or avahi-daemon are not to be had. Every
// daemon runs inside the test's namespaces only and ends with the test (also
// when the test itself is killed); the namespaces are deleted when it ends.
#include "copy_controls.h"
#include "dialogs/qt/players_dialog.h"
#include "game/qt/file_saved_game_store.h"
#include "game/qt/main_window.h"
#include "game/saved_game.h"
#include "modem/qt/connect_dialog.h"
#include "modem/qt/network_games_offer.h"
#include "settings/qt/qt_settings_store.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

using namespace kestro;
using namespace kestro::test;

namespace {

constexpr int kChildLimitMs = 90000;
constexpr int kStepLimitMs = 30000;
constexpr int kAnswerPort = 29870;
const QString kAnnAddress = "10.198.0.1";
const QString kBobAddress = "10.198.0.2";
const QString kNamespacePrefix = "kds-";

// One copy: "answer" (Ann) or "call" (Bob). Ann says WAITING once her status
// line says so, and CANCELLED after CANCEL clicked Cancel. Bob says LISTED with
// the entry and the milliseconds since his dialog began to look, chooses the
// entry by keyboard and says FILLED with his phone number box, clicks Connect
// on CONNECT, and says GONE when the list is empty again. Both say SEATED and
// the board's digest at the seated modem game; QUIT ends them.
class OnesDice : public RandomSource {
public:
    double NextDouble() override { return 0.01; }
    void Seed(uint64_t) override {}
    void SeedFromClock() override {}
};

int RunCopy(QApplication& app, const QStringList& args)
{
    const bool answering = args.value(0) == "answer";
    // "answer [name [port]]"; "call [games]": the games to wait for in the list.
    const QString name = answering ? args.value(1, "Ann") : "Bob";
    const int port = answering ? args.value(2, QString::number(kAnswerPort)).toInt() : kAnswerPort;
    const std::size_t games = answering ? 0 : std::size_t(args.value(1, "1").toInt());
    QTemporaryDir home;
    auto settings = std::make_unique<QtSettingsStore>(QDir(home.path()).filePath("Kestro.ini"));
    settings->WriteSetting("Modem", "Name", name.toStdString());
    settings->WriteSetting("Modem", "ComputerPlayers", "0");
    settings->WriteSetting("Modem", "PlayerOrder", "0");
    settings->WriteSetting("Modem", "AnswerPort", std::to_string(port));
    settings->WriteSetting("Modem", "PhoneNumber", "");
    MainWindow window(std::move(settings), std::make_unique<OnesDice>());
    window.setSavedGameStore(std::make_unique<FileSavedGameStore>(QDir(home.path()).filePath("state")));
    HostScript script;
    QtHost& host = window.host();
    host.setScript(&script);
    host.setSplashEnabled(false);

    QPointer<ConnectDialog> dialog;
    QElapsedTimer looking;
    bool listed = false, choosing = false, filled = false, connect = false, cancel = false, seated = false;
    bool saidWaiting = false;
    host.setOnEnd([&] { app.exit(3); });
    host.setPlayersDialogDriver([&](PlayersDialog& players) {
        if (!window.game().state().ModemGame) Find<QPushButton>(players, "cmdModem")->click();
    });
    int opened = 0;
    bool quitting = false;
    host.setConnectDialogDriver([&](ConnectDialog& shown) {
        // Only the first time: a dialog opened again after Cancel stays as it opens.
        if (++opened > 1) return;
        dialog = &shown;
        Choose(shown, "cboMode", answering ? "Answer" : "Call");
        Choose(shown, "cboCOM", "Internet");
        looking.start();
        if (answering) Find<QPushButton>(shown, "cmdConnect")->click();
    });
    QSocketNotifier told(0, QSocketNotifier::Read);
    QObject::connect(&told, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const auto count = ::read(0, buffer, sizeof buffer);
        if (count <= 0) told.setEnabled(false);
        const QByteArray words(buffer, int(std::max<ssize_t>(count, 0)));
        if (words.contains("CONNECT")) connect = true;
        if (words.contains("CANCEL")) cancel = true;
        if (words.contains("QUIT")) quitting = true;
    });

    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Every loop open (a dialog's too) is left, until the program's own is.
        if (quitting) {
            app.exit(0);
            return;
        }
        const GameState& s = window.game().state();
        if (!seated && s.ModemGame && s.Players.size() == 2) {
            seated = true;
            Say("SEATED " + QString::fromStdString(SharedGameDigest(s)));
        }
        if (!dialog) return;
        if (answering) {
            auto* status = Find<QLabel>(*dialog, "lblStatus");
            if (!saidWaiting && status->isVisible() && status->text().startsWith("Waiting for a call")) {
                saidWaiting = true;
                Say("WAITING");
            }
            // Cancel is given a few seconds after the wait begins.
            auto* cancelButton = Find<QPushButton>(*dialog, "cmdCancel");
            if (cancel && cancelButton->isEnabled()) {
                cancel = false;
                cancelButton->click();
                Say("CANCELLED");
            }
            return;
        }
        const std::vector<NetworkGame> entries = dialog->networkGames().entries();
        auto* phone = Find<QLineEdit>(*dialog, "txtPhone");
        QAbstractItemView* list = dialog->networkGames().completer()->popup();
        if (!listed && entries.size() >= games) {
            listed = true;
            QStringList labels;
            for (const NetworkGame& game : entries) labels << QString::fromStdString(game.Label());
            Say(QString("LISTED %1|%2").arg(labels.join(';')).arg(looking.elapsed()));
            phone->setFocus();
            QTest::keyClick(phone, Qt::Key_Down);
            choosing = true;
            return;
        }
        if (choosing && list->isVisible()) {
            choosing = false;
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            return;
        }
        if (listed && !choosing && !filled && !list->isVisible()) {
            filled = true;
            Say("FILLED " + phone->text() + "|" + QString::fromStdString(dialog->form().phone()));
        }
        if (filled && listed && entries.empty()) {
            listed = false;  // said once
            Say("GONE");
        }
        if (connect) {
            connect = false;
            Find<QPushButton>(*dialog, "cmdConnect")->click();
        }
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
    return app.exec();
}

int RunTool(const QStringList& command, QByteArray* said = nullptr)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(command.first(), command.mid(1));
    if (!tool.waitForStarted(10000)) return -1;
    tool.closeWriteChannel();
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished();
        return -1;
    }
    if (said) *said = tool.readAll();
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

QString FindTool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"});
    return path;
}

QString WhyNotHere()
{
    if (::geteuid() != 0) return "making network namespaces needs root";
    if (FindTool("ip").isEmpty()) return "the ip command (Debian's iproute2) is not installed";
    if (FindTool("mount").isEmpty()) return "the mount command is not installed";
    if (FindTool("dbus-daemon").isEmpty()) return "dbus-daemon (Debian's dbus-daemon) is not installed";
    if (FindTool("avahi-daemon").isEmpty()) return "avahi-daemon (Debian's avahi-daemon) is not installed";
    QByteArray said;
    if (RunTool({FindTool("ip"), "netns", "list"}, &said) != 0)
        return "ip netns does not work here: " + QString::fromUtf8(said);
    return {};
}

// Namespaces left by a run that was killed: their names carry a process id that is gone.
void DeleteLeftNamespaces(const QString& ip)
{
    QByteArray said;
    if (RunTool({ip, "netns", "list"}, &said) != 0) return;
    for (const QByteArray& line : said.split('\n')) {
        const QString name = QString::fromUtf8(line.split(' ').value(0));
        if (!name.startsWith(kNamespacePrefix)) continue;
        const pid_t owner = pid_t(name.mid(kNamespacePrefix.size()).section('-', 0, 0).toInt());
        if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0) RunTool({ip, "netns", "delete", name});
    }
}

// A process that ends with the test, however the test ends.
void EndWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// One machine of the network: its namespace, its folder (its /run), its bus
// and responder.
struct Machine {
    QString name;      // "ann"
    QString ns;        // the namespace
    QString address;   // on wire0
    QString folder;    // the machine's folder in the test's
    std::unique_ptr<QProcess> bus, responder;
    QString run() const { return folder + "/run"; }
};

// The network: two machines on one veth pair, each with its bus and
// responder; torn down with this object.
class LocalNetwork {
public:
    explicit LocalNetwork(const QString& label) : ip_(FindTool("ip"))
    {
        const QString stem = kNamespacePrefix + QString::number(::getpid()) + "-" + label;
        ann = {"ann", stem + "-a", kAnnAddress, folder_.path() + "/ann", {}, {}};
        bob = {"bob", stem + "-b", kBobAddress, folder_.path() + "/bob", {}, {}};
    }
    ~LocalNetwork()
    {
        for (Machine* m : {&ann, &bob}) {
            StopResponder(*m);
            if (m->bus) {
                m->bus->terminate();
                if (!m->bus->waitForFinished(3000)) m->bus->kill();
                m->bus->waitForFinished(3000);
            }
        }
        for (const QString& name : made_) RunTool({ip_, "netns", "delete", name});
    }

    QString Make()
    {
        for (Machine* m : {&ann, &bob}) {
            if (!Run({ip_, "netns", "add", m->ns})) return failure_;
            made_ << m->ns;
            if (!Run({ip_, "-n", m->ns, "link", "set", "lo", "up"})) return failure_;
        }
        if (!Run({ip_, "-n", ann.ns, "link", "add", "wire0", "type", "veth", "peer", "name", "wire0", "netns", bob.ns}))
            return failure_;
        for (Machine* m : {&ann, &bob}) {
            if (!Run({ip_, "-n", m->ns, "address", "add", m->address + "/24", "dev", "wire0"}) ||
                !Run({ip_, "-n", m->ns, "link", "set", "wire0", "up"}))
                return failure_;
            const QString made = StartBus(*m);
            if (!made.isEmpty()) return made;
        }
        for (Machine* m : {&ann, &bob}) {
            const QString started = StartResponder(*m);
            if (!started.isEmpty()) return started;
        }
        return {};
    }

    // Starts `command` on machine `m`, with its folder as /run.
    void Start(QProcess& process, const Machine& m, const QStringList& command)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DBUS_SYSTEM_BUS_ADDRESS");  // the machine's own bus, at /run
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", m.folder + "/xdg");  // /run/user is not there
        process.setProcessEnvironment(environment);
        EndWithTheTest(process);
        // /dev/console too is the machine's own (null): nothing a daemon logs
        // there reaches the real console.
        const QString wrapper = "mount --bind /dev/null /dev/console || exit 121\n"
                                "mount --bind \"$1\" /run || exit 122\n"
                                "shift; exec \"$@\"";
        process.start(ip_, QStringList{"netns", "exec", m.ns, "sh", "-c", wrapper, "sh", m.run()} + command);
        process.waitForStarted(10000);
    }

    QString StartResponder(Machine& m)
    {
        QFile::remove(m.run() + "/avahi-daemon/pid");
        m.responder = std::make_unique<QProcess>();
        m.responder->setProcessChannelMode(QProcess::MergedChannels);
        Start(*m.responder, m,
              {FindTool("avahi-daemon"), "-f", m.folder + "/avahi-daemon.conf", "--no-drop-root", "--no-chroot",
               "--no-rlimits", "--no-proc-title"});
        QByteArray said;
        QElapsedTimer waited;
        waited.start();
        while (!said.contains("Server startup complete") && waited.elapsed() < 15000) {
            if (m.responder->state() == QProcess::NotRunning) break;
            m.responder->waitForReadyRead(200);
            said += m.responder->readAll();
        }
        if (!said.contains("Server startup complete")) return m.name + "'s avahi-daemon did not start: " + said;
        return {};
    }

    void StopResponder(Machine& m)
    {
        if (!m.responder) return;
        m.responder->terminate();
        if (!m.responder->waitForFinished(5000)) m.responder->kill();
        m.responder->waitForFinished(3000);
        m.responder.reset();
    }

    Machine ann, bob;

private:
    QString StartBus(Machine& m)
    {
        for (const char* sub : {"/run/dbus", "/run/avahi-daemon", "/xdg"})
            if (!QDir().mkpath(m.folder + sub)) return "cannot make " + m.folder + sub;
        QFile::setPermissions(m.folder + "/xdg", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A system bus that lets its machine's processes do anything: the
        // responder takes its name there, the program talks to it.
        Write(m.folder + "/dbus.conf",
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n  <type>system</type>\n"
              "  <listen>unix:path=/run/dbus/system_bus_socket</listen>\n  <auth>EXTERNAL</auth>\n"
              "  <policy context=\"default\">\n    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
              "    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n  </policy>\n"
              "</busconfig>\n");
        // The responder speaks on the wire only, under a host name of its own.
        Write(m.folder + "/avahi-daemon.conf",
              "[server]\nhost-name=" + m.name + "-desk\ndomain-name=local\nuse-ipv4=yes\nuse-ipv6=yes\n"
              "allow-interfaces=wire0\nenable-dbus=yes\nratelimit-interval-usec=1000000\nratelimit-burst=1000\n"
              "[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n"
              "[reflector]\n[rlimits]\n");
        m.bus = std::make_unique<QProcess>();
        m.bus->setProcessChannelMode(QProcess::MergedChannels);
        Start(*m.bus, m, {FindTool("dbus-daemon"), "--config-file=" + m.folder + "/dbus.conf", "--nofork",
                          "--nopidfile", "--nosyslog"});
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(m.run() + "/dbus/system_bus_socket") && waited.elapsed() < 10000) {
            if (m.bus->state() == QProcess::NotRunning) break;
            QTest::qWait(50);
        }
        if (!QFile::exists(m.run() + "/dbus/system_bus_socket"))
            return m.name + "'s dbus-daemon did not start: " + m.bus->readAll();
        return {};
    }
    static void Write(const QString& path, const QString& text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
    }
    bool Run(const QStringList& command)
    {
        QByteArray said;
        if (RunTool(command, &said) == 0) return true;
        failure_ = command.join(' ') + ": " + QString::fromUtf8(said);
        return false;
    }
    QString ip_;
    QTemporaryDir folder_;
    QStringList made_;
    QString failure_;
};

} // namespace

class TestNetworkDiscovery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { DeleteLeftNamespaces(FindTool("ip")); }

    void aGameOnThisNetworkIsListedAndChosen_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("chosen and connected") << "connect";
        QTest::newRow("Ann stops waiting") << "cancel";
        QTest::newRow("Ann's avahi-daemon restarts") << "restart ann";
        QTest::newRow("Bob's avahi-daemon restarts") << "restart bob";
        QTest::newRow("another Ann waits on Bob's machine") << "two anns";
    }

    void aGameOnThisNetworkIsListedAndChosen()
    {
        QFETCH(QString, then);
        LocalNetwork network(then.right(3));
        const QString made = network.Make();
        QVERIFY2(made.isEmpty(), qPrintable(made));
        RunningCopy ann, bob;
        // What each copy said (one not started yet has said nothing).
        auto said = [](RunningCopy& copy) { return copy.process.isOpen() ? copy.read() : copy.out; };
        auto report = [&] { return "ann: " + said(ann) + "\nbob: " + said(bob); };
        const QString program = QCoreApplication::applicationFilePath();
        network.Start(ann.process, network.ann, {program, "answer"});
        QTRY_VERIFY_WITH_TIMEOUT(ann.lines("WAITING").size() == 1 || ann.done(), kStepLimitMs);
        QVERIFY2(!ann.done(), report().constData());
        RunningCopy otherAnn;
        const bool twoAnns = then == "two anns";
        if (twoAnns) {
            // A second player of the same name: her copy's service is renamed.
            network.Start(otherAnn.process, network.bob, {program, "answer", "Ann", QString::number(kAnswerPort + 1)});
            QTRY_VERIFY_WITH_TIMEOUT(otherAnn.lines("WAITING").size() == 1 || otherAnn.done(), kStepLimitMs);
            QVERIFY2(!otherAnn.done(), otherAnn.read().constData());
        }
        network.Start(bob.process, network.bob, {program, "call", twoAnns ? "2" : "1"});
        QTRY_VERIFY_WITH_TIMEOUT(bob.lines("FILLED").size() == 1 || bob.done(), kStepLimitMs);
        QVERIFY2(!bob.done() && bob.lines("LISTED").size() == 1, report().constData());
        const QList<QByteArray> listed = bob.lines("LISTED")[0].mid(7).split('|');
        QCOMPARE(listed.value(0), twoAnns ? "Ann on ann-desk;Ann #2 on bob-desk" : "Ann on ann-desk");
        std::printf("%s: Ann's game listed in Bob's dialog after %.2f s\n", qPrintable(then),
                    listed.value(1).toInt() / 1000.0);
        std::fflush(stdout);
        // Chosen by keyboard: her address, in the box and in the form; nothing dialled yet.
        const QString annDial = QString("%1:%2").arg(kAnnAddress).arg(kAnswerPort);
        QCOMPARE(bob.lines("FILLED")[0], ("FILLED " + annDial + "|" + annDial).toUtf8());
        QVERIFY(ann.lines("SEATED").isEmpty() && bob.lines("SEATED").isEmpty());

        if (then == "connect" || twoAnns) {
            bob.process.write("CONNECT\n");
            QTRY_VERIFY_WITH_TIMEOUT((ann.lines("SEATED").size() == 1 && bob.lines("SEATED").size() == 1) ||
                                         ann.done() || bob.done(), kStepLimitMs);
            QVERIFY2(!ann.done() && !bob.done(), report().constData());
            QCOMPARE(bob.lines("SEATED")[0], ann.lines("SEATED")[0]);
        } else {
            // The entry goes: Ann stops waiting, or a daemon goes away.
            Machine& restarted = then == "restart ann" ? network.ann : network.bob;
            if (then == "cancel") {
                ann.process.write("CANCEL\n");
                QTRY_VERIFY_WITH_TIMEOUT(ann.lines("CANCELLED").size() == 1 || ann.done(), kStepLimitMs);
            } else {
                network.StopResponder(restarted);
            }
            QElapsedTimer since;
            since.start();
            QTest::qWaitFor([&] { return bob.lines("GONE").size() == 1 || bob.done(); }, kStepLimitMs);
            QVERIFY2(bob.lines("GONE").size() == 1, report().constData());
            std::printf("%s: the entry left Bob's list after %.2f s\n", qPrintable(then), since.elapsed() / 1000.0);
            std::fflush(stdout);
            if (then != "cancel") {
                // The daemon is back: Ann's game is published and found again.
                const QString started = network.StartResponder(restarted);
                QVERIFY2(started.isEmpty(), qPrintable(started));
                since.restart();
                QTest::qWaitFor([&] { return bob.lines("LISTED").size() == 2 || bob.done(); }, kStepLimitMs);
                QVERIFY2(bob.lines("LISTED").size() == 2, report().constData());
                QVERIFY(bob.lines("LISTED")[1].startsWith("LISTED Ann on ann-desk|"));
                std::printf("%s: listed again %.2f s after the daemon started\n", qPrintable(then),
                            since.elapsed() / 1000.0);
                std::fflush(stdout);
            }
        }
        if (twoAnns) {
            otherAnn.process.write("QUIT\n");
            QTRY_VERIFY_WITH_TIMEOUT(otherAnn.done(), kStepLimitMs);
        }
        ann.process.write("QUIT\n");
        bob.process.write("QUIT\n");
        QTRY_VERIFY_WITH_TIMEOUT(ann.done() && bob.done(), kStepLimitMs);
        QVERIFY2(ann.process.exitCode() == 0 && bob.process.exitCode() == 0, report().constData());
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
    TestNetworkDiscovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_network_discovery.moc"
