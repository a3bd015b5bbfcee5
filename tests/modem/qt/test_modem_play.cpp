// Guards modem play in the running program: each main window plays through its
// own switch of serial port and built-in modem; the Players dialog's "&Modem..."
// runs the connection dialog modally over it, Cancel returns to it, and two
// windows in one process, one answering and one dialling "127.0.0.1:port" on
// "Internet" over real loopback TCP, reach modem play with the same seats, the
// answering one still waiting after a port scan and after 300 calls that connect
// and close at once.
#include "dialogs/qt/players_dialog.h"
#include "dialogs/players_form.h"
#include "game/qt/main_window.h"
#include "modem/qt/connect_dialog.h"
#include "modem/modem_frames.h"
#include "modem/qt/modem_messages_window.h"
#include "modem/qt/modem_ports.h"
#include "settings/qt/qt_settings_store.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace kestro;

namespace {

constexpr int kHandshakeTimeoutMs = 60000;

template <class T> T* Find(QWidget& parent, const char* name)
{
    T* widget = parent.findChild<T*>(name);
    if (!widget) qFatal("no control %s", name);
    return widget;
}

// A main window with its own store in a temporary folder and its own dice.
struct Machine {
    QTemporaryDir dir;
    HostScript script;
    std::unique_ptr<MainWindow> window;

    explicit Machine(const std::string& name, int internetAnswerPort = 0)
    {
        auto store = std::make_unique<QtSettingsStore>(dir.filePath("Kestro.ini"));
        store->WriteSetting("Modem", "Name", name);
        store->WriteSetting("Modem", "ComputerPlayers", "0");
        store->WriteSetting("Modem", "PlayerOrder", "0");  // the caller goes first
        if (internetAnswerPort > 0) store->WriteSetting("Modem", "AnswerPort", std::to_string(internetAnswerPort));
        window = std::make_unique<MainWindow>(std::move(store), std::make_unique<StdRandomSource>());
        window->host().setScript(&script);
        window->host().setSplashEnabled(false);
    }
    KestroGame& game() { return window->game(); }

    // Starts the program; in the Players dialog clicks "&Modem...", then hands the
    // connection dialog to `drive`.
    void StartThroughModem(std::function<void(ConnectDialog&)> drive)
    {
        window->host().setPlayersDialogDriver([](PlayersDialog& players) {
            Find<QPushButton>(players, "cmdModem")->click();
        });
        window->host().setConnectDialogDriver(std::move(drive));
        window->Start();
    }
};

// A port no one listens on now, for the answering side.
int FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) qFatal("no free port");
    return probe.serverPort();
}

void Choose(ConnectDialog& dialog, const char* list, const QString& entry)
{
    auto* box = Find<QComboBox>(dialog, list);
    const int index = box->findText(entry);
    if (index < 0) qFatal("no entry %s", qPrintable(entry));
    box->setCurrentIndex(index);
}

std::string Seats(const GameState& s)
{
    std::string text;
    for (const PlayerRecord& p : s.Players) text += p.Name + (p.Kind == kComputer ? "(C) " : " ");
    return text;
}

} // namespace

class TestModemPlay : public QObject {
    Q_OBJECT
private slots:
    void eachWindowOwnsItsPortsAndTheSwitchRoutes();
    void modemButtonRunsTheConnectDialogModallyAndCancelReturns();
    void statusLineSaysWhereAWaitingMachineCanBeReached_data();
    void statusLineSaysWhereAWaitingMachineCanBeReached();
    void twoWindowsReachModemPlayOverLoopback();
    void aFailedCallIsToldOverADialogBackAtItsStart();
};

void TestModemPlay::eachWindowOwnsItsPortsAndTheSwitchRoutes()
{
    Machine a("Ann"), b("Bob");
    QVERIFY(&a.window->modemPorts() != &b.window->modemPorts());
    ModemPortSwitch& port = a.window->modemPorts().port();
    QCOMPARE(a.game().modem().port(), static_cast<ModemPort*>(&port));
    port.SetCommPort(5);
    QVERIFY(port.builtInChosen());
    port.Open();
    QVERIFY(a.window->modemPorts().builtIn().IsOpen());
    QVERIFY(!a.window->modemPorts().serial().IsOpen());
    port.Output("ATS7=45\r");
    QCOMPARE(a.window->modemPorts().builtIn().Register(7), 45);
    QCOMPARE(b.window->modemPorts().builtIn().Register(7), 50);
    port.SetCommPort(1);
    QVERIFY(!a.window->modemPorts().builtIn().IsOpen());
    QVERIFY(!port.builtInChosen());
}

