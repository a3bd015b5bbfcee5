/*
 * Acts as a Hayes modem towards the game while carrying the calls over network connections. Output
 * feeds the game's bytes to the command line or, once online, to the connection; Input hands back
 * what has gathered in received_, result codes and line data alike. state_ decides how each byte
 * and network event is treated, and call_ names the one connection that counts. Timers drive
 * dialling, ringing and the escape to command mode. Events for the game are queued and raised from
 * a timer, because a handler may call back into the modem or close the port.
 */
#include "hayes_modem.h"

#include "dial_string.h"
#include "game/errors.h"
#include "modem/serial_line.h"

#include <algorithm>
#include "game/translation.h"

namespace kestro {

namespace {

// The register values after a reset (S2 escape "+", S3 carriage return, S4 line
// feed, S5 backspace, S7 50 s carrier wait, S12 1 s guard time).
constexpr std::array<int, 13> kFactoryRegisters = {0, 0, 43, 13, 10, 8, 2, 50, 2, 6, 14, 95, 50};

// The numeric code of "CONNECT speed".
int ConnectCode(int speed)
{
    switch (speed) {
    case 1200: return 5;
    case 2400: return 10;
    case 4800: return 11;
    case 9600: return 12;
    case 14400: return 15;
    case 19200: return 16;
    case 38400: return 17;
    case 57600: return 18;
    case 115200: return 19;
    // A speed without a code of its own gets the code of the plain "CONNECT".
    default: return 1;
    }
}

} // namespace

HayesModem::HayesModem(ModemScheduler& scheduler, Network& network)
    : scheduler_(scheduler),
      network_(network),
      dialTimer_(scheduler),
      settleTimer_(scheduler),
      ringTimer_(scheduler),
      escapeTimer_(scheduler),
      eventTimer_(scheduler),
      answerPort_(kDefaultAnswerPort)
{
    // The network keeps a pointer to this object and is used again in the destructor, so it must
    // outlive the modem.
    network_.SetEvents(this);
    FactoryReset();
}

HayesModem::~HayesModem()
{
    // Detaching comes first, so that closing the call cannot bring an event into an object being
    // destroyed.
    network_.SetEvents(nullptr);
    if (call_ != 0) network_.Close(call_);
    if (network_.listening()) network_.StopListening();
}

int HayesModem::LineSpeed() const
{
    const auto line = ParseLineSettings(settings_);
    return line ? line->baudRate : 19200;
}

void HayesModem::Open()
{
    if (open_) return;
    open_ = true;
    // RaiseQueued compares this number to notice that a handler has closed or reopened the port
    // under it.
    ++generation_;
}

void HayesModem::Close()
{
    if (!open_) return;
    // Clearing open_ before EndCall keeps the hang-up silent, since SetCarrier then queues no
    // event, and makes UpdateListening stop listening whatever register 0 holds.
    open_ = false;
    ++generation_;
    EndCall();
    FactoryReset();
    UpdateListening();
    carrier_ = false;
    // With the queue empty and the timer stopped, no event from this session can reach the next
    // one.
    events_.clear();
    eventTimer_.Stop();
    received_.clear();
    overflowReported_ = false;
    fromLine_.clear();
    lineStopped_ = false;
    line_.clear();
    lineTooLong_ = false;
}

void HayesModem::Output(const std::string& text)
{
    if (!open_) throw KestroError(kErrPortNotOpen, N_("Operation valid only when the port is open"));
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The state is looked at again for each byte, because a command can change it midway:
        // after "ATO\r" the rest of the same text is data. That rest goes over in one piece, as
        // DataBytes takes a text whole or not at all.
        if (state_ == State::Online) {
            DataBytes(text.substr(i));
            return;
        }
        const char c = text[i];
        // The line feed is exempt because a game may end its dial command with "\r\n": the
        // carriage return starts the call, and the line feed behind it must not end it. Another
        // key is used up by the hang-up and does not start a new command line.
        if ((state_ == State::Dialling || state_ == State::Settling) && c != char(registers_[4])) {
            // A key pressed while dialling gives up the call.
            EndCall(Result::NoCarrier);
            continue;
        }
        CommandByte(c);
    }
}

