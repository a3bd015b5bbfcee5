// Guards the built-in network modem on an in-memory network, in virtual time:
// the command interpreter and its result codes, the initialization strings,
// calling and answering, the three ways to hang up, a busy line, an unreachable
// address, the escape sequence and its guard time, 8-bit clean data, the dial
// strings and the bounds on what the far end can send.
#include "hayes_fixture.h"
#include "modem/hayes/dial_string.h"
#include "modem/modem_table.h"
#include "settings/settings_store.h"

#include <QtTest>

#include <map>

using namespace kestro;
using namespace kestro::test;

namespace {

// Results in word form stand between two CR LF pairs, and the tests compare whole outputs. A stray
// or missing line end therefore fails as surely as a wrong word.
const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";
const std::string kNoCarrier = "\r\nNO CARRIER\r\n";

// Keeps settings in memory so that ReadAnswerPort can be tested without a real store. A key that
// was not written gives back the caller's fallback, which is how the "absent" row reaches the
// default port.
class MapSettings : public SettingsStore {
public:
    std::string ReadSetting(const std::string& section, const std::string& key, const std::string& fallback) override
    {
        // Section and key are joined with a slash, here and in WriteSetting, so both must build
        // the map key the same way: "Modem/AnswerPort" for the port setting.
        const auto found = values.find(section + "/" + key);
        return found == values.end() ? fallback : found->second;
    }
    void WriteSetting(const std::string& section, const std::string& key, const std::string& value) override
    {
        values[section + "/" + key] = value;
    }
    std::map<std::string, std::string> values;
};

} // namespace

// Qt Test runs a slot named with _data first and then the slot of the same name once for each row.
// The class has no fields, and the tests that need a line build their own, so no modem state
// passes from one test or row to the next.
class TestHayesModem : public QObject {
    Q_OBJECT
private slots:
    void initStringsAnswerOk_data();
    void initStringsAnswerOk();
    void commands_data();
    void commands();
    void callAndAnswer();
    void hangUp_data();
    void hangUp();
    void escapeGuardTime_data();
    void escapeGuardTime();
    void secondCallerIsBusy();
    void failedCalls_data();
    void failedCalls();
    void unreachableWaitsS7();
    void everyByteBothWays();
    void numericResults();
    void dialStrings_data();
    void dialStrings();
    void dialsIpv6WithModifiers();
    void listensOnlyWhileWaiting();
    void callerGivesUpWhileRinging();
    void farEndFloodIsBounded();
    void answerPortSetting_data();
    void answerPortSetting();
};

void TestHayesModem::initStringsAnswerOk_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("ATZ") << "ATZ";
    // The index in front of the model name keeps the row names distinct even if two table entries
    // share a name, so a failing row points to one table entry.
    for (int i = 0; i < kModemModelCount; ++i)
        QTest::newRow(qPrintable(QString::number(i) + " " + kModemTable[std::size_t(i)].name))
            << QString::fromLatin1(kModemTable[std::size_t(i)].initString);
}

void TestHayesModem::initStringsAnswerOk()
{
    QFETCH(QString, command);
    // Prepare is left out on purpose here: it would turn echo off, and this test checks the echo
    // of a freshly opened modem.
    ModemLine line;
    const std::string text = command.toStdString();
    // As the link writes them: the string, a carriage return and a line feed; echo on.
    line.caller.Write(text + "\r\n");
    line.Run();
    // The carriage return runs the command, so the result comes before the echo of the line feed
    // behind it. For ATZ the whole output is "ATZ\r", then "\r\nOK\r\n", then "\n".
    QCOMPARE(line.caller.Take(), text + "\r" + kOk + "\n");
    // Setting up a modem must leave it on hook: no initialization string in the table may raise
    // carrier or move the modem out of Idle.
    QVERIFY(!line.caller.modem.CDHolding());
    QCOMPARE(line.caller.modem.state(), HayesModem::State::Idle);
}

