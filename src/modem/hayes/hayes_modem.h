#pragma once
// The built-in network modem: a serial port (ModemPort) with a Hayes-compatible
// modem behind it that carries its calls over a Network. What the game writes is
// read as AT commands in command mode and goes to the far end in data mode;
// result codes, the echo and the far end's bytes come back as received text.
//
// Calls: "ATD host:port" dials; with S0 above 0 the modem listens on its answer
// port, rings when someone connects and answers after S0 rings. The dialling side
// raises its carrier once the connection has stood for kAnswerSettleMs; an
// answering modem that is busy writes "BUSY" + CR LF and closes, and a dialling
// modem that sees its connection closed before then reports "BUSY" when the far
// end said so, else "CONNECT" and "NO CARRIER" (answered, then hung up). A modem
// that answers calls (S0 above 0) goes on listening after each call, as long as
// S0 says so. "+++" with the guard time S12 around it returns to command mode
// during a call.
//
// Closing the port hangs up, stops listening and resets the modem (the modem is
// switched off with its port). The carrier line follows the call and
// clear-to-send is on while the port is open; &C and &D are accepted and kept.
#include "hayes_commands.h"
#include "modem/modem_port.h"
#include "modem_scheduler.h"
#include "network.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace kestro {

class HayesModem : public ModemPort, private NetworkEvents {
public:
    // A command line longer than this answers "ERROR" and is dropped.
    static constexpr std::size_t kMaxCommandLine = 256;
    // Received text waiting for the game. The far end's bytes that do not fit
    // wait in the modem, and the network stops taking more until the game has
    // read them: nothing from the line is ever dropped. The modem's own text
    // (echo, result codes) that does not fit is dropped, and the port raises
    // receive overflow (1008) once until the game has read it all.
    static constexpr std::size_t kReceiveBufferSize = 1024;
    // Bytes on their way out: a text that would take them past this while some
    // wait is not sent at all (never in part) and raises transmit full (1010).
    static constexpr std::size_t kSendBufferSize = 65536;
    // Far-end bytes held while ringing, settling or in online command mode.
    static constexpr std::size_t kHeldSize = 1024;
    static constexpr int64_t kRingIntervalMs = 6000;
    static constexpr int64_t kAnswerSettleMs = 1000;

    enum class State { Idle, Dialling, Settling, Ringing, Online, OnlineCommand };

    HayesModem(ModemScheduler& scheduler, Network& network);
    ~HayesModem() override;
    HayesModem(const HayesModem&) = delete;
    HayesModem& operator=(const HayesModem&) = delete;

    // The port it listens on while S0 is above 0 (takes effect at the next listen).
    void SetAnswerPort(uint16_t port) { answerPort_ = port; }
    uint16_t answerPort() const { return answerPort_; }

    void SetCommPort(int number) override { commPort_ = number; }
    int CommPort() const override { return commPort_; }
    void SetSettings(const std::string& settings) override { settings_ = settings; }
    std::string Settings() const override { return settings_; }

    void Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }

    // Throws 8018 on a closed port.
    void Output(const std::string& text) override;
    std::string Input() override;
    std::size_t InBufferCount() const override { return received_.size(); }

    bool CDHolding() const override { return carrier_; }
    bool CTSHolding() const override { return open_; }

    State state() const { return state_; }
    bool listening() const { return network_.listening(); }
    int Register(int n) const { return n >= 0 && n < kRegisterCount ? registers_[n] : 0; }
    // The port speed the CONNECT result names ("19200,n,8,1": 19200).
    int LineSpeed() const;

private:
    enum class Result { Ok, Connect, Ring, NoCarrier, Error, Busy, NoAnswer };

    // NetworkEvents
    void OnConnected(ConnectionId id) override;
    void OnDialFailed(ConnectionId id, DialFailure why) override;
    void OnIncoming(ConnectionId id) override;
    void OnData(ConnectionId id, const std::string& bytes) override;
    void OnClosed(ConnectionId id) override;

    void CommandByte(char c);
    void DataBytes(const std::string& text);
    void RunLine();
    // Runs one command; false ends the line with no "OK" (an ERROR or a call result given).
    bool Run(const HayesCommand& command);
    void FactoryReset();
    void Dial(const std::string& dialString);
    void Ring();
    void GoOnline();
    // Ends the call: closes the connection, drops the carrier, stops listening.
    void EndCall(std::optional<Result> result = std::nullopt);
    // Listens while the port is open and S0 is above 0; false when the port cannot be listened on.
    bool UpdateListening();
    void Refuse(ConnectionId id);
    void Report(Result result);
    void ReportText(const std::string& text);
    void ToGame(const std::string& bytes);
    // The far end's bytes for the game, held back rather than dropped.
    void FromLine(const std::string& bytes);
    // Moves waiting far-end bytes into the room the game has made, and stops or
    // resumes the network's reading as they wait or not.
    void MoveFromLine();
    void Hold(const std::string& bytes);
    void SetCarrier(bool on);
    void QueueEvent(int code);
    void RaiseQueued();
    void Escape();

    ModemScheduler& scheduler_;
    Network& network_;
    ModemTimer dialTimer_;
    ModemTimer settleTimer_;
    ModemTimer ringTimer_;
    ModemTimer escapeTimer_;
    ModemTimer eventTimer_;

    int commPort_ = 5;
    std::string settings_ = "19200,n,8,1";
    uint16_t answerPort_;
    bool open_ = false;
    bool carrier_ = false;
    State state_ = State::Idle;
    ConnectionId call_ = 0;       // the call being dialled, rung or held

    std::array<int, kRegisterCount> registers_{};
    bool echo_ = true, verbose_ = true, quiet_ = false;
    int extended_ = 4, dcdMode_ = 1, dtrMode_ = 2;

    std::string line_;
    bool lineTooLong_ = false;
    std::string received_;
    bool overflowReported_ = false;
    std::string held_;
    std::string fromLine_;      // far-end bytes waiting for room in received_
    bool lineStopped_ = false;  // the network does not read the call

    // The escape sequence: pluses written in a row after a quiet guard time.
    int pluses_ = 0;
    int64_t lastDataMs_ = 0;

    std::deque<int> events_;
    uint64_t generation_ = 0;
};

} // namespace kestro
