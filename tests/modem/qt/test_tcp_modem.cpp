// Guards the built-in modem over real TCP on the loopback addresses: a call
// placed and answered, every byte value both ways, a busy line, and hang-up by
// either side, on IPv4 and IPv6; and the list of addresses this machine is
// reached on. Every wait is bounded and ends as soon as the condition holds.
#include "modem/hayes/hayes_modem.h"
#include "modem/qt/qt_modem_scheduler.h"
#include "modem/qt/tcp_network.h"

#include <QHostAddress>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using namespace kestro;

namespace {

constexpr int kWaitMs = 10000;

struct TcpEnd {
    TcpEnd()
    {
        modem.SetSettings("19200,n,8,1");
        modem.SetEventHandler([this](int code) {
            events.push_back(code);
            if (code == kCommEvReceive && reading) text += modem.Input();
        });
        modem.Open();
        modem.Output("ATE0\r");
    }
    bool Got(const std::string& what) const { return text.find(what) != std::string::npos; }

    QtModemScheduler scheduler;
    TcpNetwork network;
    HayesModem modem{scheduler, network};
    std::string text;
    std::vector<int> events;
    bool reading = true;  // the game takes what arrives (false: as behind a box)
};

bool HasIpv6Loopback()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

} // namespace

class TestTcpModem : public QObject {
    Q_OBJECT
private slots:
    void callOverLoopback_data();
    void callOverLoopback();
    void nothingListening();
    void aFloodWaitsForTheGame();
    void reachableAddresses();
};

void TestTcpModem::callOverLoopback_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("callerHangsUp");
    QTest::newRow("IPv4, the caller hangs up") << "127.0.0.1" << true;
    QTest::newRow("IPv6, the answerer hangs up") << "[::1]" << false;
}