void TestHayesModem::commands_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Takes std::string so that rows can be put together from parts, such as two results in a row
    // or a line of 300 letters.
    const auto row = [](const char* name, const std::string& in, const std::string& out) {
        QTest::newRow(name) << QString::fromStdString(in) << QString::fromStdString(out);
    };
    row("AT", "AT\r", kOk);
    row("lower case and blanks", "at e0 v1  x4\r", kOk);
    row("noise before AT", "zz~AT&C1\r", kOk);
    row("no AT is ignored", "hello\r", "");
    row("several lines", "AT\rATE0\r", kOk + kOk);
    // A register is shown as three digits with leading zeros, 30 as "030", and one OK closes the
    // whole line however many commands it holds.
    row("register write and read", "ATS7=30S7?\r", "\r\n030\r\n" + kOk);
    row("register write with blanks", "AT S12 = 40 S12?\r", "\r\n040\r\n" + kOk);
    row("any register", "ATS200=255S200?\r", "\r\n255\r\n" + kOk);
    // Register numbers and values both end at 255. The row above reaches the limit in the value
    // and the next two go one past it, first in the number and then in the value.
    row("register past 255", "ATS256=1\r", kError);
    row("value past 255", "ATS7=256\r", kError);
    // The value would be 1, which X accepts, but six digits are refused. The length of a number is
    // limited as well as its size.
    row("number too long", "ATX000001\r", kError);
    row("E out of range", "ATE2\r", kError);
    row("&C out of range", "AT&C2\r", kError);
    row("&D out of range", "AT&D4\r", kError);
    row("X out of range", "ATX5\r", kError);
    row("not a command", "AT?\r", kError);
    // A line gives one result. E5 fails, so ERROR is the whole answer, and the valid S7=10 behind
    // it adds no OK.
    row("ERROR stops the line", "ATS7=99E5S7=10\r", kError);
    row("unknown commands answer OK", "AT\\N3%C1*E1$BA0+MS=V32;B0\r", kOk);
    // Z takes effect in the middle of the line: S7 is set to 9, goes back to 50, and the read
    // behind it on the same line still runs and shows 050.
    row("reset restores registers", "ATS7=9Z S7?\r", "\r\n050\r\n" + kOk);
    row("factory restores registers", "ATS12=9&FS12?\r", "\r\n050\r\n" + kOk);
    row("backspace", "ATX\bE0\r", kOk);
    row("line feed ignored", "\nAT\n\r", kOk);
    // Q1 already hides the OK of its own line, and Q0 in the next row already shows its own. The
    // setting counts when the result is sent, not when the line begins.
    row("quiet", "ATQ1\rAT\r", "");
    row("quiet then back", "ATQ1\rATQ0\r", kOk);
    // V0 likewise applies to its own line, so the first result is "0\r" and not the word. Numeric
    // results end in a bare carriage return, with no line feed and no leading CR LF.
    row("numeric", "ATV0\rATE5\r", "0\r4\r");
    // Numeric mode drops the CR LF in front of the register value but keeps the one behind it.
    row("register read numeric", "ATV0S7?\r", "050\r\n0\r");
    row("ATO without a call", "ATO\r", kNoCarrier);
    row("ATA without a call", "ATA\r", kNoCarrier);
    row("ATH on hook", "ATH\r", kOk);
    row("empty dial", "ATD\r", kNoCarrier);
    row("dial with a path", "ATDT ../../etc/passwd\r", kNoCarrier);
    // The 302 characters give one ERROR at the carriage return, not one for each character too
    // many, and the AT after it must work as usual.
    row("overlong line", "AT" + std::string(300, 'E') + "\rAT\r", kError + kOk);
    // The 2 makes room for "AT", so the line is exactly kMaxCommandLine characters long and must
    // still be accepted.
    row("longest line", "AT" + std::string(HayesModem::kMaxCommandLine - 2, ' ') + "\r", kOk);
}

void TestHayesModem::commands()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    ModemLine line;
    // Echo is switched off and what this line printed is thrown away, so the expected text of a
    // row holds results alone.
    line.caller.Write("ATE0\r");
    line.Run();
    line.caller.Take();
    line.caller.Write(input.toStdString());
    line.Run(10);
    QCOMPARE(QString::fromStdString(line.caller.Take()), expected);
}

