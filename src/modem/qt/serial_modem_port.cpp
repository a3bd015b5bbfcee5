#include "serial_modem_port.h"

#include "game/translation.h"

#include "game/errors.h"

#include <QDeadlineTimer>

#include <algorithm>

#include <errno.h>
#include <poll.h>
#include <termios.h>

namespace kestro {

namespace {

constexpr auto kIncomingLines = QSerialPort::ClearToSendSignal | QSerialPort::DataSetReadySignal |
                                QSerialPort::DataCarrierDetectSignal | QSerialPort::RingIndicatorSignal;

KestroError NoSuchPort() { return {kErrPortOpen, N_("Invalid port number")}; }
KestroError PortInUse() { return {kErrPortAlreadyOpen, N_("Port already open")}; }

// What a failed open means to the player. A device that is missing, that has no
// hardware behind its node (Linux answers "Input/output error" for an empty
// /dev/ttySn) or that is no serial port at all is no port of this machine (8002);
// one that another program holds (its lock file, or an exclusive open) or that
// the user may not open is in use (8005).
KestroError OpenFailure(QSerialPort::SerialPortError error, const QString& text)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::ResourceError:
    case QSerialPort::UnsupportedOperationError:
        return NoSuchPort();
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        return PortInUse();
    default:
        return {kErrPortSetupFailed, "Could not set up the port: " + text.toStdString()};
    }
}

