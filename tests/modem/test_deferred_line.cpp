// Guards the serial port and the network that stand in until modem play needs
// the real ones: until then they answer as a closed port and a network that
// does not listen, and make nothing; the first call that needs the real one
// makes it once and passes through, events included; when none can be made the
// call fails (the port) or finds no network (the modem's dial and auto-answer).
#include "game/errors.h"
#include "modem/deferred_network.h"
#include "modem/deferred_serial_port.h"
#include "modem/hayes/hayes_modem.h"
#include "modem/hayes/memory_network.h"
#include "modem/serial_line.h"
#include "modem/qt/serial_modem_port.h"
#include "modem/hayes/virtual_modem_scheduler.h"
#include "settings/memory_settings_store.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace kestro;

namespace {

// A port that records the calls it gets and answers from what the test sets.
class RecordingPort : public ModemPort {
public:
    void SetCommPort(int number) override { calls.push_back("SetCommPort " + std::to_string(number)); }
    // The getters give fixed answers and add nothing to calls. IsOpen stays true even after Close,
    // so calls is the one trace of what was passed on to this port.
    int CommPort() const override { return 3; }
    void SetSettings(const std::string& settings) override { calls.push_back("SetSettings " + settings); }
    std::string Settings() const override { return "2400,e,7,1"; }
    void Open() override { calls.push_back("Open"); }
    void Close() override { calls.push_back("Close"); }
    bool IsOpen() const override { return true; }
    void Output(const std::string& text) override { calls.push_back("Output " + text); }
    std::string Input() override { return "CONNECT"; }
    std::size_t InBufferCount() const override { return 7; }
    bool CDHolding() const override { return true; }
    bool CTSHolding() const override { return true; }
    // Lets a test fire an event from the port's side, so it travels through whatever handler the
    // port was given by its owner.
    void Raise(int code) { RaiseEvent(code); }

    std::vector<std::string> calls;
};

// Built afresh on each call with the same number and text, so a test can compare the error it
// catches with the one the maker threw.
KestroError Unavailable() { return {kErrPortSetupFailed, "Modem play is not available"}; }

// A built-in modem on a network that is made on first use, with the text it
// gives the game.
struct DeferredEnd {
    // The handler captures this, so an object of this type must stay where it was built. Received
    // text is gathered as it comes, and ATE0 turns the echo off so that later checks see the
    // modem's answers without the commands.
    DeferredEnd(VirtualModemScheduler& clock, DeferredNetwork::Maker make)
        : network(std::move(make)), modem(clock, network)
    {
        modem.SetEventHandler([this](int code) {
            if (code == kCommEvReceive) text += modem.Input();
        });
        modem.Open();
        modem.Output("ATE0\r");
    }
    // Swapping empties text, so each check sees just what came since the last Take.
    std::string Take()
    {
        std::string taken;
        taken.swap(text);
        return taken;
    }
    // Must stay declared before modem: members are built in this order, and modem is handed a
    // reference to network.
    DeferredNetwork network;
    HayesModem modem;
    std::string text;
};

} // namespace

class TestDeferredLine : public QObject {
    Q_OBJECT
private slots:
    void theSerialPortStandsClosedUntilNeeded();
    void aCallThatNeedsTheSerialPortMakesItOnce_data();
    void aCallThatNeedsTheSerialPortMakesItOnce();
    void aSerialPortThatCannotBeMadeFailsTheCall();
    void aCallOverTheDeferredNetworkGoesAsOverTheRealOne();
    void withoutANetworkTheModemCannotAnswerOrCall();
};