void TestHayesModem::callAndAnswer()
{
    ModemLine line;
    line.Prepare();
    QVERIFY(line.answerer.modem.listening());
    QVERIFY(line.caller.modem.CTSHolding());
    line.caller.Write("ATDT bob.example\r");
    // Stops 10 ms short of the settle time. The answerer picks up at the first ring because S0 is
    // 1, so its side is up while the caller still waits.
    line.Run(HayesModem::kAnswerSettleMs - 10);
    QCOMPARE(line.answerer.Take(), "\r\nRING\r\n\r\nCONNECT 19200\r\n");
    QVERIFY(line.answerer.modem.CDHolding());
    QCOMPARE(line.answerer.Count(kCommEvCD), 1);
    // The caller's carrier comes once the connection has stood the settle time.
    QVERIFY(!line.caller.modem.CDHolding());
    QCOMPARE(line.caller.Take(), "");
    // Goes from 10 ms before the settle time to 10 ms after it, so the caller's CONNECT must fall
    // within this step.
    line.Run(20);
    QCOMPARE(line.caller.Take(), "\r\nCONNECT 19200\r\n");
    QVERIFY(line.caller.modem.CDHolding());
    QCOMPARE(line.caller.Count(kCommEvCD), 1);
    QCOMPARE(line.caller.modem.state(), HayesModem::State::Online);

    // Data both ways; in data mode a command is data.
    line.answerer.Write("zxzStartKestroxzxOpponentName=Bobzxzxzx");
    // In command mode ATH would hang up. The single plus at the end must also pass as data at
    // once, not be held back in case an escape sequence follows.
    line.caller.Write("ATH\r+");
    line.Run(5);
    QCOMPARE(line.caller.Take(), "zxzStartKestroxzxOpponentName=Bobzxzxzx");
    QCOMPARE(line.answerer.Take(), "ATH\r+");
    QVERIFY(line.caller.modem.CDHolding());
}

void TestHayesModem::hangUp_data()
{
    QTest::addColumn<bool>("callerHangs");
    QTest::addColumn<QString>("how");
    for (bool caller : {true, false}) {
        const char* side = caller ? "caller" : "answerer";
        for (const char* how : {"+++ then ATH", "+++ then ATZ", "close"})
            QTest::newRow(qPrintable(QString(side) + ": " + how)) << caller << QString(how);
    }
}

void TestHayesModem::hangUp()
{
    QFETCH(bool, callerHangs);
    QFETCH(QString, how);
    ModemLine line;
    line.Connect();
    ModemEnd& hanging = callerHangs ? line.caller : line.answerer;
    ModemEnd& other = callerHangs ? line.answerer : line.caller;
    hanging.Take();
    other.Take();
    // Connecting has already logged receive and carrier events. They are cleared so that the
    // comparison at the end sees the hang-up alone.
    other.events.clear();
    // Drops what the pluses caused at the other end, the text and its receive event. Otherwise
    // that event would be counted with those of the hang-up below.
    const auto forget = [&] {
        line.Run(10);
        other.text.clear();
        other.events.clear();
    };
    if (how == "close") {
        // Closing the port ends the call at once, without the escape sequence, and takes both CD
        // and CTS down.
        hanging.modem.Close();
        QVERIFY(!hanging.modem.CDHolding());
        QVERIFY(!hanging.modem.CTSHolding());
    } else {
        // The escape needs a full second of silence before the pluses and another after them, so
        // the clock moves 1000 ms on each side.
        line.Run(1000);
        hanging.Write("+++");
        line.Run(1000);
        QCOMPARE(hanging.Take(), kOk);
        QCOMPARE(hanging.modem.state(), HayesModem::State::OnlineCommand);
        // After the escape the modem takes commands but the call is still up. Carrier must hold
        // until ATH or ATZ ends it.
        QVERIFY(hanging.modem.CDHolding());
        // The pluses reached the far end as data.
        QCOMPARE(other.Take(), "+++");
        forget();
        hanging.Write(how == "+++ then ATH" ? "ATH\r" : "ATZ\r");
        line.Run();
        QCOMPARE(hanging.Take(), kOk);
        QVERIFY(!hanging.modem.CDHolding());
        QCOMPARE(hanging.modem.state(), HayesModem::State::Idle);
    }
    line.Run(10);
    QCOMPARE(other.Take(), kNoCarrier);
    QVERIFY(!other.modem.CDHolding());
    // The order counts: NO CARRIER arrives as text first, in one receive event, and the carrier
    // change is reported after it.
    QCOMPARE(other.events, (std::vector<int>{kCommEvReceive, kCommEvCD}));
    QCOMPARE(other.modem.state(), HayesModem::State::Idle);
    // Set to answer (S0=1) and back on hook, the answerer waits for the next
    // call, unless the hang-up reset it (ATZ) or closed its port.
    QCOMPARE(line.answerer.modem.listening(), callerHangs || how == "+++ then ATH");
    // Both ends of the connection must be released, whichever side hung up and in whatever way.
    QCOMPARE(line.net.openEnds(), std::size_t(0));
}

