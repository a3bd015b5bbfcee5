// Guards the serial port on a real serial line: a pseudo-terminal pair opened by
// the test, whose master side plays the modem. Characters both ways, the line
// settings as the device sees them, at most 25 characters a read with the rest
// announced by further events, the carrier following the modem's result codes
// and not the other player's text in frames, a device that vanishes under the
// open port as a lost carrier, the errors for a missing device and one in use,
// and the link's modem reset written to the line. Also the line settings parser and the result code watcher
// on their own.
#include "modem/modem_link.h"
#include "modem/qt/serial_modem_port.h"
#include "modem/modem_fixture.h"
#include "support/fake_host.h"

#include <QFile>
#include <QtTest>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace kestro;
using namespace kestro::test;

namespace {

// A pseudo-terminal pair. The test holds the slave open too, so that the master
// never sees the line hang up while the port closes and opens again.
class PtyPair {
public:
    PtyPair()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) qFatal("no pseudo-terminal");
        slavePath_ = ptsname(master_);
        heldSlave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (heldSlave_ < 0) qFatal("cannot open %s", slavePath_.c_str());
    }
    ~PtyPair() { vanish(); }
    // The device goes away under whoever holds its slave side (a USB modem
    // pulled out): both sides the test holds close.
    void vanish()
    {
        if (heldSlave_ >= 0) ::close(heldSlave_);
        if (master_ >= 0) ::close(master_);
        heldSlave_ = master_ = -1;
    }
    const std::string& slavePath() const { return slavePath_; }
    int master() const { return master_; }

    // Everything the port has written so far (read from the master side).
    const std::string& heard()
    {
        char chunk[4096];
        ssize_t got;
        while ((got = ::read(master_, chunk, sizeof chunk)) > 0) heard_.append(chunk, std::size_t(got));
        return heard_;
    }
    void forget() { heard(), heard_.clear(); }
    // The modem speaks.
    void say(const std::string& text)
    {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t put = ::write(master_, text.data() + done, text.size() - done);
            if (put > 0) done += std::size_t(put);
            else QCoreApplication::processEvents();  // the line is full: let the port read
        }
    }

    // The modem speaks more than the line and the port can hold, and nobody reads:
    // returns once the line takes no more and the port holds all it can.
    void fill(const SerialModemPort& port)
    {
        const std::string chunk(256, 'f');
        for (int round = 0; round < 10000; ++round) {
            const bool lineFull = ::write(master_, chunk.data(), chunk.size()) < 0 && errno == EAGAIN;
            QCoreApplication::processEvents();
            if (lineFull && port.InBufferCount() == 2 * SerialModemPort::kReceiveBufferSize) return;
        }
    }

private:
    int master_ = -1;
    int heldSlave_ = -1;
    std::string slavePath_;
    std::string heard_;
};

// A port on the pty's slave side, as port 1, and what its events delivered.
struct PortOnPty {
    PtyPair pty;
    MemorySettingsStore settings;
    SerialModemPort port{settings};
    std::vector<int> events;
    std::string received;        // what the reads on receive events returned
    std::size_t longestRead = 0;
    std::size_t mostWaiting = 0;
    std::vector<bool> carrierAtEvent5;
    bool readOnReceive = true;
    std::function<void(int)> alsoOnEvent;

    PortOnPty()
    {
        settings.WriteSetting("Modem", SerialDeviceKey(1), pty.slavePath());
        port.SetCommPort(1);
        port.SetSettings("19200,n,8,1");
        port.SetEventHandler([this](int code) {
            events.push_back(code);
            mostWaiting = std::max(mostWaiting, port.InBufferCount());
            if (code == kCommEvReceive && readOnReceive) {
                const std::string text = port.Input();
                longestRead = std::max(longestRead, text.size());
                received += text;
            }
            if (code == kCommEvCD) carrierAtEvent5.push_back(port.CDHolding());
            if (alsoOnEvent) alsoOnEvent(code);
        });
    }
    int count(int code) const { return int(std::count(events.begin(), events.end(), code)); }
};

// A port whose device reports the modem lines the test sets (a pseudo-terminal
// reports none); nothing stands for a device that cannot report them.
class PortWithLines : public SerialModemPort {
public:
    using SerialModemPort::SerialModemPort;
    std::optional<QSerialPort::PinoutSignals> lines;

protected:
    std::optional<QSerialPort::PinoutSignals> ReadPinout() override { return lines; }
};

// The error number an Open() raised, or 0.
int OpenError(SerialModemPort& port)
{
    try {
        port.Open();
    } catch (const KestroError& error) {
        return error.number();
    }
    return 0;
}

} // namespace