void TestDeferredLine::theSerialPortStandsClosedUntilNeeded()
{
    int makes = 0;
    DeferredSerialPort port([&makes]() -> std::unique_ptr<ModemPort> {
        ++makes;
        return std::make_unique<RecordingPort>();
    });
    // It answers as a serial port that was just made.
    MemorySettingsStore settings;
    // The expected answers are read from a real port object instead of being written out here, so
    // this test follows any change to that port's starting values.
    SerialModemPort fresh(settings);
    QCOMPARE(port.CommPort(), fresh.CommPort());
    QCOMPARE(port.Settings(), fresh.Settings());
    QCOMPARE(port.IsOpen(), fresh.IsOpen());
    QCOMPARE(port.InBufferCount(), fresh.InBufferCount());
    QCOMPARE(port.CDHolding(), fresh.CDHolding());
    QCOMPARE(port.CTSHolding(), fresh.CTSHolding());
    // Reading a closed port and closing it are also answered without the real one; the counter
    // below stays at 0 after all of these calls.
    QCOMPARE(port.Input(), fresh.Input());
    port.Close();
    QCOMPARE(makes, 0);
    QVERIFY(!port.made());
}

void TestDeferredLine::aCallThatNeedsTheSerialPortMakesItOnce_data()
{
    // The first column picks the branch the test takes, the second is the entry RecordingPort must
    // hold afterwards: "SetCommPort" calls SetCommPort(2), which is recorded as "SetCommPort 2".
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("SetCommPort") << "SetCommPort" << "SetCommPort 2";
    QTest::newRow("SetSettings") << "SetSettings" << "SetSettings 19200,n,8,1";
    QTest::newRow("Open") << "Open" << "Open";
    QTest::newRow("Output") << "Output" << "Output ATZ";
}

void TestDeferredLine::aCallThatNeedsTheSerialPortMakesItOnce()
{
    QFETCH(QString, call);
    QFETCH(QString, recorded);
    int makes = 0;
    RecordingPort* real = nullptr;
    DeferredSerialPort port([&]() -> std::unique_ptr<ModemPort> {
        ++makes;
        auto made = std::make_unique<RecordingPort>();
        // Ownership goes to the deferred port with the return, so this raw pointer is for looking
        // only and is valid while port keeps what it was given.
        real = made.get();
        return made;
    });
    std::vector<int> events;
    // Set before any real port exists. The events checked at the end arrive only if the handler is
    // handed on when the port is made.
    port.SetEventHandler([&events](int code) { events.push_back(code); });

    if (call == "SetCommPort") port.SetCommPort(2);
    if (call == "SetSettings") port.SetSettings("19200,n,8,1");
    if (call == "Open") port.Open();
    if (call == "Output") port.Output("ATZ");
    QCOMPARE(makes, 1);
    QVERIFY(port.made());
    // Exactly one entry: making the real port must not send it calls of its own before the one
    // that was asked for.
    QCOMPARE(real->calls, std::vector<std::string>{recorded.toStdString()});

    // From now on everything is the real port's.
    port.Close();
    port.Open();
    QCOMPARE(makes, 1);
    // Three entries are the call from the row, the Close and the Open. The row that starts with
    // Open gives three as well.
    QCOMPARE(real->calls.size(), std::size_t(3));
    QCOMPARE(port.CommPort(), 3);
    QCOMPARE(port.Settings(), "2400,e,7,1");
    QVERIFY(port.IsOpen());
    QCOMPARE(port.InBufferCount(), std::size_t(7));
    QCOMPARE(port.Input(), "CONNECT");
    QVERIFY(port.CDHolding());
    QVERIFY(port.CTSHolding());
    real->Raise(kCommEvReceive);
    real->Raise(kCommEvCD);
    QCOMPARE(events, (std::vector<int>{kCommEvReceive, kCommEvCD}));
}

void TestDeferredLine::aSerialPortThatCannotBeMadeFailsTheCall()
{
    int makes = 0;
    DeferredSerialPort port([&makes]() -> std::unique_ptr<ModemPort> {
        ++makes;
        throw Unavailable();
    });
    // Two attempts show that a failure is not remembered: the maker is asked again on each call,
    // so makes equals the attempt number, and the maker's own error reaches the caller unchanged.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            port.Open();
            QFAIL("the port opened");
        } catch (const KestroError& error) {
            QCOMPARE(error.number(), Unavailable().number());
            QCOMPARE(error.description(), Unavailable().description());
        }
        QCOMPARE(makes, attempt);
    }
    // After the failures the port still answers as a closed one with its starting number.
    QVERIFY(!port.made());
    QVERIFY(!port.IsOpen());
    QCOMPARE(port.CommPort(), kSerialPortInitialNumber);
}