void TestModemPlay::modemButtonRunsTheConnectDialogModallyAndCancelReturns()
{
    Machine m("Ann");
    bool ran = false;
    QPointer<PlayersDialog> playersSeen;
    m.window->host().setPlayersDialogDriver([&](PlayersDialog& players) {
        playersSeen = &players;
        Find<QPushButton>(players, "cmdModem")->click();
        // Back in the Players dialog, still open; then leave it by OK.
        QVERIFY(ran);
        QVERIFY(players.isVisible());
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&players));
        Find<QPushButton>(players, "cmdOK")->click();
    });
    m.window->host().setConnectDialogDriver([&](ConnectDialog& dialog) {
        ran = true;
        QVERIFY(dialog.isModal());
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&dialog));
        QCOMPARE(dialog.parentWidget(), static_cast<QWidget*>(playersSeen.data()));
        Find<QPushButton>(dialog, "cmdCancel")->click();
    });
    m.window->Start();
    QVERIFY(ran);
    QVERIFY(!m.game().state().ModemGame);
}

void TestModemPlay::statusLineSaysWhereAWaitingMachineCanBeReached_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << "Waiting for a call on port 29870";
    QTest::newRow("IPv4 and IPv6") << QStringList{"192.168.1.5", "2001:db8::5"}
                                   << "Waiting for a call at 192.168.1.5, 2001:db8::5 port 29870";
    QTest::newRow("at most three") << QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}
                                   << "Waiting for a call at 10.0.0.1, 10.0.0.2, 10.0.0.3 port 29870";
}

void TestModemPlay::statusLineSaysWhereAWaitingMachineCanBeReached()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, expected);
    std::vector<std::string> list;
    for (const QString& a : addresses) list.push_back(a.toStdString());
    QCOMPARE(QString::fromStdString(WaitingForCallText(list, 29870)), expected);
}

void TestModemPlay::twoWindowsReachModemPlayOverLoopback()
{
    const int answerPort = FreePort();
    Machine answering("Ann", answerPort), calling("Bob");
    bool callerStarted = false;
    QString waitingStatus;
    answering.StartThroughModem([&](ConnectDialog& dialog) {
        Choose(dialog, "cboMode", "Answer");
        Choose(dialog, "cboCOM", "Internet");
        Find<QPushButton>(dialog, "cmdConnect")->click();
        // Waiting for the call, the status line says where.
        auto* status = Find<QLabel>(dialog, "lblStatus");
        QTRY_VERIFY_WITH_TIMEOUT(status->isVisible() && status->text().startsWith("Waiting for a call"),
                                 kHandshakeTimeoutMs);
        waitingStatus = status->text();
        // A port scan: connected, answered, closed before any name. The dialog
        // stops saying it waits while the call is up, then waits again, listening.
        {
            QTcpSocket scan;
            scan.connectToHost(QHostAddress::LocalHost, quint16(answerPort));
            QVERIFY(scan.waitForConnected(kHandshakeTimeoutMs));
            QTRY_VERIFY_WITH_TIMEOUT(!status->text().startsWith("Waiting"), kHandshakeTimeoutMs);
            scan.close();
        }
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), waitingStatus, kHandshakeTimeoutMs);
        QVERIFY(answering.script.messages.empty());
        // 300 calls that connect and close at once, in a tight loop, most of them
        // gone before the dialog's next tick: the answering side keeps answering.
        for (int call = 0; call < 300; ++call) {
            QTcpSocket brief;
            brief.connectToHost(QHostAddress::LocalHost, quint16(answerPort));
            // Waited for with the event loop running: a blocking wait would also
            // stop the answering side in this process from taking calls off the queue.
            QTRY_VERIFY2_WITH_TIMEOUT(brief.state() == QAbstractSocket::ConnectedState,
                                      qPrintable(QString("call %1 refused").arg(call)), kHandshakeTimeoutMs);
            if (call % 2) brief.abort();
            else brief.close();
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(answering.window->modemPorts().builtIn().state() == HayesModem::State::Idle &&
                                     status->text() == waitingStatus,
                                 kHandshakeTimeoutMs);
        QVERIFY(answering.window->modemPorts().builtIn().listening());
        QVERIFY(answering.script.messages.empty());
        // The second machine starts while this dialog stays open and waits.
        callerStarted = true;
        calling.StartThroughModem([&](ConnectDialog& other) {
            Choose(other, "cboMode", "Call");
            Choose(other, "cboCOM", "Internet");
            QTest::keyClicks(Find<QLineEdit>(other, "txtPhone"), QString("127.0.0.1:%1").arg(answerPort));
            Find<QPushButton>(other, "cmdConnect")->click();
        });
    });
    QVERIFY(callerStarted);
    QVERIFY2(waitingStatus.endsWith(QString(" port %1").arg(answerPort)), qPrintable(waitingStatus));

    const GameState& a = answering.game().state();
    const GameState& c = calling.game().state();
    QTRY_VERIFY_WITH_TIMEOUT(a.ModemGame && c.ModemGame, kHandshakeTimeoutMs);
    QCOMPARE(QString::fromStdString(Seats(a)), QString("Bob Ann "));
    QCOMPARE(Seats(a), Seats(c));
    QVERIFY(answering.window->modemPorts().port().builtInChosen());
    QVERIFY(calling.window->modemPorts().port().CDHolding());
    QVERIFY(answering.window->modemPorts().port().CDHolding());
    // The Players dialogs closed with the connection dialogs.
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));

    // Nothing is dropped on the line: a chat line of 1,000 four-byte characters
    // arrives whole; ten chat lines and a roll sent while a box is open on the
    // answering copy all arrive, and the two boards agree.
    const auto transcript = [&] {
        ModemMessagesWindow* window = answering.window->host().loadedModemMessagesWindow();
        return window ? window->form().transcript() : std::string();
    };
    std::string dice;
    for (std::size_t i = 0; i < kMaxChatChars; ++i) dice += "\xF0\x9F\x8E\xB2";
    calling.game().modem().SendModemText(dice, false);
    QTRY_VERIFY_WITH_TIMEOUT(transcript().find("Bob: " + dice + "\r\n") != std::string::npos, kHandshakeTimeoutMs);
    answering.window->host().setScript(nullptr);
    bool sent = false;
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < 10; ++i) calling.game().modem().SendModemText("line " + std::to_string(i), false);
        calling.game().ClickRoll();
        sent = true;
    });
    QTimer answerBox;
    answerBox.setInterval(20);
    QObject::connect(&answerBox, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && sent) box->button(QMessageBox::Ok)->click();
    });
    answerBox.start();
    answering.window->host().ShowMessage("A box of the answering copy", "Kestro", MessageButtons::Ok,
                                         MessageIcon::Information);
    QVERIFY(sent);
    QTRY_VERIFY_WITH_TIMEOUT(transcript().find("Bob: line 9\r\n") != std::string::npos, kHandshakeTimeoutMs);
    for (int i = 0; i < 10; ++i) QVERIFY(transcript().find("Bob: line " + std::to_string(i) + "\r\n") != std::string::npos);
    QTRY_VERIFY_WITH_TIMEOUT(a.DieValue == c.DieValue && a.TurnScore == c.TurnScore, kHandshakeTimeoutMs);
    QCOMPARE(a.CurrentPlayer, c.CurrentPlayer);
}