void TestTcpModem::callOverLoopback()
{
    QFETCH(QString, address);
    QFETCH(bool, callerHangsUp);
    if (address.startsWith('[') && !HasIpv6Loopback()) QSKIP("this machine has no IPv6 loopback address (::1)");

    TcpEnd answerer, caller;
    // Port 0: the system picks a free port to answer on.
    answerer.modem.SetAnswerPort(0);
    answerer.modem.Output("AT S0=1 S7=30\r");
    QVERIFY(answerer.network.listening());
    const uint16_t port = answerer.network.listeningPort();
    QVERIFY(port != 0);

    caller.modem.Output("ATDT *70," + address.toStdString() + ":" + std::to_string(port) + "\r");
    QTRY_VERIFY_WITH_TIMEOUT(caller.modem.CDHolding(), kWaitMs);
    QVERIFY(answerer.modem.CDHolding());
    QVERIFY(caller.Got("\r\nCONNECT 19200\r\n"));
    QVERIFY(answerer.Got("\r\nRING\r\n\r\nCONNECT 19200\r\n"));
    caller.text.clear();
    answerer.text.clear();

    // Every byte value, both ways, unchanged and in order.
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    caller.modem.Output(all);
    answerer.modem.Output(all + "zxzStartKestroxzxReadyToBeginzxzEndKestroxzx");
    QTRY_COMPARE_WITH_TIMEOUT(answerer.text.size(), all.size(), kWaitMs);
    QCOMPARE(answerer.text, all);
    QTRY_COMPARE_WITH_TIMEOUT(caller.text, all + "zxzStartKestroxzxReadyToBeginzxzEndKestroxzx", kWaitMs);

    // A second caller while the call is up hears a busy line.
    TcpEnd third;
    third.modem.Output("ATDT " + address.toStdString() + ":" + std::to_string(port) + "\r");
    QTRY_VERIFY_WITH_TIMEOUT(third.Got("\r\nBUSY\r\n"), kWaitMs);
    QVERIFY(!third.modem.CDHolding());
    QVERIFY(caller.modem.CDHolding() && answerer.modem.CDHolding());

    TcpEnd& hanging = callerHangsUp ? caller : answerer;
    TcpEnd& other = callerHangsUp ? answerer : caller;
    other.text.clear();
    other.events.clear();
    hanging.modem.Close();
    QTRY_VERIFY_WITH_TIMEOUT(!other.modem.CDHolding(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(other.Got("\r\nNO CARRIER\r\n"), kWaitMs);
    QVERIFY(other.events.back() == kCommEvCD || other.events.back() == kCommEvReceive);
    // An answerer whose caller hung up waits for the next call; one that closed its port does not.
    QCOMPARE(answerer.network.listening(), callerHangsUp);
}

// A megabyte sent while the other game takes nothing (as while a box is open)
// is held back by TCP, not dropped: once the game reads again every byte
// arrives, in order, and no receive overflow is raised. The sender's writes are
// kept under its send buffer, as the game's frames are.
void TestTcpModem::aFloodWaitsForTheGame()
{
    TcpEnd answerer, caller;
    answerer.modem.SetAnswerPort(0);
    answerer.modem.Output("AT S0=1 S7=30\r");
    caller.modem.Output("ATDT 127.0.0.1:" + std::to_string(answerer.network.listeningPort()) + "\r");
    QTRY_VERIFY_WITH_TIMEOUT(caller.modem.CDHolding() && answerer.modem.CDHolding(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(answerer.Got("CONNECT"), kWaitMs);
    answerer.text.clear();
    answerer.reading = false;
    std::string sent;
    for (int i = 0; sent.size() < 1024 * 1024; ++i) sent += "zxzStartMessagexzx line " + std::to_string(i) + " zxzEndMessagexzx";
    std::size_t written = 0;
    QElapsedTimer clock;
    clock.start();
    // Written as fast as the sender's buffer takes it, while the other side reads nothing.
    while (written < sent.size() && clock.elapsed() < kWaitMs) {
        const std::size_t room = HayesModem::kSendBufferSize - caller.network.Unsent(1);
        const std::size_t piece = std::min(room, sent.size() - written);
        if (piece > 0) {
            caller.modem.Output(sent.substr(written, piece));
            written += piece;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (answerer.modem.InBufferCount() == HayesModem::kReceiveBufferSize && caller.network.Unsent(1) > 0 &&
            written > 512 * 1024)
            break;  // held back: the far end is full and the sender waits
    }
    QCOMPARE(answerer.modem.InBufferCount(), HayesModem::kReceiveBufferSize);
    answerer.reading = true;
    answerer.text += answerer.modem.Input();
    while (written < sent.size()) {
        const std::size_t room = HayesModem::kSendBufferSize - caller.network.Unsent(1);
        const std::size_t piece = std::min(room, sent.size() - written);
        if (piece > 0) {
            caller.modem.Output(sent.substr(written, piece));
            written += piece;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QTRY_COMPARE_WITH_TIMEOUT(answerer.text.size(), sent.size(), kWaitMs);
    QVERIFY(answerer.text == sent);
    for (int event : answerer.events) QVERIFY(event != kCommEventRxOver);
}

void TestTcpModem::nothingListening()
{
    // A port nobody listens on: find one, then let it go.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    TcpEnd caller;
    caller.modem.Output("ATDT 127.0.0.1:" + std::to_string(port) + "\r");
    QTRY_VERIFY_WITH_TIMEOUT(caller.Got("\r\nNO ANSWER\r\n"), kWaitMs);
    QCOMPARE(caller.modem.state(), HayesModem::State::Idle);
    QVERIFY(!caller.modem.CDHolding());
}

void TestTcpModem::reachableAddresses()
{
    const std::vector<std::string> addresses = TcpNetwork::ReachableAddresses();
    bool seenV6 = false;
    for (const std::string& text : addresses) {
        QHostAddress address;
        QVERIFY2(address.setAddress(QString::fromStdString(text)), text.c_str());
        QVERIFY2(!address.isLoopback() && !address.isLinkLocal(), text.c_str());
        // IPv4 addresses first.
        if (address.protocol() == QAbstractSocket::IPv6Protocol) seenV6 = true;
        else QVERIFY2(!seenV6, text.c_str());
    }
    qInfo("reachable at: %s", addresses.empty() ? "(no address)" : [&] {
        static std::string joined;
        for (const std::string& a : addresses) joined += a + " ";
        return joined.c_str();
    }());
}

QTEST_GUILESS_MAIN(TestTcpModem)
#include "test_tcp_modem.moc"