void TestHayesModem::escapeGuardTime_data()
{
    QTest::addColumn<int>("quietBefore");
    QTest::addColumn<int>("quietAfter");
    QTest::addColumn<QString>("pluses");
    QTest::addColumn<bool>("escapes");
    QTest::newRow("guard both sides") << 1000 << 1000 << "+++" << true;
    // The bar separates writes: "+|+|+" sends three single pluses with no time between them, and
    // the bars themselves are not sent.
    QTest::newRow("pluses one by one") << 1000 << 1000 << "+|+|+" << true;
    // One millisecond less than the guard time is enough to make the pluses plain data, here
    // before them and in the next row after them.
    QTest::newRow("data just before") << 999 << 1000 << "+++" << false;
    QTest::newRow("data just after") << 1000 << 999 << "+++" << false;
    QTest::newRow("four pluses") << 1000 << 1000 << "++++" << false;
    QTest::newRow("two pluses") << 1000 << 1000 << "++" << false;
    // The x is in the same write as the pluses, so no silence lies between them, although the line
    // was quiet for a second before the write.
    QTest::newRow("pluses behind data") << 1000 << 1000 << "x+++" << false;
}

void TestHayesModem::escapeGuardTime()
{
    QFETCH(int, quietBefore);
    QFETCH(int, quietAfter);
    QFETCH(QString, pluses);
    QFETCH(bool, escapes);
    ModemLine line;
    line.Connect();
    line.caller.Take();
    line.answerer.Take();
    // Gives the silence before the pluses a known start: quietBefore is counted from this
    // character.
    line.caller.Write("a");
    line.Run(quietBefore);
    for (const QString& part : pluses.split('|')) line.caller.Write(part.toStdString());
    line.Run(quietAfter);
    // Ends the silence after the pluses. At 999 ms it still cancels the escape; at 1000 ms the
    // modem is already in command mode and takes it as a command character.
    line.caller.Write("b");
    // Two more seconds would bring out an escape that came late, after the "b" should have ruled
    // it out.
    line.Run(2000);
    QCOMPARE(line.caller.Take(), escapes ? kOk : "");
    QCOMPARE(line.caller.modem.state(), escapes ? HayesModem::State::OnlineCommand : HayesModem::State::Online);
    // The pluses go to the far end as a line's modem sends them; after the escape,
    // "b" is a command character and stays here.
    QCOMPARE(QString::fromStdString(line.answerer.Take()), "a" + pluses.remove('|') + (escapes ? "" : "b"));
    // Back online with ATO: data flows again, what came meanwhile is delivered.
    if (escapes) {
        line.answerer.Write("held");
        line.Run(5);
        QCOMPARE(line.caller.Take(), "");
        // The leading carriage return ends the line begun by "b". That line has no AT and gives no
        // result, so the ATO behind it starts clean.
        line.caller.Write("\rATO\r");
        line.Run(5);
        QCOMPARE(line.caller.Take(), "\r\nCONNECT 19200\r\nheld");
        line.caller.Write("c");
        line.Run(5);
        QCOMPARE(line.answerer.Take(), "c");
    }
}

void TestHayesModem::secondCallerIsBusy()
{
    ModemLine line;
    line.Connect();
    // Declared after the line whose clock and network it uses, so it is destroyed before them.
    ModemEnd carol(line.clock, line.net, {"carol.example"});
    carol.Write("ATE0\rATDT 10.0.0.2:29870\r");
    line.Run(HayesModem::kAnswerSettleMs + 10);
    // The first line is echoed because echo is still on while it arrives. The dial line comes
    // after E0 took effect and is not.
    QCOMPARE(carol.Take(), "ATE0\r" + kOk + "\r\nBUSY\r\n");
    QVERIFY(!carol.modem.CDHolding());
    QCOMPARE(carol.modem.state(), HayesModem::State::Idle);
    // The call in progress goes on untouched.
    QVERIFY(line.answerer.modem.CDHolding() && line.caller.modem.CDHolding());
    line.caller.Write("still here");
    line.Run(5);
    // These are the RING and CONNECT of the first call, not taken until now. A second RING among
    // them would mean that the busy line had let the new call through.
    QCOMPARE(line.answerer.Take(), "\r\nRING\r\n\r\nCONNECT 19200\r\nstill here");
}