std::string HayesModem::Input()
{
    const std::size_t count = std::min(received_.size(), kPortInputChunk);
    std::string taken = received_.substr(0, count);
    received_.erase(0, count);
    // A new overflow is reported only after the game has emptied the buffer, not after each
    // partial read.
    if (received_.empty()) overflowReported_ = false;
    // Taking characters made room, so waiting line data moves up, and the connection is read again
    // once none is left waiting.
    if (!fromLine_.empty()) MoveFromLine();
    return taken;
}

// --- Command mode ---

void HayesModem::CommandByte(char c)
{
    // The echo goes out before the byte is acted on, so an echoed carriage return stands in front
    // of the result code.
    if (echo_) ToGame(std::string(1, c));
    if (c == char(registers_[3])) {
        RunLine();
    } else if (c == char(registers_[4])) {
        // Line feeds between commands are ignored.
    } else if (c == char(registers_[5])) {
        if (!line_.empty()) line_.pop_back();
    } else if (line_.size() >= kMaxCommandLine) {
        // Further characters are dropped but remembered, so RunLine answers ERROR instead of
        // running a shortened line. Backspaces do not lift the mark.
        lineTooLong_ = true;
    } else {
        line_ += c;
    }
}

void HayesModem::RunLine()
{
    std::string line;
    line.swap(line_);
    const bool tooLong = lineTooLong_;
    lineTooLong_ = false;
    if (tooLong) {
        Report(Result::Error);
        return;
    }
    const CommandLine parsed = ParseCommandLine(line);
    if (parsed.kind == CommandLine::Kind::NotCommand) return;
    if (parsed.kind == CommandLine::Kind::Error) {
        Report(Result::Error);
        return;
    }
    // Run returns false when the command has given its own answer or started a call; the rest of
    // the line is then dropped and no OK follows. Commands already run stay in force: "ATE0X9"
    // ends in ERROR with the echo off.
    for (const HayesCommand& command : parsed.commands)
        if (!Run(command)) return;
    Report(Result::Ok);
}

bool HayesModem::Run(const HayesCommand& command)
{
    const auto error = [this] {
        Report(Result::Error);
        return false;
    };
    const int n = command.number;
    switch (command.kind) {
    case HayesCommand::Kind::Extended:
        return true;
    case HayesCommand::Kind::Dial:
        Dial(command.dial);
        return false;
    case HayesCommand::Kind::ReadRegister: {
        std::string value = std::to_string(registers_[n]);
        // The value is padded to three digits, 7 to "007" and 43 to "043". The min keeps the
        // unsigned subtraction from wrapping.
        ReportText(std::string(3 - std::min<std::size_t>(3, value.size()), '0') + value);
        return true;
    }
    case HayesCommand::Kind::WriteRegister:
        registers_[n] = command.value;
        // Register 0 is the number of rings before an automatic answer, and nonzero means
        // listening. UpdateListening reads the register, so it has to be written first.
        if (n == 0 && !UpdateListening()) return error();
        return true;
    case HayesCommand::Kind::Basic:
        break;
    }
    if (command.prefix == '&') {
        switch (command.letter) {
        case 'F':
            FactoryReset();
            if (!UpdateListening()) return error();
            return true;
        case 'C':
            if (n > 1) return error();
            // A missing number is -1 and counts as 0, so "&C" equals "&C0".
            dcdMode_ = std::max(n, 0);
            return true;
        case 'D':
            if (n > 3) return error();
            dtrMode_ = std::max(n, 0);
            return true;
        default:
            return true;
        }
    }
    if (command.prefix != 0) return true;
    switch (command.letter) {
    case 'Z':
        if (n > 1) return error();
        // The call ends without a result code, leaving the OK of the line as the only answer.
        // After the reset register 0 is 0, so UpdateListening can only stop listening and its
        // result needs no check.
        EndCall();
        FactoryReset();
        UpdateListening();
        return true;
    case 'E':
    case 'V':
    case 'Q':
        // One assignment sets whichever of the three switches was named. Only 1 turns it on, so
        // "ATE" without a number acts as "ATE0".
        if (n > 1) return error();
        (command.letter == 'E' ? echo_ : command.letter == 'V' ? verbose_ : quiet_) = n == 1;
        if (command.letter == 'V' && n < 0) verbose_ = false;
        return true;
    case 'X':
        if (n > 4) return error();
        extended_ = std::max(n, 0);
        return true;
    case 'H':
        if (n > 1) return error();
        // "H1" is accepted and leaves the call alone.
        if (n <= 0) EndCall();
        return true;
    case 'A':
        if (state_ == State::Ringing)
            GoOnline();
        else
            Report(Result::NoCarrier);
        // GoOnline or Report has already answered, so RunLine must not add an OK.
        return false;
    case 'O':
        if (state_ != State::OnlineCommand) {
            Report(Result::NoCarrier);
            return false;
        }
        state_ = State::Online;
        pluses_ = 0;
        // The guard time counts from the return to data mode, so a "+" sent at once does not begin
        // an escape.
        lastDataMs_ = scheduler_.NowMs();
        Report(Result::Connect);
        // Bytes that came in during command mode were held back; they follow the CONNECT in the
        // order they arrived.
        if (!held_.empty()) FromLine(held_);
        held_.clear();
        return false;
    default:
        return true;
    }
}