void TestDeferredLine::aCallOverTheDeferredNetworkGoesAsOverTheRealOne()
{
    VirtualModemScheduler clock;
    MemoryNetwork net(clock);
    int callerMakes = 0, answererMakes = 0;
    DeferredEnd caller(clock, [&] {
        ++callerMakes;
        return net.NewEndpoint({"alice.example"});
    });
    DeferredEnd answerer(clock, [&] {
        ++answererMakes;
        return net.NewEndpoint({"bob.example"});
    });
    // Advancing by 0 lets what is already due run, so the answer to ATE0 arrives and is thrown
    // away by the two Take calls. Neither opening the modem nor that command has made a network.
    clock.Advance(0);
    caller.Take();
    answerer.Take();
    QCOMPARE(callerMakes + answererMakes, 0);
    QVERIFY(!caller.network.listening());

    // Waiting for a call makes the answerer's network; dialling the caller's.
    answerer.modem.Output("ATS0=1\r");
    clock.Advance(0);
    QCOMPARE(answerer.Take(), "\r\nOK\r\n");
    QCOMPARE(answererMakes, 1);
    QVERIFY(answerer.network.listening());
    // The first dial makes the caller's network even though nobody has this name. The second dial
    // uses the same one, which is why callerMakes is still 1 below.
    caller.modem.Output("ATDT nobody.example\r");
    clock.Advance(10);
    QCOMPARE(caller.Take(), "\r\nNO CARRIER\r\n");
    caller.modem.Output("ATDT bob.example\r");
    // The wait is taken from the modem's own settling time plus 10 ms, so the test follows that
    // constant if it changes.
    clock.Advance(HayesModem::kAnswerSettleMs + 10);
    QCOMPARE(callerMakes, 1);
    QCOMPARE(answerer.Take(), "\r\nRING\r\n\r\nCONNECT 19200\r\n");
    QCOMPARE(caller.Take(), "\r\nCONNECT 19200\r\n");

    // After CONNECT the modem passes text to the far end instead of reading it as commands, so it
    // arrives there unaltered and with no response lines.
    caller.modem.Output("zxzStartKestro");
    answerer.modem.Output("zxzOpponentName=Bob");
    clock.Advance(5);
    QCOMPARE(answerer.Take(), "zxzStartKestro");
    QCOMPARE(caller.Take(), "zxzOpponentName=Bob");
    // The far end hangs up.
    answerer.modem.Close();
    clock.Advance(5);
    QCOMPARE(caller.Take(), "\r\nNO CARRIER\r\n");
    QVERIFY(!caller.modem.CDHolding());
    QCOMPARE(callerMakes + answererMakes, 2);
}

void TestDeferredLine::withoutANetworkTheModemCannotAnswerOrCall()
{
    VirtualModemScheduler clock;
    // The maker throws on every use. ATS0=1 asks the modem to listen and so is answered with
    // ERROR, not with an exception reaching the test.
    DeferredEnd end(clock, []() -> std::unique_ptr<Network> { throw Unavailable(); });
    clock.Advance(0);
    end.Take();
    end.modem.Output("ATS0=1\r");
    clock.Advance(0);
    QCOMPARE(end.Take(), "\r\nERROR\r\n");
    // One command line puts auto-answer back to 0, sets the wait for a carrier to 5 seconds and
    // dials. At 4,900 ms the modem is still silent; 200 ms later the 5,000 have passed and it
    // gives up with NO CARRIER.
    end.modem.Output("ATS0=0 S7=5 DT bob.example\r");
    clock.Advance(4900);
    QCOMPARE(end.Take(), "");
    clock.Advance(200);
    QCOMPARE(end.Take(), "\r\nNO CARRIER\r\n");
    QVERIFY(!end.network.made());
}

// There are no widgets here, so the test runs on a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestDeferredLine)
#include "test_deferred_line.moc"