void TestHayesModem::failedCalls_data()
{
    QTest::addColumn<QString>("dial");
    // 1 ms where the network has to reply, 0 where the modem decides by itself: on a bad dial
    // string or a key pressed during the call.
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<QString>("result");
    QTest::newRow("name that does not resolve") << "ATDT nowhere.invalid:29870\r" << 1 << "NO CARRIER";
    QTest::newRow("nothing listens on the port") << "ATDT bob.example:1234\r" << 1 << "NO ANSWER";
    QTest::newRow("bad dial string") << "ATDT bob.example:99999\r" << 0 << "NO CARRIER";
    // The X follows the carriage return that starts the call. The address is an unreachable one,
    // so the call is still pending when the key cancels it.
    QTest::newRow("key pressed while dialling") << "ATDT 10.9.9.9\rX" << 0 << "NO CARRIER";
}

void TestHayesModem::failedCalls()
{
    QFETCH(QString, dial);
    QFETCH(int, afterMs);
    QFETCH(QString, result);
    ModemLine line;
    line.net.AddUnreachable("10.9.9.9");
    line.Prepare();
    line.caller.Write(dial.toStdString());
    line.Run(afterMs);
    QCOMPARE(QString::fromStdString(line.caller.Take()), "\r\n" + result + "\r\n");
    QVERIFY(!line.caller.modem.CDHolding());
    QCOMPARE(line.caller.modem.state(), HayesModem::State::Idle);
    // A failed call gives one result. A minute is longer than the 50 seconds that S7 holds after a
    // reset, so a wait left running would show up here as a second NO CARRIER.
    line.Run(60000);
    QCOMPARE(line.caller.Take(), "");
}

void TestHayesModem::unreachableWaitsS7()
{
    ModemLine line;
    line.net.AddUnreachable("10.9.9.9");
    line.Prepare();
    line.caller.Write("ATS7=30\rATDT 10.9.9.9:29870\r");
    // S7 counts seconds: with 30 the call is still being dialled after 29,999 ms, and the one
    // millisecond below ends it.
    line.Run(30000 - 1);
    QCOMPARE(line.caller.Take(), kOk);
    QCOMPARE(line.caller.modem.state(), HayesModem::State::Dialling);
    line.Run(1);
    QCOMPARE(line.caller.Take(), kNoCarrier);
    QVERIFY(!line.caller.modem.CDHolding());
    QCOMPARE(line.caller.Count(kCommEvCD), 0);
}

void TestHayesModem::everyByteBothWays()
{
    ModemLine line;
    line.Connect();
    line.caller.Take();
    line.answerer.Take();
    std::string all;
    // Zero, carriage return, backspace and plus are among the 256 values, so a modem that treated
    // some byte specially in data mode would lose or change it.
    for (int i = 0; i < 256; ++i) all += char(i);
    line.caller.Write(all);
    line.answerer.Write(all + all);
    line.Run(5);
    QCOMPARE(line.answerer.Take(), all);
    QCOMPARE(line.caller.Take(), all + all);
    // Longest equal to the chunk size shows two things: no read gave more than that, and the 512
    // bytes sent here did fill at least one read.
    QCOMPARE(line.caller.longestInput, kPortInputChunk);
    QVERIFY(line.caller.modem.CDHolding() && line.answerer.modem.CDHolding());
}

void TestHayesModem::numericResults()
{
    ModemLine line;
    line.Prepare();
    for (ModemEnd* end : {&line.caller, &line.answerer}) end->Write("ATV0\r");
    line.Run();
    QCOMPARE(line.caller.Take(), "0\r");
    line.answerer.Take();
    line.caller.Write("ATDT bob.example\r");
    line.Run(HayesModem::kAnswerSettleMs + 10);
    // The same events as in callAndAnswer, now as numbers: 2 for RING and 16 for CONNECT 19200.
    QCOMPARE(line.answerer.Take(), "2\r16\r");
    QCOMPARE(line.caller.Take(), "16\r");
    ModemEnd carol(line.clock, line.net, {"carol.example"});
    carol.Write("ATE0V0\rATDbob.example\r");
    line.Run(HayesModem::kAnswerSettleMs + 10);
    // 7 is BUSY, as the answerer is still in its call with the first caller.
    QCOMPARE(carol.Take(), "ATE0V0\r0\r7\r");
    line.answerer.modem.Close();
    line.Run(5);
    // 3 is NO CARRIER, sent because the other side closed its port.
    QCOMPARE(line.caller.Take(), "3\r");
    line.caller.Write("ATX0E7\r");
    line.Run();
    // E7 is out of range, so the line ends in 4 for ERROR although X0 before it is valid.
    QCOMPARE(line.caller.Take(), "4\r");
}