class TestSerialPort : public QObject {
    Q_OBJECT
private slots:
    void lineSettingsParse_data();
    void lineSettingsParse();
    void resultCodes_data();
    void resultCodes();
    void devicePaths_data();
    void devicePaths();

    void charactersBothWays();
    void lineSettingsReachTheDevice();
    void longTextsComeInReadsOf25();
    void transmitBufferIsBounded();
    void carrierFollowsResultCodes();
    void theModemsWordsInAFrameKeepTheCall();
    void handlerClosingThePortStopsTheEvents();
    void aDeviceThatVanishesIsADroppedLine_data();
    void aDeviceThatVanishesIsADroppedLine();
    void carrierSource_data();
    void carrierSource();
    void carrierFollowsTheModemLines();
    void openErrors_data();
    void openErrors();
    void deviceInUse();
    void badSettingsAreRefused();

    void linkResetsTheModemOverThePort();
    void linkShowsEachPortErrorOncePerAttempt_data();
    void linkShowsEachPortErrorOncePerAttempt();
};

void TestSerialPort::lineSettingsParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::newRow("the game's line") << "19200,n,8,1" << true << 19200 << int(Parity::None) << 8 << int(StopBits::One);
    QTest::newRow("slowest of the list") << "2400,n,8,1" << true << 2400 << int(Parity::None) << 8 << int(StopBits::One);
    QTest::newRow("14400, no termios constant") << "14400,n,8,1" << true << 14400 << int(Parity::None) << 8 << int(StopBits::One);
    QTest::newRow("capital parity, 7 bits, 2 stop") << "9600,E,7,2" << true << 9600 << int(Parity::Even) << 7 << int(StopBits::Two);
    QTest::newRow("odd, 1.5 stop bits") << "300,o,5,1.5" << true << 300 << int(Parity::Odd) << 5 << int(StopBits::OneAndHalf);
    QTest::newRow("mark") << "115200,m,8,1" << true << 115200 << int(Parity::Mark) << 8 << int(StopBits::One);
    QTest::newRow("space") << "1200,s,8,1" << true << 1200 << int(Parity::Space) << 8 << int(StopBits::One);
    for (const char* bad : {"", "19200", "19200,n,8", "19200,n,8,1,", "19200,n,8,1,0", ",n,8,1", "19200,,8,1",
                            "19200,x,8,1", "19200,nn,8,1", "19200,n,9,1", "19200,n,4,1", "19200,n,8,3",
                            "19200,n,8,1.0", " 19200,n,8,1", "19200 ,n,8,1", "019200,n,8,1", "12345,n,8,1",
                            "-9600,n,8,1", "+9600,n,8,1", "99999999999999999999,n,8,1", "19200;n;8;1",
                            "19200,n,8,1\n", "0,n,8,1"})
        QTest::newRow(qPrintable(QString("refused \"%1\"").arg(bad))) << bad << false << 0 << 0 << 0 << 0;
}

void TestSerialPort::lineSettingsParse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<LineSettings> parsed = ParseLineSettings(text.toStdString());
    QCOMPARE(parsed.has_value(), valid);
    if (!valid) return;
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QCOMPARE(parsed->baudRate, baud);
    QCOMPARE(int(parsed->parity), parity);
    QCOMPARE(parsed->dataBits, dataBits);
    QCOMPARE(int(parsed->stopBits), stopBits);
}

