/*
 * Plays a serial port in memory, with time that moves only through Advance. Bytes from the far end
 * go to Deliver at once or wait in onTheWay_ until due; Deliver fills received_ and raises the
 * receive event, whose handler empties it through Input. A joined port gets each Output as bytes
 * from its far end.
 */
#include "scripted_modem_port.h"

#include "game/errors.h"

#include <algorithm>
#include "game/translation.h"

namespace kestro {

ScriptedModemPort::~ScriptedModemPort() = default;

void ScriptedModemPort::Open()
{
    if (open_) throw KestroError(kErrPortAlreadyOpen, "Port already open");
    if (openError_ == kErrPortOpen) throw KestroError(kErrPortOpen, N_("Invalid Port Number"));
    if (openError_ == kErrPortAlreadyOpen) throw KestroError(kErrPortAlreadyOpen, "Port already open");
    if (openError_ != 0) throw KestroError(openError_, "Port error");
    open_ = true;
    ++opens;
}

void ScriptedModemPort::Close()
{
    // A second Close does nothing, so `closes` counts only ports that were really open.
    if (!open_) return;
    open_ = false;
    received_.clear();
    readAt_ = 0;
    ++closes;
}

void ScriptedModemPort::Output(const std::string& text)
{
    if (!open_) throw KestroError(8018, "Operation valid only when the port is open");
    written.push_back(text);
    // With no byte time on the joined port, its receive handler runs inside this call.
    if (joined_) joined_->SendFromFarEnd(text);
}

std::string ScriptedModemPort::Input()
{
    const std::size_t count = std::min(InBufferCount(), kPortInputChunk);
    std::string taken = received_.substr(readAt_, count);
    readAt_ += count;
    if (readAt_ == received_.size()) {
        received_.clear();
        readAt_ = 0;
    } else if (readAt_ >= 4096 && readAt_ * 2 >= received_.size()) {
        received_.erase(0, readAt_);
        readAt_ = 0;
    }
    return taken;
}

void ScriptedModemPort::SendFromFarEnd(const std::string& bytes)
{
    // Even without a byte time, new bytes must queue behind those still on their way, or they
    // would overtake them.
    if (byteTimeMs_ == 0 && onTheWay_.empty()) {
        Deliver(bytes);
        return;
    }
    // With byte time 10, time 100 and an empty queue, "AB" arrives at 110 and 120.
    int64_t due = onTheWay_.empty() ? now_ : onTheWay_.back().due;
    for (char byte : bytes) onTheWay_.push_back({due += byteTimeMs_, byte});
}

void ScriptedModemPort::Advance(int64_t ms)
{
    const int64_t end = now_ + ms;
    while (!onTheWay_.empty() && onTheWay_.front().due <= end) {
        // The clock stands at the arrival time while the handler runs, so an answer sent from it
        // is timed from there, and is still delivered in this call if due by `end`.
        now_ = onTheWay_.front().due;
        std::string bytes;
        while (!onTheWay_.empty() && onTheWay_.front().due == now_) {
            bytes += onTheWay_.front().byte;
            onTheWay_.pop_front();
        }
        Deliver(bytes);
    }
    now_ = end;
}

// The bytes land in the port's buffer; the receive event is raised, and raised
// again while characters are left after a read, as a port does while its buffer
// holds data. A handler that reads nothing ends the events.
void ScriptedModemPort::Deliver(const std::string& bytes)
{
    if (!open_ || bytes.empty()) return;
    received_ += bytes;
    while (InBufferCount() > 0) {
        const std::size_t before = InBufferCount();
        RaiseEvent(kCommEvReceive);
        if (InBufferCount() >= before) break;
    }
}

void ScriptedModemPort::SetCarrier(bool on)
{
    if (on == carrier_) return;
    // Set before the event, so that a handler asking CDHolding sees the new state.
    carrier_ = on;
    RaiseEvent(kCommEvCD);
}

} // namespace kestro