void TestHayesModem::dialStrings_data()
{
    QTest::addColumn<QString>("dial");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    const auto ok = [](const char* name, const char* dial, const char* host, int port) {
        QTest::newRow(name) << dial << host << port;
    };
    // An empty host marks a string that must be refused; dialStrings then skips the check of host
    // and port.
    const auto bad = [](const char* name, const std::string& dial) {
        QTest::newRow(name) << QString::fromStdString(dial) << "" << 0;
    };
    ok("host and port", "bob.example:2000", "bob.example", 2000);
    ok("host alone", "bob.example", "bob.example", kDefaultAnswerPort);
    ok("IPv4", "192.168.1.20:23", "192.168.1.20", 23);
    ok("IPv6 in brackets", "[::1]:4000", "::1", 4000);
    ok("IPv6 without port", "[2001:db8::7]", "2001:db8::7", kDefaultAnswerPort);
    // Without brackets the colons belong to the address and the default port applies.
    // "bob.example:1:2" further down has two colons but is no IPv6 address, so it is refused.
    ok("bare IPv6", "fe80::1", "fe80::1", kDefaultAnswerPort);
    ok("link-local IPv6 with its interface", "[fe80::1%2]:29870", "fe80::1%2", 29870);
    ok("call waiting off", "*70,bob.example:2000", "bob.example", 2000);
    ok("call waiting off, IPv6", "*70,[::1]:2000", "::1", 2000);
    ok("outside line and pause", "9,,bob.example:2000", "bob.example", 2000);
    ok("wait for dial tone", "9Wbob.example:2000", "bob.example", 2000);
    ok("modifiers", "@bob.example:2000!;", "bob.example", 2000);
    // W counts as a modifier at the end here and after the 9 above, but the W's of "www" below
    // must stay part of the name.
    ok("trailing W", "bob.example:2000W", "bob.example", 2000);
    ok("blanks", " bob .example : 2000 ", "bob.example", 2000);
    ok("a name with W in it", "www.example.org:80", "www.example.org", 80);
    ok("digits only", "5551234", "5551234", kDefaultAnswerPort);
    ok("highest port", "h:65535", "h", 65535);
    bad("empty", "");
    // Once the modifiers are dropped nothing is left to call, which counts the same as an empty
    // string.
    bad("modifiers only", "*70,;");
    bad("port 0", "bob.example:0");
    bad("port too big", "bob.example:65536");
    bad("port not a number", "bob.example:2x");
    bad("port missing", "bob.example:");
    bad("path", "../etc/passwd");
    bad("slash", "bob.example/x:23");
    bad("percent", "%s%s%n");
    bad("leading dash", "-oProxyCommand=x");
    bad("unclosed bracket", "[::1:2000");
    bad("not hex in brackets", "[::g]:2000");
    bad("brackets with a name", "[bob.example]:2000");
    bad("junk after brackets", "[::1]x2000");
    bad("empty interface", "[fe80::1%]:2000");
    bad("interface not a name", "[fe80::1%../x]:2000");
    bad("interface too long", "[fe80::1%" + std::string(16, 'a') + "]:2000");
    bad("name too long", std::string(254, 'a'));
    bad("two colons in a name", "bob.example:1:2");
    // The @ is dropped and not read as a separator, so the parts on both sides run together into
    // one name.
    ok("at sign is a modifier", "user@bob.example", "userbob.example", kDefaultAnswerPort);
    // The hex escape ends at the dot, which is no hex digit, so the string holds the single
    // character 1 between "bob" and ".example".
    bad("control character", "bob\x01.example");
    bad("too long", std::string(600, '1'));
}

void TestHayesModem::dialStrings()
{
    QFETCH(QString, dial);
    QFETCH(QString, host);
    QFETCH(int, port);
    const auto address = ParseDialString(dial.toStdString());
    if (host.isEmpty()) {
        // The message may be evaluated even when the check passes, so it tests the address before
        // reading its host.
        QVERIFY2(!address, address ? address->host.c_str() : "");
        return;
    }
    QVERIFY(address);
    QCOMPARE(QString::fromStdString(address->host), host);
    QCOMPARE(int(address->port), port);
}