void TestSerialPort::resultCodes_data()
{
    // The received stream, in pieces as they arrive ("<quiet>": nothing more came
    // for a while), and the carrier after each piece.
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("carrierAfter");  // one letter a piece: 1 on, 0 off
    QTest::addColumn<int>("changes");
    QTest::newRow("connect with speed") << QStringList{"\r\nCONNECT 19200\r\n"} << "1" << 1;
    QTest::newRow("connect alone, then lost") << QStringList{"CONNECT\r", "\r\nNO CARRIER\r\n"} << "10" << 2;
    QTest::newRow("connect with protocol") << QStringList{"CONNECT 14400/ARQ/V42BIS\r\n"} << "1" << 1;
    QTest::newRow("small letters, blanks") << QStringList{"  connect 2400 \n", " no carrier\n"} << "10" << 2;
    QTest::newRow("split over reads") << QStringList{"CON", "NECT 192", "00", "\r"} << "0001" << 1;
    QTest::newRow("waits for the line end") << QStringList{"CONNECT 19200"} << "0" << 0;
    QTest::newRow("not at a line start") << QStringList{"xCONNECT 19200\r\n"} << "0" << 0;
    QTest::newRow("a longer word") << QStringList{"CONNECTION\r\n", "CONNECTED\r\n"} << "00" << 0;
    QTest::newRow("echo and OK") << QStringList{"ATDT 555\r", "\r\nOK\r\n"} << "00" << 0;
    QTest::newRow("frames between") << QStringList{"CONNECT\r\n", "zxzStartKestroxzxROLL=123456Fzxz", "EndKestroxzx"}
                                    << "111" << 1;
    QTest::newRow("second connect is no change") << QStringList{"CONNECT\r\n", "CONNECT 9600\r\n"} << "11" << 1;
    QTest::newRow("no carrier without a connect") << QStringList{"NO CARRIER\r\n"} << "0" << 0;
    QTest::newRow("a long line hides a code") << QStringList{QString(70, 'z') + "CONNECT\r\n"} << "0" << 0;
    QTest::newRow("a long line ends, then a code") << QStringList{QString(500, 'z') + "\r", "CONNECT\r"} << "01" << 1;

    // Inside a frame the text is the other player's: no line of it is the modem's.
    QTest::newRow("a chat line holding the modem's words")
        << QStringList{"CONNECT 19200\r\n", "zxzStartMessagexzxsee you\r\nNO CARRIER\r\nlater", "zxzEndMessagexzx",
                       "\r\nNO CARRIER\r\n"}
        << "1110" << 2;
    QTest::newRow("a game frame, markers in other cases, split")
        << QStringList{"CONNECT\r\n", "ZXZSTARTKes", "troXZX\r\nNO CARRIER\r\nCONNECT\r\nzxzendkestro", "xzx"} << "1111"
        << 1;
    QTest::newRow("an end marker of the other kind ends the frame")
        << QStringList{"CONNECT\r\n", "zxzStartKestroxzxROLL=1zxzEndMessagexzx\r\nNO CARRIER\r\n"} << "10" << 2;
    QTest::newRow("no carrier right after the end marker")
        << QStringList{"CONNECT\r\n", "zxzStartKestroxzxROLL=1zxzEndKestroxzxNO CARRIER\r\n"} << "10" << 2;
    QTest::newRow("a frame ends the line in front of it")
        << QStringList{"CONNECT 19200zxzStartKestroxzxOpponentName=Bob", "zxzEndKestroxzx"} << "11" << 1;
    QTest::newRow("an end marker overlapping the start is none")
        << QStringList{"CONNECT\r\n", "zxzStartMessagexzxzEndMessagexzx\r\nNO CARRIER\r\n", "zxzEndMessagexzx"}
        << "111" << 1;
    // The line drops in the middle of a frame: the modem's words come inside it.
    QTest::newRow("a frame cut short, then quiet")
        << QStringList{"CONNECT\r\n", "zxzStartMessagexzxsee y", "\r\nNO CARRIER\r\n", "<quiet>"} << "1110" << 2;
    QTest::newRow("quiet in a frame without the words")
        << QStringList{"CONNECT\r\n", "zxzStartMessagexzxsee y", "<quiet>", "\r\nNO CARRIER\r\nzxzEndMessagexzx"}
        << "1111" << 1;
    QTest::newRow("a frame longer than any frame")
        << QStringList{"CONNECT\r\n", "zxzStartMessagexzx\r\nNO CARRIER\r\n" + QString(int(kMaxFrameBytes), 'a')}
        << "10" << 2;
}

void TestSerialPort::resultCodes()
{
    QFETCH(QStringList, pieces);
    QFETCH(QString, carrierAfter);
    QFETCH(int, changes);
    ResultCodeWatcher watcher;
    int changed = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        if (pieces[i] == "<quiet>") changed += watcher.LineQuiet() ? 1 : 0;  // nothing came for a while
        else for (char c : pieces[i].toStdString()) changed += watcher.Take(c) ? 1 : 0;
        QCOMPARE(watcher.carrier(), carrierAfter[i] == '1');
    }
    QCOMPARE(changed, changes);
    watcher.Reset();
    QVERIFY(!watcher.carrier());
}

void TestSerialPort::devicePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ttyS0") << "/dev/ttyS0" << true;
    QTest::newRow("USB ACM") << "/dev/ttyACM0" << true;
    QTest::newRow("by-id") << "/dev/serial/by-id/usb-Maker_Modem_12:34-if00" << true;
    QTest::newRow("by-path") << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0" << true;
    QTest::newRow("pts") << "/dev/pts/7" << true;
    QTest::newRow("outside /dev") << "/etc/passwd" << false;
    QTest::newRow("climbs out") << "/dev/../etc/passwd" << false;
    QTest::newRow("dot step") << "/dev/./ttyS0" << false;
    QTest::newRow("empty step") << "/dev//ttyS0" << false;
    QTest::newRow("ends in a slash") << "/dev/ttyS0/" << false;
    QTest::newRow("just /dev/") << "/dev/" << false;
    QTest::newRow("relative") << "ttyS0" << false;
    QTest::newRow("blank") << "/dev/tty S0" << false;
    QTest::newRow("format sign") << "/dev/tty%s" << false;
    QTest::newRow("control character") << "/dev/ttyS0\n" << false;
    QTest::newRow("too long") << "/dev/" + QString(124, 'a') << false;
    QTest::newRow("longest") << "/dev/" + QString(123, 'a') << true;
}