void HayesModem::FactoryReset()
{
    registers_.fill(0);
    // Only the first 13 registers have a factory value; the fill above leaves the others at 0.
    std::copy(kFactoryRegisters.begin(), kFactoryRegisters.end(), registers_.begin());
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
    extended_ = 4;
    dcdMode_ = 1;
    dtrMode_ = 2;
}

// --- Calls ---

void HayesModem::Dial(const std::string& dialString)
{
    // A call put in command mode by the escape is still open, and it must be hung up before
    // another is dialled.
    if (state_ == State::OnlineCommand) {
        Report(Result::Error);
        return;
    }
    if (state_ == State::Ringing) EndCall();
    const auto address = ParseDialString(dialString, kDefaultAnswerPort);
    if (!address) {
        Report(Result::NoCarrier);
        return;
    }
    state_ = State::Dialling;
    // The network's answers are matched against call_, which is set only when Dial returns, so an
    // answer given from inside that call would be ignored.
    call_ = network_.Dial(address->host, address->port);
    // Register 7 counts seconds, so 50 gives 50000 ms; 0 is raised to 1 so that the call does not
    // fail at once. The timer runs on through the settling time, until GoOnline or EndCall stops
    // it.
    dialTimer_.Start(int64_t(std::max(registers_[7], 1)) * 1000, [this] { EndCall(Result::NoCarrier); });
}

void HayesModem::Ring()
{
    ++registers_[1];
    Report(Result::Ring);
    // With register 0 at 2, the first ring only restarts the timer and the second one answers. If
    // register 0 is set to 0 while it rings, only "ATA" can answer.
    if (registers_[0] > 0 && registers_[1] >= registers_[0]) {
        GoOnline();
        return;
    }
    ringTimer_.Start(kRingIntervalMs, [this] { Ring(); });
}

void HayesModem::GoOnline()
{
    dialTimer_.Stop();
    settleTimer_.Stop();
    ringTimer_.Stop();
    state_ = State::Online;
    pluses_ = 0;
    lastDataMs_ = scheduler_.NowMs();
    // CONNECT goes into the buffer before the held bytes, so the game reads it ahead of the other
    // side's first data.
    Report(Result::Connect);
    SetCarrier(true);
    if (!held_.empty()) FromLine(held_);
    held_.clear();
}

void HayesModem::EndCall(std::optional<Result> result)
{
    dialTimer_.Stop();
    settleTimer_.Stop();
    ringTimer_.Stop();
    escapeTimer_.Stop();
    if (call_ != 0) network_.Close(call_);
    // With call_ at 0, late data or a late close from the old connection no longer matches and is
    // ignored. Characters already in received_ stay there for the game to read.
    call_ = 0;
    held_.clear();
    fromLine_.clear();
    lineStopped_ = false;
    pluses_ = 0;
    state_ = State::Idle;
    // The result code comes before the carrier drops, as on a line.
    if (result) Report(*result);
    SetCarrier(false);
}

bool HayesModem::UpdateListening()
{
    if (!open_ || registers_[0] == 0) {
        if (network_.listening()) network_.StopListening();
        return true;
    }
    if (network_.listening() || state_ != State::Idle) return true;
    return network_.Listen(answerPort_);
}

void HayesModem::Refuse(ConnectionId id)
{
    // A calling copy of this modem holds these bytes while it settles, and its OnClosed turns them
    // into the BUSY result.
    network_.Send(id, "BUSY\r\n");
    network_.Close(id);
}