// A call that fails ends at once with the modem's own answer when nothing
// listens at the address dialled, and the box stands over a dialog already back
// at its start ("&Connect", the status line saying "NO ANSWER"); the box is
// kept open while that is looked at. (Silence ends after the dialling stage's
// 600 ticks, on the connection dialog's form.)
void TestModemPlay::aFailedCallIsToldOverADialogBackAtItsStart()
{
    Machine m("Ann");
    m.window->host().setScript(nullptr);
    const QString address = QString("127.0.0.1:%1").arg(FreePort());
    QString boxText, captionUnderBox, statusUnderBox;
    m.window->host().setPlayersDialogDriver([](PlayersDialog& players) {
        Find<QPushButton>(players, "cmdModem")->click();
        Find<QPushButton>(players, "cmdOK")->click();
    });
    m.window->host().setConnectDialogDriver([&](ConnectDialog& dialog) {
        Choose(dialog, "cboMode", "Call");
        Choose(dialog, "cboCOM", "Internet");
        QTest::keyClicks(Find<QLineEdit>(dialog, "txtPhone"), address);
        auto* label = Find<QLabel>(dialog, "lblStatus");
        // Whatever box opens is looked at while it is open, then answered.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, &dialog, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown || !boxText.isEmpty()) return;
            boxText = shown->text();
            captionUnderBox = Find<QPushButton>(dialog, "cmdConnect")->text();
            statusUnderBox = label->isVisible() ? label->text() : QString();
            shown->button(QMessageBox::Ok)->click();
        });
        watch.start();
        Find<QPushButton>(dialog, "cmdConnect")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!boxText.isEmpty(), kHandshakeTimeoutMs);
        Find<QPushButton>(dialog, "cmdCancel")->click();
    });
    m.window->Start();
    QCOMPARE(boxText, "Nobody answered at " + address + ".");
    QCOMPARE(captionUnderBox, QString("&Connect"));
    QCOMPARE(statusUnderBox, QString("NO ANSWER"));
}

QTEST_MAIN(TestModemPlay)
#include "test_modem_play.moc"
