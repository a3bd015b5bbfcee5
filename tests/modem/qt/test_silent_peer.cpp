// Guards a modem game whose other machine goes silent (asleep, its cable
// pulled): no close, no reset, nothing comes back. Run with no arguments (as
// ctest does, as root), the test makes two network namespaces of its own joined
// by a veth pair and starts this program once in each: Ann answers on the
// "Internet" port, Bob calls her address. Every die shows 1; each copy plays its
// own human. Once Bob has banked his first 8,000 and Ann is to roll, both hold;
// then every packet in and out of Bob's namespace is dropped (nftables), either
// with Ann idle or with Ann rolling once more, so that her roll waits
// unacknowledged. Ann must show the dropped line within 30 s, and so must Bob,
// each keeping the game; the time each took is printed. Then Bob's packets pass
// again, Ann waits for the call, Bob calls, and both go on from the same board:
// Ann's, with the roll Bob never heard.
//
// Skipped (exit code 77, with the reason) when not run as root, or where network
// namespaces or nft are not to be had. Everything the test makes (namespaces,
// the veth pair, the drop rules) is deleted when it ends, passed or failed; the
// copies' traffic never leaves the two namespaces.
#include "copy_controls.h"
#include "dialogs/qt/players_dialog.h"
#include "game/qt/file_saved_game_store.h"
#include "game/qt/main_window.h"
#include "game/saved_game.h"
#include "modem/qt/connect_dialog.h"
#include "settings/qt/qt_settings_store.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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
#include <unistd.h>

using namespace kestro;
using namespace kestro::test;

namespace {

constexpr int kChildLimitMs = 90000;
constexpr int kStepLimitMs = 30000;
// The longest a silent far end may go unnoticed.
constexpr int kNoticeLimitMs = 30000;
constexpr int kAnswerPort = 29870;
const QString kAnnAddress = "10.199.0.1";
const QString kBobAddress = "10.199.0.2";
const QString kNamespacePrefix = "kestro-silent-";

class OnesDice : public RandomSource {
public:
    double NextDouble() override { return 0.01; }
    void Seed(uint64_t) override {}
    void SeedFromClock() override {}
};

// One copy: "answer" or "call <host:port>". It says HOLDING with its board's
// digest when Bob has banked 8,000 and Ann is to roll; MOVE makes it play once
// more (then MOVED and its board); DROPPED and the box's text when the line
// has gone; on GO it starts a new game and connects again, saying BACK and its
// board once the game goes on; QUIT ends it.
int RunCopy(QApplication& app, const QStringList& args)
{
    const bool answering = args.value(0) == "answer";
    QTemporaryDir home;
    auto settings = std::make_unique<QtSettingsStore>(QDir(home.path()).filePath("Kestro.ini"));
    settings->WriteSetting("Modem", "Name", answering ? "Ann" : "Bob");
    settings->WriteSetting("Modem", "ComputerPlayers", "0");
    settings->WriteSetting("Modem", "PlayerOrder", "0");  // the caller goes first
    settings->WriteSetting("Modem", "AnswerPort", std::to_string(kAnswerPort));
    settings->WriteSetting("Messages", "ContinueMessageIsRandom", "False");
    settings->WriteSetting("Messages", "KestroMessageIsRandom", "False");
    MainWindow window(std::move(settings), std::make_unique<OnesDice>());
    window.setSavedGameStore(std::make_unique<FileSavedGameStore>(QDir(home.path()).filePath("state")));
    HostScript script;
    QtHost& host = window.host();
    host.setScript(&script);
    host.setSplashEnabled(false);

    enum class Stage { Playing, Holding, Dropped, Reconnecting, Resumed } stage = Stage::Playing;
    int connects = 0;
    bool go = false, move = false, moved = false, acting = false, saidWaiting = false;
    QPointer<ConnectDialog> connecting;
    host.setOnEnd([&] { app.exit(3); });
    host.setPlayersDialogDriver([&](PlayersDialog& players) {
        if (!window.game().state().ModemGame) Find<QPushButton>(players, "cmdModem")->click();
    });
    host.setConnectDialogDriver([&](ConnectDialog& dialog) {
        connecting = &dialog;
        saidWaiting = false;
        if (++connects == 1) {
            Choose(dialog, "cboMode", answering ? "Answer" : "Call");
            Choose(dialog, "cboCOM", "Internet");
            if (!answering) QTest::keyClicks(Find<QLineEdit>(dialog, "txtPhone"), args.value(1));
        }
        Find<QPushButton>(dialog, "cmdConnect")->click();
    });
    QSocketNotifier told(0, QSocketNotifier::Read);
    QObject::connect(&told, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const auto count = ::read(0, buffer, sizeof buffer);
        if (count <= 0) told.setEnabled(false);
        const QByteArray words(buffer, int(std::max<ssize_t>(count, 0)));
        if (words.contains("GO")) go = true;
        if (words.contains("MOVE")) move = true;
        if (words.contains("QUIT")) app.exit(0);
    });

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
        if (QApplication::activeModalWidget()) return;
        switch (stage) {
        case Stage::Playing:
            if (s.ModemGame && s.Players.size() == 2 && s.Players[0].Score == 8000 && s.CurrentPlayer == 1 &&
                s.TurnScore == 0 && !acting) {
                stage = Stage::Holding;
                Say("HOLDING " + QString::fromStdString(SharedGameDigest(s)));
                return;
            }
            break;
        case Stage::Holding:
            if (move && s.ModemGame && !acting) {
                if (!moved) {
                    PressThePlayButton(window, acting);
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
            if (s.ModemGame) {
                stage = Stage::Resumed;
                Say("BACK " + QString::fromStdString(SharedGameDigest(s)));
            }
            return;
        case Stage::Resumed:
            return;
        }
        if (s.ModemGame && PlayedHere(s, s.CurrentPlayer)) PressThePlayButton(window, acting);
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        QString line = QString("TIMEOUT stage=%1").arg(int(stage));
        for (const auto& m : script.messages) line += " BOX " + QString::fromStdString(m.title + ": " + m.text);
        Say(line);
        app.exit(2);
    });
    poll.start();
    limit.start(kChildLimitMs);
    window.Start();
    return app.exec();
}