// --- The network's events ---

void HayesModem::OnConnected(ConnectionId id)
{
    if (id != call_ || state_ != State::Dialling) return;
    state_ = State::Settling;
    // CONNECT waits for this time so that a busy far end can send its word and close first.
    settleTimer_.Start(kAnswerSettleMs, [this] { GoOnline(); });
}

void HayesModem::OnDialFailed(ConnectionId id, DialFailure why)
{
    if (id != call_ || state_ != State::Dialling) return;
    EndCall(why == DialFailure::Refused ? Result::NoAnswer : Result::NoCarrier);
}

void HayesModem::OnIncoming(ConnectionId id)
{
    // During a call, or with automatic answer off, a new caller is turned away and the current
    // call is not disturbed.
    if (!open_ || state_ != State::Idle || registers_[0] == 0 || !network_.listening()) {
        Refuse(id);
        return;
    }
    call_ = id;
    state_ = State::Ringing;
    // Ring counts up before it compares, so the first ring is number 1.
    registers_[1] = 0;
    Ring();
}

void HayesModem::OnData(ConnectionId id, const std::string& bytes)
{
    if (id != call_) return;
    if (state_ == State::Online)
        FromLine(bytes);
    else
        Hold(bytes);
}

void HayesModem::OnClosed(ConnectionId id)
{
    if (id != call_) return;
    // The connection is already closed; clearing call_ keeps EndCall from closing it again.
    call_ = 0;
    switch (state_) {
    case State::Ringing:
        // The caller gave up before the answer: back to waiting for a call.
        ringTimer_.Stop();
        held_.clear();
        state_ = State::Idle;
        registers_[1] = 0;
        return;
    case State::Settling:
        // A busy modem says so before it closes; a far end that closes without
        // a word answered and hung up.
        if (held_.find("BUSY") != std::string::npos) {
            EndCall(Result::Busy);
        } else {
            Report(Result::Connect);
            EndCall(Result::NoCarrier);
        }
        return;
    default:
        EndCall(Result::NoCarrier);
        return;
    }
}

// --- Data mode ---

void HayesModem::DataBytes(const std::string& text)
{
    const int64_t now = scheduler_.NowMs();
    // The register counts fiftieths of a second: 50 * 20 = 1000 ms.
    const int64_t guard = int64_t(registers_[12]) * 20;
    const char escape = char(registers_[2]);
    for (char c : text) {
        // Only the first escape character needs silence before it; the next two just have to
        // follow without another byte between them. "a+++" fails because the "a" has set
        // lastDataMs_ to now, and a fourth plus sets the count back to 0. A register 2 of 128 or
        // more turns the escape off.
        if (registers_[2] < 128 && c == escape && pluses_ < 3 && (pluses_ > 0 || now - lastDataMs_ >= guard))
            ++pluses_;
        else
            pluses_ = 0;
        lastDataMs_ = now;
    }
    // The escape also needs silence afterwards: more data before the timer runs out brings the
    // count away from 3 and stops it.
    if (pluses_ == 3)
        escapeTimer_.Start(guard, [this] { Escape(); });
    else
        escapeTimer_.Stop();
    // Like the line itself, the modem sends what it is given, the pluses included,
    // whole or not at all: a text that does not fit behind what still waits is refused.
    const std::size_t unsent = network_.Unsent(call_);
    // When nothing is waiting, a text of any length is taken, so one larger than the buffer can
    // still be sent.
    if (unsent > 0 && unsent + text.size() > kSendBufferSize) {
        QueueEvent(kCommEventTxFull);
        return;
    }
    network_.Send(call_, text);
}

void HayesModem::Escape()
{
    if (state_ != State::Online || pluses_ != 3) return;
    pluses_ = 0;
    // Only the state changes: the connection and the carrier stay up, and "ATO" leads back.
    state_ = State::OnlineCommand;
    Report(Result::Ok);
}

// --- Towards the game ---