void TestSerialPort::devicePaths()
{
    QFETCH(QString, path);
    QFETCH(bool, valid);
    QCOMPARE(IsSerialDevicePath(path.toStdString()), valid);
    // The store decides the device of a port only through a valid path.
    MemorySettingsStore settings;
    settings.WriteSetting("Modem", "COMPort2Device", path.toStdString());
    const std::optional<std::string> device = SerialDeviceForPort(settings, 2);
    QCOMPARE(device.has_value(), valid);
    if (valid) QCOMPARE(*device, path.toStdString());
}

void TestSerialPort::charactersBothWays()
{
    PortOnPty line;
    QVERIFY(!line.port.IsOpen());
    QCOMPARE(OpenError(line.port), 0);
    QVERIFY(line.port.IsOpen());
    QCOMPARE(line.port.device(), line.pty.slavePath());

    line.port.Output("AT\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(line.pty.heard(), std::string("AT\r\n"), 5000);
    // Every byte value goes through as it is, nulls too.
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(char(b));
    line.pty.forget();
    line.port.Output(bytes);
    QTRY_COMPARE_WITH_TIMEOUT(line.pty.heard(), bytes, 5000);

    line.pty.say("\r\nOK\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(line.received, std::string("\r\nOK\r\n"), 5000);
    line.pty.say(bytes);
    QTRY_COMPARE_WITH_TIMEOUT(line.received, "\r\nOK\r\n" + bytes, 5000);
    QVERIFY(line.count(kCommEvReceive) >= 2);

    line.port.Close();
    QVERIFY(!line.port.IsOpen());
    QVERIFY(!line.port.CDHolding());
    QVERIFY(!line.port.CTSHolding());
    QCOMPARE(line.port.Input(), std::string());
    QVERIFY_THROWS_EXCEPTION(KestroError, line.port.Output("AT\r"));
    // Opened again, the same port works as before.
    QCOMPARE(OpenError(line.port), 0);
    line.pty.say("RING\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(line.received, "\r\nOK\r\n" + bytes + "RING\r\n", 5000);
}

void TestSerialPort::lineSettingsReachTheDevice()
{
    // A pseudo-terminal keeps the speed, the stop bits and the handshake; it
    // always reads 8 data bits without parity, so those two are not seen here.
    PortOnPty line;
    line.port.SetSettings("2400,e,7,2");
    QCOMPARE(OpenError(line.port), 0);
    termios seen{};
    QCOMPARE(tcgetattr(line.pty.master(), &seen), 0);
    QCOMPARE(cfgetospeed(&seen), speed_t(B2400));
    QVERIFY(seen.c_cflag & CSTOPB);
    QVERIFY(seen.c_cflag & CRTSCTS);  // the RTS/CTS handshake

    // On an open port new settings apply at once.
    line.port.SetSettings("19200,n,8,1");
    QCOMPARE(tcgetattr(line.pty.master(), &seen), 0);
    QCOMPARE(cfgetospeed(&seen), speed_t(B19200));
    QVERIFY(!(seen.c_cflag & CSTOPB));
    QVERIFY(seen.c_cflag & CRTSCTS);
}

void TestSerialPort::longTextsComeInReadsOf25()
{
    PortOnPty line;
    QCOMPARE(OpenError(line.port), 0);
    std::string text;
    for (int i = 0; text.size() < 20000; ++i) text += "zxzStartMessagexzxline " + std::to_string(i) + "zxzEndMessagexzx";
    line.pty.say(text);
    QTRY_COMPARE_WITH_TIMEOUT(line.received.size(), text.size(), 10000);
    QCOMPARE(line.received, text);
    QCOMPARE(line.longestRead, kPortInputChunk);
    // One read per event: the rest waited for later events.
    QVERIFY(line.count(kCommEvReceive) >= int(text.size() / kPortInputChunk));
    // Held back by the bounded buffers, not piled up in memory.
    QVERIFY2(line.mostWaiting <= 2 * SerialModemPort::kReceiveBufferSize, qPrintable(QString::number(line.mostWaiting)));
}

void TestSerialPort::transmitBufferIsBounded()
{
    PortOnPty line;
    QCOMPARE(OpenError(line.port), 0);
    const std::string longest(kMaxFrameBytes, 'a');
    line.port.Output(longest);  // alone, the longest frame goes out
    QTRY_COMPARE_WITH_TIMEOUT(line.pty.heard(), longest, 5000);

    // The modem takes nothing for now (the test does not read): texts pile up in
    // the port, far past the longest frame, until the next would go past the bound.
    std::string taken;
    int texts = 0;
    for (; texts < 200 && line.count(kCommEventTxFull) == 0; ++texts) {
        const std::string text = "<" + std::to_string(texts) + ">" + std::string(1000, 'b');
        line.port.Output(text);
        QCoreApplication::processEvents();
        if (line.count(kCommEventTxFull) == 0) taken += text;
    }
    QCOMPARE(line.count(kCommEventTxFull), 1);
    // The port held at least the bound less one text; the line took some more.
    QVERIFY2(taken.size() > SerialModemPort::kTransmitBound - 1010, qPrintable(QString::number(taken.size())));

    // Once the modem takes the line again, all that was taken goes out and
    // nothing of the refused text; then writes are taken again.
    QTRY_COMPARE_WITH_TIMEOUT(line.pty.heard().size(), longest.size() + taken.size(), 10000);
    QCOMPARE(line.pty.heard(), longest + taken);
    line.port.Output("c");
    QTRY_COMPARE_WITH_TIMEOUT(line.pty.heard(), longest + taken + "c", 5000);
    QCOMPARE(line.count(kCommEventTxFull), 1);
}

void TestSerialPort::carrierFollowsResultCodes()
{
    PortOnPty line;
    QCOMPARE(OpenError(line.port), 0);
    // A pseudo-terminal has no modem lines: the result codes tell the carrier,
    // and clear-to-send counts as on.
    QCOMPARE(line.port.carrierSource(), SerialModemPort::CarrierSource::ResultCodes);
    QVERIFY(line.port.CTSHolding());
    QVERIFY(!line.port.CDHolding());

    // The scripted modem answers the dialling command.
    line.port.Output("ATDT 5551234\r");
    QTRY_COMPARE_WITH_TIMEOUT(line.pty.heard(), std::string("ATDT 5551234\r"), 5000);
    line.pty.say("ATDT 5551234\r\r\nCONNECT 19200\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(line.count(kCommEvCD), 1, 5000);
    QVERIFY(line.port.CDHolding());
    QCOMPARE(line.carrierAtEvent5, std::vector<bool>{true});
    // The result codes are received characters all the same.
    QTRY_COMPARE_WITH_TIMEOUT(line.received, std::string("ATDT 5551234\r\r\nCONNECT 19200\r\n"), 5000);

    const std::string frame = "zxzStartKestroxzxOpponentName=Bobzxzendkestroxzx";
    line.pty.say(frame);
    QTRY_VERIFY_WITH_TIMEOUT(line.received.find(frame) != std::string::npos, 5000);
    QVERIFY(line.port.CDHolding());

    line.pty.say("\r\nNO CARRIER\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(line.count(kCommEvCD), 2, 5000);
    QVERIFY(!line.port.CDHolding());
    QCOMPARE(line.carrierAtEvent5, (std::vector<bool>{true, false}));
    QTRY_VERIFY_WITH_TIMEOUT(line.received.size() >= 14 && line.received.substr(line.received.size() - 14) == "\r\nNO CARRIER\r\n", 5000);

    // A new call on the same port, then closing it: the carrier goes with the port.
    line.pty.say("CONNECT 2400\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(line.count(kCommEvCD), 3, 5000);
    line.port.Close();
    QVERIFY(!line.port.CDHolding());
    QCOMPARE(OpenError(line.port), 0);
    QVERIFY(!line.port.CDHolding());
}

void TestSerialPort::theModemsWordsInAFrameKeepTheCall()
{
    // The other player sends the modem's words in a chat line, as its copy
    // writes them or raw; only the modem's own words end the call.
    PortOnPty line;
    QCOMPARE(OpenError(line.port), 0);
    line.pty.say("\r\nCONNECT 19200\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(line.port.CDHolding(), 5000);
    const std::string frames = "zxzStartMessagexzxsee you\r\nNO CARRIER\r\nlaterzxzEndMessagexzx"
                               "zxzStartKestroxzx\r\nNO CARRIER\r\nzxzEndKestroxzx";
    line.pty.say(frames);
    QTRY_VERIFY_WITH_TIMEOUT(line.received.find(frames) != std::string::npos, 5000);
    QVERIFY(line.port.CDHolding());
    QCOMPARE(line.count(kCommEvCD), 1);

    line.pty.say("\r\nNO CARRIER\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(line.carrierAtEvent5, (std::vector<bool>{true, false}), 5000);

    // The line drops in the middle of a frame: the modem's words come inside
    // it, and the frame never ends.
    line.pty.say("\r\nCONNECT 19200\r\nzxzStartMessagexzxsee y\r\nNO CARRIER\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(line.carrierAtEvent5, (std::vector<bool>{true, false, true, false}), 10000);
    QVERIFY(!line.port.CDHolding());
}

void TestSerialPort::handlerClosingThePortStopsTheEvents()
{
    // As the link does on carrier loss: the event for "NO CARRIER" hangs up.
    PortOnPty line;
    QCOMPARE(OpenError(line.port), 0);
    line.alsoOnEvent = [&](int code) {
        if (code == kCommEvCD && !line.port.CDHolding()) line.port.Close();
    };
    line.pty.say("CONNECT 19200\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(line.port.CDHolding(), 5000);
    const std::size_t eventsBefore = line.events.size();
    line.pty.say("NO CARRIER\r\n" + std::string(3000, 'x'));
    QTRY_VERIFY_WITH_TIMEOUT(!line.port.IsOpen(), 5000);
    // No event after the one that closed the port, though characters followed.
    QCOMPARE(line.events.back(), int(kCommEvCD));
    const std::size_t eventsAtClose = line.events.size();
    QVERIFY(eventsAtClose > eventsBefore);
    line.pty.say("more");
    QCoreApplication::processEvents();
    QCOMPARE(line.events.size(), eventsAtClose);
}

void TestSerialPort::aDeviceThatVanishesIsADroppedLine_data()
{
    QTest::addColumn<bool>("carrier");   // the modem had connected
    QTest::addColumn<bool>("full");      // nobody read: the port and the line hold all they can
    QTest::addColumn<bool>("link");      // a seated modem game's link over the port
    // What the port's errors say of a vanished device depends on the moment:
    // many rounds show what a few would miss. A full receive side is found by
    // the device check alone, about a second a round.
    QTest::addColumn<int>("rounds");
    QTest::newRow("carrier up") << true << false << false << 20;
    QTest::newRow("no carrier") << false << false << false << 20;
    QTest::newRow("carrier up, receive side full") << true << true << false << 3;
    QTest::newRow("a game over the port") << true << false << true << 20;
}

void TestSerialPort::aDeviceThatVanishesIsADroppedLine()
{
    QFETCH(bool, carrier);
    QFETCH(bool, full);
    QFETCH(bool, link);
    QFETCH(int, rounds);
    for (int round = 0; round < rounds; ++round) {
        PortOnPty line;
        GameFixture f;
        if (link) SeatModemGame(f, line.port);
        line.readOnReceive = !full;
        QCOMPARE(OpenError(line.port), 0);
        if (carrier) {
            line.pty.say("\r\nCONNECT 19200\r\n");
            QTRY_VERIFY_WITH_TIMEOUT(line.port.CDHolding(), 5000);
            if (link) QTRY_VERIFY_WITH_TIMEOUT(line.port.InBufferCount() == 0, 5000);
        }
        if (full) {
            line.pty.fill(line.port);
            QCOMPARE(line.port.InBufferCount(), 2 * SerialModemPort::kReceiveBufferSize);
        }
        const int carrierEvents = line.count(kCommEvCD);

        line.pty.vanish();
        if (link) {
            QTRY_VERIFY_WITH_TIMEOUT(!f.state().ModemGame, 3000);
            QCOMPARE(f.host.script.messages.size(), std::size_t(1));
            QCOMPARE(f.host.script.messages.back().title, std::string("Disconnected from Bob"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(line.count(kCommEvCD), carrierEvents + 1, 3000);
            QCOMPARE(line.carrierAtEvent5.back(), false);
        }
        QVERIFY(!line.port.CDHolding());
        QVERIFY(!line.port.IsOpen());
    }
}

void TestSerialPort::carrierSource_data()
{
    using Lines = QSerialPort::PinoutSignals;
    QTest::addColumn<bool>("readable");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<bool>("fromLines");
    QTest::newRow("lines cannot be read") << false << Lines() << false;
    QTest::newRow("read, none at all") << true << Lines() << false;
    QTest::newRow("only the port's own outputs")
        << true << Lines(QSerialPort::DataTerminalReadySignal | QSerialPort::RequestToSendSignal) << false;
    QTest::newRow("a modem that is on") << true
                                        << Lines(QSerialPort::DataSetReadySignal | QSerialPort::ClearToSendSignal)
                                        << true;
    QTest::newRow("ringing") << true << Lines(QSerialPort::RingIndicatorSignal) << true;
}

void TestSerialPort::carrierSource()
{
    QFETCH(bool, readable);
    QFETCH(QSerialPort::PinoutSignals, lines);
    QFETCH(bool, fromLines);
    PtyPair pty;
    MemorySettingsStore settings;
    settings.WriteSetting("Modem", SerialDeviceKey(1), pty.slavePath());
    PortWithLines port(settings);
    if (readable) port.lines = lines;
    QCOMPARE(OpenError(port), 0);
    QCOMPARE(port.carrierSource() == SerialModemPort::CarrierSource::ModemLines, fromLines);
    // Without lines clear-to-send counts as on; with them it is the line's.
    QCOMPARE(port.CTSHolding(), fromLines ? lines.testFlag(QSerialPort::ClearToSendSignal) : true);
    QVERIFY(!port.CDHolding());
}

void TestSerialPort::carrierFollowsTheModemLines()
{
    PtyPair pty;
    MemorySettingsStore settings;
    settings.WriteSetting("Modem", SerialDeviceKey(1), pty.slavePath());
    PortWithLines port(settings);
    const QSerialPort::PinoutSignals on = QSerialPort::DataSetReadySignal | QSerialPort::ClearToSendSignal;
    port.lines = on;
    std::vector<bool> carrierAtEvent5;
    std::string received;
    port.SetEventHandler([&](int code) {
        if (code == kCommEvCD) carrierAtEvent5.push_back(port.CDHolding());
        if (code == kCommEvReceive) received += port.Input();
    });
    QCOMPARE(OpenError(port), 0);
    QCOMPARE(port.carrierSource(), SerialModemPort::CarrierSource::ModemLines);
    QVERIFY(port.CTSHolding());

    port.lines = on | QSerialPort::DataCarrierDetectSignal;
    QTRY_COMPARE_WITH_TIMEOUT(carrierAtEvent5, std::vector<bool>{true}, 5000);
    // The modem's words do not move a carrier that the line reports.
    pty.say("\r\nNO CARRIER\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(received, std::string("\r\nNO CARRIER\r\n"), 5000);
    QVERIFY(port.CDHolding());
    port.lines = QSerialPort::DataCarrierDetectSignal | QSerialPort::DataSetReadySignal;
    QTRY_VERIFY_WITH_TIMEOUT(!port.CTSHolding(), 5000);
    QVERIFY(port.CDHolding());
    port.lines = on;
    QTRY_COMPARE_WITH_TIMEOUT(carrierAtEvent5, (std::vector<bool>{true, false}), 5000);
    QVERIFY(port.CTSHolding());
    port.Close();
    QVERIFY(!port.CDHolding());
    QVERIFY(!port.CTSHolding());
}

void TestSerialPort::openErrors_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");  // stored for the port; empty: none stored
    QTest::addColumn<int>("error");
    QTest::newRow("chosen device missing") << 1 << "/dev/kestro-no-such-modem" << int(kErrPortOpen);
    QTest::newRow("a text that is no device") << 1 << "/dev/../tmp/modem" << int(kErrPortOpen);
    QTest::newRow("no serial port at all") << 1 << "/dev/null" << int(kErrPortOpen);
    QTest::newRow("port 0") << 0 << "" << int(kErrPortOpen);
    QTest::newRow("port 77: /dev/ttyS76") << 77 << "" << int(kErrPortOpen);
}

void TestSerialPort::openErrors()
{
    QFETCH(int, port);
    QFETCH(QString, device);
    QFETCH(int, error);
    if (device.isEmpty() && QFile::exists(QString::fromStdString(DefaultSerialDevice(port))))
        QSKIP("this machine has that device");
    MemorySettingsStore settings;
    if (!device.isEmpty()) settings.WriteSetting("Modem", SerialDeviceKey(port), device.toStdString());
    SerialModemPort serial(settings);
    serial.SetCommPort(port);
    QCOMPARE(OpenError(serial), error);
    QVERIFY(!serial.IsOpen());
}

void TestSerialPort::deviceInUse()
{
    // Held by another port (its lock; the exclusive open alone would not stop a
    // root user): a second port on the same device is refused as in use.
    PortOnPty line;
    QCOMPARE(OpenError(line.port), 0);
    SerialModemPort second(line.settings);
    second.SetCommPort(1);
    QCOMPARE(OpenError(second), int(kErrPortAlreadyOpen));
    QVERIFY(!second.IsOpen());
    // The first is untouched.
    line.port.Output("AT\r");
    QTRY_COMPARE_WITH_TIMEOUT(line.pty.heard(), std::string("AT\r"), 5000);
    // Once the first lets go, the second gets it.
    line.port.Close();
    QCOMPARE(OpenError(second), 0);
    // The port number cannot change under an open port.
    QVERIFY_THROWS_EXCEPTION(KestroError, second.SetCommPort(2));
    QCOMPARE(second.CommPort(), 1);
}

void TestSerialPort::badSettingsAreRefused()
{
    MemorySettingsStore settings;
    SerialModemPort serial(settings);
    serial.SetSettings("2400,n,8,1");
    for (const char* bad : {"", "19200,n,8", "19200,q,8,1", "fast"}) {
        try {
            serial.SetSettings(bad);
            QFAIL(bad);
        } catch (const KestroError& error) {
            QCOMPARE(error.number(), kErrInvalidPropertyValue);
        }
        QCOMPARE(serial.Settings(), std::string("2400,n,8,1"));
    }
}

void TestSerialPort::linkResetsTheModemOverThePort()
{
    PortOnPty line;
    GameFixture f;
    ModemLink link(f.game);
    f.settings.WriteSetting("Modem", SerialDeviceKey(1), line.pty.slavePath());
    SerialModemPort port(f.settings);
    link.SetPort(&port);
    link.ModemComPort = "1";
    link.ModemBaudRate = "19200";
    QVERIFY(link.OpenModemPort());
    QVERIFY(!port.IsOpen());
    QTRY_COMPARE_WITH_TIMEOUT(line.pty.heard(), std::string("ATZ\r\nAT&F&C1&D2X4\r\nATZ\r\nAT&F&C1&D2X4\r\n"), 5000);
    QVERIFY(f.host.texts().empty());

    // The stored strings, as typed.
    line.pty.forget();
    f.settings.WriteSetting("Modem", "ClearString", "ATZ0");
    f.settings.WriteSetting("Modem", "InitString", R"(AT&F&C1\N3\Q3)");
    QVERIFY(link.OpenModemPort());
    QTRY_COMPARE_WITH_TIMEOUT(line.pty.heard(), std::string("ATZ0\r\nAT&F&C1\\N3\\Q3\r\nATZ0\r\nAT&F&C1\\N3\\Q3\r\n"), 5000);
    link.SetPort(nullptr);
}

void TestSerialPort::linkShowsEachPortErrorOncePerAttempt_data()
{
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("storedPort");  // "COMPort" after the attempt
    QTest::newRow("no such port") << false << "The COM Port you selected is not valid for your computer."
                                  << "Invalid COM Port" << "0";
    QTest::newRow("in use") << true
                            << "Another device (such as your mouse) is already using this COM Port.  Change the COM "
                               "Port setting to the one your modem is using."
                            << "COM Port is already being used" << "2";
}

void TestSerialPort::linkShowsEachPortErrorOncePerAttempt()
{
    QFETCH(bool, inUse);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, storedPort);
    PortOnPty line;  // port 1 of its own store; held open when the device is in use
    if (inUse) QCOMPARE(OpenError(line.port), 0);
    GameFixture f;
    f.settings.WriteSetting("Modem", "COMPort", "2");
    // A missing port sends the link back to port 1: that one fails the same way.
    const std::string device = inUse ? line.pty.slavePath() : std::string("/dev/kestro-no-such-modem");
    f.settings.WriteSetting("Modem", SerialDeviceKey(1), device);
    f.settings.WriteSetting("Modem", SerialDeviceKey(3), device);
    ModemLink link(f.game);
    SerialModemPort port(f.settings);
    link.SetPort(&port);
    for (int attempt = 0; attempt < 2; ++attempt) {
        link.ModemComPort = "3";
        link.PortErrorShown = false;  // the Connect button starts an attempt
        QVERIFY(!link.OpenModemPort());
        QVERIFY(!link.OpenModemPort());  // the reset after the failed attempt
        QVERIFY(!port.IsOpen());
        QCOMPARE(int(f.host.script.messages.size()), attempt + 1);
        const ShownMessage& shown = f.host.script.messages.back();
        QCOMPARE(QString::fromStdString(shown.text), text);
        QCOMPARE(QString::fromStdString(shown.title), title);
        QCOMPARE(shown.icon, MessageIcon::Information);
        QCOMPARE(QString::fromStdString(f.settings.ReadSetting("Modem", "COMPort", "")), storedPort);
    }
    link.SetPort(nullptr);
}

QTEST_MAIN(TestSerialPort)
#include "test_serial_port.moc"