// A command of the system's network tools; its exit code, and what it said in `said`.
int RunTool(const QStringList& command, QByteArray* said = nullptr, const QByteArray& input = {})
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(command.first(), command.mid(1));
    if (!tool.waitForStarted(10000)) return -1;
    if (!input.isEmpty()) tool.write(input);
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

// Why the test cannot run on this machine; empty when it can.
QString WhyNotHere()
{
    if (::geteuid() != 0) return "making network namespaces needs root";
    const QString ip = FindTool("ip");
    if (ip.isEmpty()) return "the ip command (Debian's iproute2) is not installed";
    if (FindTool("nft").isEmpty()) return "the nft command (Debian's nftables) is not installed";
    QByteArray said;
    if (RunTool({ip, "netns", "list"}, &said) != 0) return "ip netns does not work here: " + QString::fromUtf8(said);
    return {};
}

// Namespaces of this test left by a run that was killed before it could delete
// them: their names carry the process id of a run that is gone.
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

// Ann's and Bob's namespaces, joined by a veth pair; deleted with this object.
class TwoHosts {
public:
    explicit TwoHosts(const QString& label) : ip_(FindTool("ip")), nft_(FindTool("nft"))
    {
        const QString stem = kNamespacePrefix + QString::number(::getpid()) + "-" + label;
        ann = stem + "-a";
        bob = stem + "-b";
    }
    ~TwoHosts()
    {
        for (const QString& name : {ann, bob})
            if (made_.contains(name)) RunTool({ip_, "netns", "delete", name});
    }
    // Makes both; what failed, or empty.
    QString Make()
    {
        for (const QString& name : {ann, bob}) {
            if (!Run({ip_, "netns", "add", name})) return failure_;
            made_ << name;
            if (!Run({ip_, "-n", name, "link", "set", "lo", "up"})) return failure_;
        }
        if (!Run({ip_, "-n", ann, "link", "add", "wire0", "type", "veth", "peer", "name", "wire0", "netns", bob}))
            return failure_;
        for (const auto& [name, address] : {std::pair{ann, kAnnAddress}, std::pair{bob, kBobAddress}}) {
            if (!Run({ip_, "-n", name, "address", "add", address + "/24", "dev", "wire0"}) ||
                !Run({ip_, "-n", name, "link", "set", "wire0", "up"}))
                return failure_;
        }
        return {};
    }
    // Every packet into or out of Bob's namespace is dropped without a word, or passes again.
    QString SilenceBob()
    {
        const QByteArray rules = "table inet silence {\n"
                                 "  chain in { type filter hook input priority 0; policy drop; }\n"
                                 "  chain out { type filter hook output priority 0; policy drop; }\n"
                                 "}\n";
        return Run({ip_, "netns", "exec", bob, nft_, "-f", "-"}, rules) ? QString() : failure_;
    }
    QString HearBobAgain()
    {
        return Run({ip_, "netns", "exec", bob, nft_, "delete", "table", "inet", "silence"}) ? QString() : failure_;
    }
    // Starts `arguments` of this program in the namespace `name`.
    bool Start(RunningCopy& copy, const QString& name, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        copy.process.setProcessEnvironment(environment);
        const QStringList inNamespace{"netns", "exec", name, QCoreApplication::applicationFilePath()};
        copy.process.start(ip_, inNamespace + arguments);
        return copy.process.waitForStarted(10000);
    }

    QString ann, bob;

private:
    bool Run(const QStringList& command, const QByteArray& input = {})
    {
        QByteArray said;
        if (RunTool(command, &said, input) == 0) return true;
        failure_ = command.join(' ') + ": " + QString::fromUtf8(said);
        return false;
    }
    QString ip_, nft_;
    QStringList made_;
    QString failure_;
};

} // namespace