QSerialPort::Parity ToQt(Parity parity)
{
    switch (parity) {
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Mark: return QSerialPort::MarkParity;
    case Parity::Space: return QSerialPort::SpaceParity;
    case Parity::None: break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits ToQt(StopBits stopBits)
{
    switch (stopBits) {
    case StopBits::OneAndHalf: return QSerialPort::OneAndHalfStop;
    case StopBits::Two: return QSerialPort::TwoStop;
    case StopBits::One: break;
    }
    return QSerialPort::OneStop;
}

} // namespace

SerialModemPort::SerialModemPort(SettingsStore& settings, QObject* parent)
    : QObject(parent), settings_(settings), line_(*ParseLineSettings(settingsText_))
{
    linePoll_.setInterval(kLinePollMs);
    connect(&linePoll_, &QTimer::timeout, this, &SerialModemPort::PollModemLines);
    lineQuiet_.setSingleShot(true);
    lineQuiet_.setInterval(kFrameQuietMs);
    connect(&lineQuiet_, &QTimer::timeout, this, &SerialModemPort::OnLineQuiet);
    deviceCheck_.setInterval(kDeviceCheckMs);
    connect(&deviceCheck_, &QTimer::timeout, this, [this] {
        if (IsOpen() && DeviceGone()) LoseDevice();
    });
    connect(&serial_, &QSerialPort::readyRead, this, &SerialModemPort::Pump);
    connect(&serial_, &QSerialPort::errorOccurred, this, &SerialModemPort::OnSerialError);
}

SerialModemPort::~SerialModemPort()
{
    SetEventHandler({});
    Close();
}

void SerialModemPort::SetCommPort(int number)
{
    if (number == port_) return;
    if (IsOpen()) throw KestroError(kErrPortStillOpen, N_("Operation not valid while the port is open"));
    port_ = number;
}

void SerialModemPort::SetSettings(const std::string& settings)
{
    const std::optional<LineSettings> parsed = ParseLineSettings(settings);
    if (!parsed) throw KestroError(kErrInvalidPropertyValue, N_("Invalid property value"));
    settingsText_ = settings;
    line_ = *parsed;
    if (IsOpen() && !ApplyLineSettings()) {
        const KestroError failure(kErrPortSetupFailed, "Could not set up the port: " + serial_.errorString().toStdString());
        serial_.clearError();
        throw failure;
    }
}

// On a closed port the values are kept for the next open, which applies them.
bool SerialModemPort::ApplyLineSettings()
{
    bool applied = serial_.setBaudRate(line_.baudRate);
    applied = serial_.setDataBits(QSerialPort::DataBits(line_.dataBits)) && applied;
    applied = serial_.setParity(ToQt(line_.parity)) && applied;
    applied = serial_.setStopBits(ToQt(line_.stopBits)) && applied;
    applied = serial_.setFlowControl(QSerialPort::HardwareControl) && applied;
    return applied;
}

std::optional<QSerialPort::PinoutSignals> SerialModemPort::ReadPinout()
{
    serial_.clearError();
    const QSerialPort::PinoutSignals lines = serial_.pinoutSignals();
    const bool read = serial_.error() == QSerialPort::NoError;
    serial_.clearError();
    if (!read) return std::nullopt;
    return lines;
}

void SerialModemPort::Open()
{
    if (IsOpen()) return;
    const std::optional<std::string> device = SerialDeviceForPort(settings_, port_);
    device_ = device.value_or(std::string());
    if (!device) throw NoSuchPort();

    serial_.setPortName(QString::fromStdString(*device));
    ApplyLineSettings();
    // Qt's own buffer is bounded too; when it is full Qt stops reading and the
    // handshake holds the modem back.
    serial_.setReadBufferSize(qint64(kReceiveBufferSize));
    if (!serial_.open(QIODevice::ReadWrite)) {
        const KestroError failure = OpenFailure(serial_.error(), serial_.errorString());
        serial_.clearError();
        throw failure;
    }
    ++generation_;
    inBuffer_.clear();
    watcher_.Reset();
    pumpQueued_ = false;

    // Ports without modem lines refuse this; their modem follows its own settings.
    serial_.setDataTerminalReady(true);
    serial_.clearError();
    // A port that shows none of the modem's own lines cannot report them.
    const std::optional<QSerialPort::PinoutSignals> lines = ReadPinout();
    const bool linesKnown = lines && (*lines & kIncomingLines);
    source_ = linesKnown ? CarrierSource::ModemLines : CarrierSource::ResultCodes;
    lineCarrier_ = linesKnown && lines->testFlag(QSerialPort::DataCarrierDetectSignal);
    lineCts_ = linesKnown && lines->testFlag(QSerialPort::ClearToSendSignal);
    if (source_ == CarrierSource::ModemLines) linePoll_.start();
    deviceCheck_.start();
    // Characters that were waiting before the port opened.
    if (serial_.bytesAvailable() > 0) QueuePump();
}

void SerialModemPort::Close()
{
    linePoll_.stop();
    lineQuiet_.stop();
    deviceCheck_.stop();
    if (serial_.isOpen()) {
        DrainOutput();
        serial_.setDataTerminalReady(false);  // the modem hangs up
        serial_.close();
        serial_.clearError();
    }
    ++generation_;
    inBuffer_.clear();
    watcher_.Reset();
    lineCarrier_ = false;
    lineCts_ = false;
    pumpQueued_ = false;
}

// Text written just before a close (the modem reset writes its strings and
// closes at once) must still reach the modem, so the close waits for it to go
// out: at most as long as the line needs for it, and never more than a second.
void SerialModemPort::DrainOutput()
{
    serial_.flush();
    const qint64 left = serial_.bytesToWrite();
    if (left <= 0) return;
    const qint64 lineMs = left * 10 * 1000 / std::max(line_.baudRate, 1) + 100;
    QDeadlineTimer deadline(std::min<qint64>(lineMs, 1000));
    while (serial_.bytesToWrite() > 0 && !deadline.hasExpired())
        if (!serial_.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1)))) break;
}

void SerialModemPort::Output(const std::string& text)
{
    if (!IsOpen()) throw KestroError(kErrPortNotOpen, N_("Operation valid only when the port is open"));
    // Text piling up behind a line the modem holds is refused, and refused
    // whole: the other copy takes only whole frames.
    const auto waiting = std::size_t(serial_.bytesToWrite());
    if (waiting + text.size() > kTransmitBound) {
        QueueEvent(kCommEventTxFull);
        return;
    }
    serial_.write(text.data(), qint64(text.size()));
}

std::string SerialModemPort::Input()
{
    const std::size_t count = std::min(inBuffer_.size(), kPortInputChunk);
    std::string taken = inBuffer_.substr(0, count);
    inBuffer_.erase(0, count);
    // Characters left over are announced by a later receive event.
    if (IsOpen() && (!inBuffer_.empty() || serial_.bytesAvailable() > 0)) QueuePump();
    return taken;
}

std::size_t SerialModemPort::InBufferCount() const
{
    return inBuffer_.size() + (IsOpen() ? std::size_t(serial_.bytesAvailable()) : 0);
}

bool SerialModemPort::CDHolding() const
{
    if (!IsOpen()) return false;
    return source_ == CarrierSource::ModemLines ? lineCarrier_ : watcher_.carrier();
}

