#pragma once
// A serial port for tests and the simulator: its far end is driven by the test,
// byte by byte in virtual time, and two of them can be joined back to back so
// that what one copy writes reaches the other.
#include "modem_port.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kestro {

class ScriptedModemPort : public ModemPort {
public:
    ~ScriptedModemPort() override;

    void SetCommPort(int number) override { commPort_ = number; }
    int CommPort() const override { return commPort_; }
    void SetSettings(const std::string& settings) override { settings_ = settings; }
    std::string Settings() const override { return settings_; }

    // Throws the error set by SetOpenError (8002, 8005), if any.
    void Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }

    // Written text is kept in `written`, one entry per call, and goes to the
    // joined port's far end. Writing to a closed port raises 8018.
    void Output(const std::string& text) override;
    std::string Input() override;
    std::size_t InBufferCount() const override { return received_.size() - readAt_; }

    bool CDHolding() const override { return carrier_; }
    bool CTSHolding() const override { return clearToSend_; }

    // --- The far end ---
    // Sends bytes towards this port: with a byte time of 0 they arrive at once,
    // otherwise one every `byteTimeMs` of virtual time after the bytes already
    // on their way. Bytes that arrive while the port is closed are lost.
    void SendFromFarEnd(const std::string& bytes);
    void SetByteTime(int64_t ms) { byteTimeMs_ = ms; }
    // Moves virtual time on, delivering the bytes due by then.
    void Advance(int64_t ms);
    int64_t now() const { return now_; }
    std::size_t bytesOnTheWay() const { return onTheWay_.size(); }

    // The modem lines; a change of the carrier raises event 5.
    void SetCarrier(bool on);
    void SetClearToSend(bool on) { clearToSend_ = on; }
    // The error Open raises from now on (0: none).
    void SetOpenError(int number) { openError_ = number; }
    // Raises the port's event with any code, as the line would.
    void RaiseCommEvent(int code) { RaiseEvent(code); }
    // What this port writes arrives at `other`'s far end (and not the reverse:
    // join both ways for a line).
    void JoinTo(ScriptedModemPort* other) { joined_ = other; }

    std::vector<std::string> written;
    int opens = 0;
    int closes = 0;

private:
    struct Arrival {
        int64_t due;
        char byte;
    };
    void Deliver(const std::string& bytes);

    int commPort_ = 1;
    std::string settings_ = "9600,n,8,1";
    bool open_ = false;
    bool carrier_ = false;
    bool clearToSend_ = true;
    int openError_ = 0;
    int64_t byteTimeMs_ = 0;
    int64_t now_ = 0;
    std::deque<Arrival> onTheWay_;
    // Received bytes from readAt_ on are waiting; the read ones in front go in
    // batches, so that a read costs the same however much is waiting.
    std::string received_;
    std::size_t readAt_ = 0;
    ScriptedModemPort* joined_ = nullptr;
};

} // namespace kestro
