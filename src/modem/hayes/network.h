#pragma once
// What the built-in modem needs of a network: dial a host and port, listen on a
// port, accept or refuse who calls, send bytes, hang up; and the events that come
// back. TCP in the program, an in-memory network in tests. Every event comes
// later from the event loop, never from inside a call of the interface.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kestro {

using ConnectionId = uint64_t;  // 0: no connection

enum class DialFailure {
    Unresolved,  // the name does not resolve
    Refused,     // the host is there, nothing listens on the port
    Other,       // the network is unreachable, the connection was reset, ...
};

class NetworkEvents {
public:
    virtual ~NetworkEvents() = default;
    // The connection Dial started is up.
    virtual void OnConnected(ConnectionId id) = 0;
    virtual void OnDialFailed(ConnectionId id, DialFailure why) = 0;
    // Someone connected to the listening port; the receiver keeps or Closes it.
    virtual void OnIncoming(ConnectionId id) = 0;
    virtual void OnData(ConnectionId id, const std::string& bytes) = 0;
    // The far end closed the connection (never raised for a Close of this side).
    virtual void OnClosed(ConnectionId id) = 0;
};

class Network {
public:
    virtual ~Network() = default;

    void SetEvents(NetworkEvents* events) { events_ = events; }

    // Starts connecting; the result comes as OnConnected or OnDialFailed. A
    // connection that is never answered stays pending until it is Closed.
    virtual ConnectionId Dial(const std::string& host, uint16_t port) = 0;
    // Listens on the port (every address of this machine); false when it cannot.
    // Listening again on another port moves the listener.
    virtual bool Listen(uint16_t port) = 0;
    virtual void StopListening() = 0;
    virtual bool listening() const = 0;
    // The bytes go out in order, unchanged.
    virtual void Send(ConnectionId id, const std::string& bytes) = 0;
    // Bytes handed to Send and not yet gone out.
    virtual std::size_t Unsent(ConnectionId id) const = 0;
    // Closes the connection (what was sent before still goes out); no event follows.
    virtual void Close(ConnectionId id) = 0;
    // Stops (false) or resumes (true) taking in the connection's bytes. While
    // stopped no OnData comes and the far end is held back by the network's own
    // flow control: nothing is dropped. On resuming, what waited comes (later,
    // from the event loop), and a close of the far end that came meanwhile is told
    // after it. A connection reads from the start.
    virtual void SetReading(ConnectionId id, bool reading) = 0;

protected:
    NetworkEvents* events() const { return events_; }

private:
    NetworkEvents* events_ = nullptr;
};

} // namespace kestro
