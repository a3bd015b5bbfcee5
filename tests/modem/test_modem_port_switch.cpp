// Guards the port switch: the port number chooses the serial port (1 .. 4) or
// the built-in modem (5), every call reaches the chosen one only, only its events
// reach the game, and a change of choice closes the port left and carries the
// line settings over.
#include "modem/modem_port_switch.h"
#include "modem/scripted_modem_port.h"

#include <QtTest>

#include <vector>

using namespace kestro;

class TestModemPortSwitch : public QObject {
    Q_OBJECT
private slots:
    void routesByPortNumber_data();
    void routesByPortNumber();
    void switchingClosesTheOldPortAndCarriesSettings();
    void eventsGoThroughTheDispatcher();
};

void TestModemPortSwitch::routesByPortNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("builtIn");
    QTest::newRow("port 1") << 1 << false;
    QTest::newRow("port 4") << 4 << false;
    QTest::newRow("Internet") << 5 << true;
}

void TestModemPortSwitch::routesByPortNumber()
{
    QFETCH(int, number);
    QFETCH(bool, builtIn);
    ScriptedModemPort serial, modem;
    ModemPortSwitch port(serial, modem);
    std::vector<int> events;
    port.SetEventHandler([&](int code) { events.push_back(code); });

    port.SetSettings("19200,n,8,1");
    port.SetCommPort(number);
    ScriptedModemPort& chosen = builtIn ? modem : serial;
    ScriptedModemPort& other = builtIn ? serial : modem;
    QCOMPARE(port.CommPort(), number);
    QCOMPARE(chosen.CommPort(), number);
    QCOMPARE(port.Settings(), std::string("19200,n,8,1"));

    port.Open();
    QVERIFY(port.IsOpen());
    QCOMPARE(chosen.opens, 1);
    QCOMPARE(other.opens, 0);
    port.Output("ATZ\r");
    QCOMPARE(chosen.written, std::vector<std::string>{"ATZ\r"});
    QVERIFY(other.written.empty());

    chosen.SendFromFarEnd("OK\r\n");
    other.SendFromFarEnd("RING");
    QCOMPARE(port.InBufferCount(), std::size_t(4));
    QCOMPARE(port.Input(), std::string("OK\r\n"));
    chosen.SetCarrier(true);
    QVERIFY(port.CDHolding());
    chosen.SetClearToSend(false);
    QVERIFY(!port.CTSHolding());

    // Only the chosen port's events reach the game.
    events.clear();
    other.RaiseCommEvent(kCommEvReceive);
    chosen.RaiseCommEvent(kCommEventRxOver);
    QCOMPARE(events, std::vector<int>{kCommEventRxOver});

    port.Close();
    QVERIFY(!chosen.IsOpen());
    QCOMPARE(chosen.closes, 1);
}

void TestModemPortSwitch::switchingClosesTheOldPortAndCarriesSettings()
{
    ScriptedModemPort serial, modem;
    ModemPortSwitch port(serial, modem);
    std::vector<int> events;
    port.SetEventHandler([&](int code) { events.push_back(code); });
    port.SetCommPort(2);
    port.SetSettings("2400,n,8,1");
    port.Open();

    port.SetCommPort(5);
    QVERIFY(!serial.IsOpen());
    QVERIFY(!port.IsOpen());
    QCOMPARE(modem.Settings(), std::string("2400,n,8,1"));
    port.Open();
    QVERIFY(modem.IsOpen());
    // A late event of the serial port left behind goes nowhere.
    serial.RaiseCommEvent(kCommEvCD);
    QVERIFY(events.empty());

    port.SetCommPort(3);
    QVERIFY(!modem.IsOpen());
    QCOMPARE(serial.CommPort(), 3);
    modem.RaiseCommEvent(kCommEvCD);
    serial.RaiseCommEvent(kCommEvCD);
    QCOMPARE(events, std::vector<int>{kCommEvCD});
}

void TestModemPortSwitch::eventsGoThroughTheDispatcher()
{
    ScriptedModemPort serial, modem;
    ModemPortSwitch port(serial, modem);
    std::vector<int> events;
    int dispatched = 0;
    port.SetEventHandler([&](int code) { events.push_back(code); });
    port.SetDispatcher([&](const std::function<void()>& raise) {
        ++dispatched;
        QVERIFY(events.empty());  // not passed on before the dispatcher runs it
        raise();
    });
    port.SetCommPort(5);
    modem.RaiseCommEvent(kCommEvReceive);
    QCOMPARE(dispatched, 1);
    QCOMPARE(events, std::vector<int>{kCommEvReceive});
}

QTEST_GUILESS_MAIN(TestModemPortSwitch)
#include "test_modem_port_switch.moc"