bool SerialModemPort::CTSHolding() const
{
    if (!IsOpen()) return false;
    return source_ == CarrierSource::ModemLines ? lineCts_ : true;
}

void SerialModemPort::QueuePump()
{
    if (pumpQueued_) return;
    pumpQueued_ = true;
    const std::uint64_t generation = generation_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != generation_) return;
        pumpQueued_ = false;
        Pump();
    });
}

void SerialModemPort::QueueEvent(int code)
{
    const std::uint64_t generation = generation_;
    QTimer::singleShot(0, this, [this, generation, code] {
        if (generation == generation_) RaiseEvent(code);
    });
}

void SerialModemPort::Pump()
{
    if (!IsOpen()) return;
    if (inPump_) {
        // A handler let events run while the port had more to say: the running
        // pump goes round once more when the handler returns.
        pumpAgain_ = true;
        return;
    }
    inPump_ = true;
    const std::uint64_t generation = generation_;
    // True while a handler has not closed or reopened the port.
    const auto same = [&] { return generation == generation_; };
    do {
        pumpAgain_ = false;
        const qint64 room = qint64(kReceiveBufferSize) - qint64(inBuffer_.size());
        const QByteArray bytes = room > 0 ? serial_.read(room) : QByteArray();
        bool announced = true;
        for (const char c : bytes) {
            inBuffer_.push_back(c);
            announced = false;
            if (source_ != CarrierSource::ResultCodes || !watcher_.Take(c)) continue;
            // The characters in front of a result code are announced before it.
            RaiseEvent(kCommEvReceive);
            if (!same()) break;
            announced = true;
            RaiseEvent(kCommEvCD);
            if (!same()) break;
        }
        if (!same()) break;
        // A "NO CARRIER" inside a frame still open waits for the line to go quiet.
        if (!bytes.isEmpty() && watcher_.lossInFrame()) lineQuiet_.start();
        // New characters not yet announced, or characters left over from the last
        // read (a pump queued by Input), raise a receive event.
        if (!inBuffer_.empty() && (!announced || bytes.isEmpty())) {
            RaiseEvent(kCommEvReceive);
            if (!same()) break;
        }
    } while (pumpAgain_ && IsOpen());
    inPump_ = false;
}

void SerialModemPort::PollModemLines()
{
    if (!IsOpen()) return;
    const std::optional<QSerialPort::PinoutSignals> lines = ReadPinout();
    if (!lines) return;
    lineCts_ = lines->testFlag(QSerialPort::ClearToSendSignal);
    const bool carrier = lines->testFlag(QSerialPort::DataCarrierDetectSignal);
    if (carrier == lineCarrier_) return;
    lineCarrier_ = carrier;
    RaiseEvent(kCommEvCD);
}

void SerialModemPort::OnLineQuiet()
{
    if (!IsOpen() || source_ != CarrierSource::ResultCodes) return;
    // Characters the port has not read yet may still end the frame.
    if (serial_.bytesAvailable() > 0) {
        lineQuiet_.start();
        return;
    }
    if (watcher_.LineQuiet()) RaiseEvent(kCommEvCD);
}

void SerialModemPort::OnSerialError(QSerialPort::SerialPortError error)
{
    // A device that goes away says so in different ways. Linux reads a hung-up
    // terminal (a USB modem pulled out, a pseudo-terminal whose other side
    // closed) as an end of file, for which Qt names an error after whatever the
    // system said last: a read error as often as a resource error, raised again
    // on every wake-up. So any error sends a look at the device itself.
    if (error == QSerialPort::NoError || !IsOpen()) return;
    if (error != QSerialPort::ResourceError && !DeviceGone()) return;
    const std::uint64_t generation = generation_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == generation_) LoseDevice();
    });
}

bool SerialModemPort::DeviceGone()
{
    const auto fd = int(serial_.handle());
    if (fd < 0) return true;
    pollfd watch{fd, 0, 0};
    if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL))) return true;
    termios settings{};
    return ::tcgetattr(fd, &settings) != 0 && errno != EINTR;
}

// The read error may never come: with its read buffer full Qt stops reading
// the device, and so it cannot see it go; the device check finds it then.
void SerialModemPort::LoseDevice()
{
    if (!IsOpen()) return;
    // What waits to go out has nowhere to go.
    serial_.clear(QSerialPort::Output);
    Close();
    // Whether or not a call was up, the line is gone: the carrier is off now.
    RaiseEvent(kCommEvCD);
}

} // namespace kestro