class TestSilentPeer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { DeleteLeftNamespaces(FindTool("ip")); }

    void aSilentFarEndIsToldAsADroppedLine_data()
    {
        QTest::addColumn<bool>("annRolls");
        QTest::newRow("Ann idle") << false;
        QTest::newRow("Ann's roll unacknowledged") << true;
    }

    void aSilentFarEndIsToldAsADroppedLine()
    {
        QFETCH(bool, annRolls);
        TwoHosts hosts(annRolls ? "roll" : "idle");
        const QString made = hosts.Make();
        QVERIFY2(made.isEmpty(), qPrintable(made));
        RunningCopy ann, bob;
        auto report = [&] { return "ann: " + ann.read() + "\nbob: " + bob.read(); };
        QVERIFY(hosts.Start(ann, hosts.ann, {"answer"}));
        QTRY_VERIFY_WITH_TIMEOUT(ann.lines("WAITING").size() == 1 || ann.done(), kStepLimitMs);
        QVERIFY(hosts.Start(bob, hosts.bob, {"call", QString("%1:%2").arg(kAnnAddress).arg(kAnswerPort)}));
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("HOLDING").size() == 1 && bob.lines("HOLDING").size() == 1) ||
                                     ann.done() || bob.done(), kStepLimitMs);
        QVERIFY2(!ann.done() && !bob.done(), report().constData());
        QByteArray annBoard = ann.lines("HOLDING")[0].mid(8);
        QCOMPARE(bob.lines("HOLDING")[0].mid(8), annBoard);

        // Bob's machine falls silent; Ann, idle or with her roll sent, notices.
        const QString silenced = hosts.SilenceBob();
        QVERIFY2(silenced.isEmpty(), qPrintable(silenced));
        QElapsedTimer sinceSilent;
        sinceSilent.start();
        qint64 annNoticedMs = -1, bobNoticedMs = -1;
        if (annRolls) {
            ann.process.write("MOVE\n");
            QTRY_VERIFY_WITH_TIMEOUT(ann.lines("MOVED").size() == 1 || ann.lines("DROPPED").size() == 1 || ann.done(),
                                     kStepLimitMs);
            QVERIFY2(ann.lines("MOVED").size() == 1, report().constData());
            annBoard = ann.lines("MOVED")[0].mid(6);
            QVERIFY(annBoard != bob.lines("HOLDING")[0].mid(8));
        }
        auto bothNoticedOrLate = [&] {
            if (annNoticedMs < 0 && !ann.lines("DROPPED").isEmpty()) annNoticedMs = sinceSilent.elapsed();
            if (bobNoticedMs < 0 && !bob.lines("DROPPED").isEmpty()) bobNoticedMs = sinceSilent.elapsed();
            return (annNoticedMs >= 0 && bobNoticedMs >= 0) || ann.done() || bob.done() ||
                   sinceSilent.elapsed() > kNoticeLimitMs;
        };
        QTRY_VERIFY_WITH_TIMEOUT(bothNoticedOrLate(), kNoticeLimitMs + 5000);
        auto told = [](qint64 ms) {
            return ms < 0 ? QString("not noticed") : QString("%1 s").arg(ms / 1000.0, 0, 'f', 1);
        };
        std::printf("time to notice the silent far end (%s): Ann %s, Bob %s\n",
                    annRolls ? "Ann's roll unacknowledged" : "Ann idle", qPrintable(told(annNoticedMs)),
                    qPrintable(told(bobNoticedMs)));
        std::fflush(stdout);
        QVERIFY2(annNoticedMs >= 0 && annNoticedMs <= kNoticeLimitMs, report().constData());
        QVERIFY2(bobNoticedMs >= 0 && bobNoticedMs <= kNoticeLimitMs, report().constData());
        QCOMPARE(ann.lines("DROPPED")[0],
                 "DROPPED The line to Bob dropped.  The game is kept: connect to Bob again to go on with it.");
        QCOMPARE(bob.lines("DROPPED")[0],
                 "DROPPED The line to Ann dropped.  The game is kept: connect to Ann again to go on with it.");

        // Bob's machine is back: the kept game goes on from Ann's board on both.
        const QString heard = hosts.HearBobAgain();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
        ann.process.write("GO\n");
        QTRY_VERIFY_WITH_TIMEOUT(ann.lines("WAITING").size() == 2 || ann.done(), kStepLimitMs);
        bob.process.write("GO\n");
        QTRY_VERIFY_WITH_TIMEOUT((ann.lines("BACK").size() == 1 && bob.lines("BACK").size() == 1) || ann.done() ||
                                     bob.done(), kStepLimitMs);
        QVERIFY2(!ann.done() && !bob.done(), report().constData());
        QCOMPARE(ann.lines("BACK")[0], "BACK " + annBoard);
        QCOMPARE(bob.lines("BACK")[0], "BACK " + annBoard);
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
    TestSilentPeer test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_silent_peer.moc"