void TestHayesModem::dialsIpv6WithModifiers()
{
    ModemLine line;
    line.Prepare();
    // Reaches the answerer by its third name, "::1". The test covers the whole way from the
    // command line through the parser to the network, where dialStrings covers the parser alone.
    line.caller.Write("ATDT *70,[::1]:29870\r");
    line.Run(HayesModem::kAnswerSettleMs + 10);
    QCOMPARE(line.caller.Take(), "\r\nCONNECT 19200\r\n");
    QVERIFY(line.caller.modem.CDHolding());
}

void TestHayesModem::listensOnlyWhileWaiting()
{
    ModemLine line;
    HayesModem& modem = line.answerer.modem;
    QVERIFY(!modem.listening());
    line.answerer.Write("ATS0=2\r");
    // No time passes between the write and this check: listening must follow a change of S0 at
    // once.
    QVERIFY(modem.listening());
    line.answerer.Write("ATS0=0\r");
    QVERIFY(!modem.listening());
    line.answerer.Write("ATS0=1\r");
    line.answerer.Write("ATZ\r");
    QVERIFY(!modem.listening());
    line.answerer.Write("ATS0=1\r");
    modem.Close();
    QVERIFY(!modem.listening());
    // A closed port answers nothing and is reset when it opens again.
    bool refused = false;
    try {
        // Writing to a closed port throws instead of losing the text silently.
        modem.Output("AT\r");
    } catch (const std::exception&) {
        refused = true;
    }
    QVERIFY(refused);
    modem.Open();
    QVERIFY(!modem.listening());
    // S0 was 1 when the port closed. Opening clears it, so a reopened modem does not answer calls
    // until it is told to.
    QCOMPARE(modem.Register(0), 0);
    // A second modem cannot listen on a port already taken on the same host.
    ModemEnd twin(line.clock, line.net, {"bob.example"});
    line.answerer.Write("ATS0=1\r");
    line.Run();
    line.answerer.Take();
    twin.Write("ATE0S0=1\r");
    line.Run();
    // S0=1 has to open the port for listening. When that fails the command itself answers ERROR,
    // so the program learns that no call can come in.
    QCOMPARE(twin.Take(), "ATE0S0=1\r" + kError);
}

void TestHayesModem::callerGivesUpWhileRinging()
{
    ModemLine line;
    line.Prepare();
    line.answerer.Write("ATS0=3\r");
    // Three rings take 12 seconds, the first coming at once, while S7 allows 8. The call must
    // survive that, since S7 stops counting when the caller's side is up.
    line.caller.Write("ATS7=8DT bob.example\r");
    line.Run(HayesModem::kAnswerSettleMs + 10);
    // The caller's side is up; the answerer rings every 6 seconds and holds what arrives.
    QVERIFY(line.caller.modem.CDHolding());
    line.caller.Write("early");
    line.Run(HayesModem::kRingIntervalMs);
    // The OK is from ATS0=3. Two rings have come and "early" is missing, because it is held until
    // the answerer picks up.
    QCOMPARE(line.answerer.Take(), kOk + "\r\nRING\r\n\r\nRING\r\n");
    QVERIFY(!line.answerer.modem.CDHolding());
    line.Run(HayesModem::kRingIntervalMs);
    QCOMPARE(line.answerer.Take(), "\r\nRING\r\n\r\nCONNECT 19200\r\nearly");
    // Now the other way: a caller who hangs up while it rings leaves the answerer waiting.
    line.caller.modem.Close();
    line.Run(5);
    line.answerer.Take();
    // Five rings are needed now, so after one ring interval, with two rings heard, the modem must
    // still be ringing when the caller leaves.
    line.answerer.Write("ATS0=5\r");
    line.caller.modem.Open();
    line.caller.Write("ATDbob.example\r");
    line.Run(HayesModem::kRingIntervalMs + 10);
    QCOMPARE(line.answerer.modem.state(), HayesModem::State::Ringing);
    line.caller.modem.Close();
    line.Run(5);
    QCOMPARE(line.answerer.modem.state(), HayesModem::State::Idle);
    QVERIFY(line.answerer.modem.listening());
    QVERIFY(!line.answerer.modem.CDHolding());
}