void HayesModem::Report(Result result)
{
    if (quiet_) return;
    // X0 knows only the first five result codes.
    if (extended_ == 0 && (result == Result::Busy || result == Result::NoAnswer)) result = Result::NoCarrier;
    const int speed = LineSpeed();
    std::string words;
    int code = 0;
    switch (result) {
    case Result::Ok: words = "OK"; code = 0; break;
    case Result::Connect:
        // At 19200 the answer is "CONNECT 19200" or code 16; under X0 it is "CONNECT" or code 1.
        words = extended_ == 0 ? "CONNECT" : "CONNECT " + std::to_string(speed);
        code = extended_ == 0 ? 1 : ConnectCode(speed);
        break;
    case Result::Ring: words = "RING"; code = 2; break;
    case Result::NoCarrier: words = "NO CARRIER"; code = 3; break;
    case Result::Error: words = "ERROR"; code = 4; break;
    case Result::Busy: words = "BUSY"; code = 7; break;
    case Result::NoAnswer: words = "NO ANSWER"; code = 8; break;
    }
    if (verbose_)
        ToGame("\r\n" + words + "\r\n");
    else
        ToGame(std::to_string(code) + "\r");
}

void HayesModem::ReportText(const std::string& text)
{
    // Quiet mode does not apply here, so a register that was asked for is shown even after "ATQ1".
    ToGame(verbose_ ? "\r\n" + text + "\r\n" : text + "\r\n");
}

void HayesModem::ToGame(const std::string& bytes)
{
    if (!open_ || bytes.empty()) return;
    // Both places that add to received_ stop at kReceiveBufferSize, so this subtraction cannot
    // wrap. The modem's own text is cut when it does not fit, while line data waits in fromLine_.
    const std::size_t room = kReceiveBufferSize - received_.size();
    if (bytes.size() > room) {
        received_.append(bytes, 0, room);
        if (!overflowReported_) QueueEvent(kCommEventRxOver);
        overflowReported_ = true;
    } else {
        received_ += bytes;
    }
    QueueEvent(kCommEvReceive);
}

void HayesModem::FromLine(const std::string& bytes)
{
    if (!open_ || bytes.empty()) return;
    fromLine_ += bytes;
    MoveFromLine();
}

void HayesModem::MoveFromLine()
{
    const std::size_t count = std::min(kReceiveBufferSize - received_.size(), fromLine_.size());
    if (count > 0) {
        received_.append(fromLine_, 0, count);
        fromLine_.erase(0, count);
        QueueEvent(kCommEvReceive);
    }
    const bool stop = !fromLine_.empty();
    // The network is told only when the answer changes: to stop reading once data is left over
    // here, and to go on when the last of it has moved into received_.
    if (call_ != 0 && stop != lineStopped_) {
        lineStopped_ = stop;
        network_.SetReading(call_, !stop);
    }
}

void HayesModem::Hold(const std::string& bytes)
{
    // Bytes beyond kHeldSize are dropped. This is the one place that adds to held_, so the
    // subtraction cannot wrap.
    held_.append(bytes, 0, std::min(bytes.size(), kHeldSize - held_.size()));
}

void HayesModem::SetCarrier(bool on)
{
    if (carrier_ == on) return;
    carrier_ = on;
    if (open_) QueueEvent(kCommEvCD);
}

void HayesModem::QueueEvent(int code)
{
    // Receive events next to each other merge into one. A carrier or error event between them
    // keeps them apart, so the game learns of things in the order they happened.
    if (code == kCommEvReceive && !events_.empty() && events_.back() == kCommEvReceive) return;
    events_.push_back(code);
    // The zero delay raises the events from the scheduler, not inside the Output or Input call
    // that caused them.
    if (!eventTimer_.running()) eventTimer_.Start(0, [this] { RaiseQueued(); });
}

void HayesModem::RaiseQueued()
{
    const uint64_t generation = generation_;
    while (!events_.empty() && generation == generation_) {
        const int code = events_.front();
        // The event leaves the queue before it is raised, since the handler may add to the queue
        // or clear it by closing the port.
        events_.pop_front();
        if (code != kCommEvReceive) {
            RaiseEvent(code);
            continue;
        }
        // Raised again while the handler takes characters and some are left.
        for (std::size_t round = 0; !received_.empty() && round <= kReceiveBufferSize; ++round) {
            // Another round follows only if the handler left fewer characters than it found; one
            // that takes nothing would otherwise be called over and over.
            const std::size_t before = received_.size();
            RaiseEvent(code);
            if (generation != generation_ || received_.size() >= before) break;
        }
    }
}

} // namespace kestro