void TestHayesModem::farEndFloodIsBounded()
{
    ModemLine line;
    line.Connect();
    line.caller.Take();
    line.caller.reading = false;
    line.caller.events.clear();
    std::string sent;
    // Ten blocks of 1000 bytes from a to j. Lost or swapped blocks would change the sequence,
    // which a single repeated letter could hide.
    for (int i = 0; i < 10; ++i) sent += std::string(1000, char('a' + i));
    line.answerer.Write(sent);
    line.Run(5);
    // The far end's bytes are held back, not dropped: the game's buffer is full,
    // the rest waits, and no overflow is raised.
    QCOMPARE(line.caller.modem.InBufferCount(), HayesModem::kReceiveBufferSize);
    QCOMPARE(line.caller.Count(kCommEventRxOver), 0);
    // Read 25 characters at a time, every byte arrives, in order.
    std::string read;
    // The limit on steps makes the test fail and not hang if bytes are lost. Time moves on when
    // the buffer is empty, so that the held bytes can follow.
    for (int step = 0; step < 100000 && read.size() < sent.size(); ++step) {
        if (line.caller.modem.InBufferCount() > 0)
            read += line.caller.modem.Input();
        else
            line.Run(5);
    }
    QCOMPARE(read.size(), sent.size());
    QVERIFY(read == sent);
    QCOMPARE(line.caller.Count(kCommEventRxOver), 0);
    // And the line reads on afterwards.
    line.caller.reading = true;
    line.answerer.Write("after");
    line.Run(5);
    QCOMPARE(line.caller.Take(), std::string("after"));
    // Writing faster than the network takes it: each text goes whole or not at
    // all. One longer than the send buffer goes when nothing waits; one that does
    // not fit behind what waits is refused whole, with transmit full.
    line.answerer.events.clear();
    line.caller.text.clear();
    const std::string big(HayesModem::kSendBufferSize + 10, 'z');
    line.answerer.Write(big);
    line.answerer.Write("refused");
    // The waiting amount is still that of the first text, so no part of "refused" was queued.
    QCOMPARE(line.answerer.network->Unsent(1), big.size());
    line.Run();
    QCOMPARE(line.answerer.Count(kCommEventTxFull), 1);
    line.Run(10);  // it has gone
    QCOMPARE(line.answerer.network->Unsent(1), std::size_t(0));
    line.answerer.Write("taken");
    line.Run(10);
    QVERIFY(line.caller.Take() == big + "taken");
    QCOMPARE(line.answerer.Count(kCommEventTxFull), 1);
    // A command line without end while ringing or idle stays bounded too.
    ModemEnd carol(line.clock, line.net, {"carol.example"});
    carol.reading = false;
    // With echo on, the endless line also fills this modem's own receive buffer, which must stop
    // at its limit.
    carol.Write("AT" + std::string(100000, 'S') + "\r");
    line.Run();
    QCOMPARE(carol.modem.InBufferCount(), HayesModem::kReceiveBufferSize);
    while (carol.modem.InBufferCount() > 0) carol.modem.Input();
    carol.Write("AT\r");
    line.Run();
    // The echo and OK are 9 characters together and fit in one read. The overlong line leaves
    // nothing behind that could spoil the next command.
    QCOMPARE(carol.modem.Input(), "AT\r" + kOk);
}

void TestHayesModem::answerPortSetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("port");
    // A null QString stands for a key that was not stored, as opposed to the empty text in the
    // last row. Both lead to the default port.
    QTest::newRow("absent") << QString() << int(kDefaultAnswerPort);
    QTest::newRow("a port") << "2000" << 2000;
    QTest::newRow("highest") << "65535" << 65535;
    QTest::newRow("zero") << "0" << int(kDefaultAnswerPort);
    QTest::newRow("too big") << "65536" << int(kDefaultAnswerPort);
    // The stored text must be digits alone: a blank or a sign in front makes it invalid, although
    // many number parsers would accept it as 2000.
    QTest::newRow("blank in front") << " 2000" << int(kDefaultAnswerPort);
    QTest::newRow("sign") << "+2000" << int(kDefaultAnswerPort);
    QTest::newRow("letters") << "20a0" << int(kDefaultAnswerPort);
    QTest::newRow("empty") << "" << int(kDefaultAnswerPort);
}

void TestHayesModem::answerPortSetting()
{
    QFETCH(QString, stored);
    QFETCH(int, port);
    MapSettings settings;
    if (!stored.isNull()) settings.WriteSetting("Modem", "AnswerPort", stored.toStdString());
    QCOMPARE(int(ReadAnswerPort(settings)), port);
}

// Runs the tests under QCoreApplication, with no display needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHayesModem)
#include "test_hayes_modem.moc"
