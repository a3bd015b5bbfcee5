#pragma once
// The built-in modem's network on TCP: dialling connects a QTcpSocket (the name
// is looked up without blocking), listening runs a QTcpServer on every address
// of this machine (IPv6 and IPv4 where the system allows both), and the bytes go
// raw both ways, with no layer of their own. Everything comes back through the
// event loop; nothing waits. Every connection watches for a far end gone silent
// (silent_peer_watch.h) and, once up, ends on any error as on a close.
#include "modem/hayes/network.h"

#include <QAbstractSocket>
#include <QObject>

#include <map>
#include <set>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace kestro {

class TcpNetwork : public QObject, public Network {
    Q_OBJECT
public:
    // A socket holds at most this many received bytes before it is read.
    static constexpr qint64 kReadBufferSize = 64 * 1024;

    explicit TcpNetwork(QObject* parent = nullptr);
    ~TcpNetwork() override;

    ConnectionId Dial(const std::string& host, uint16_t port) override;
    bool Listen(uint16_t port) override;
    void StopListening() override;
    bool listening() const override;
    void Send(ConnectionId id, const std::string& bytes) override;
    std::size_t Unsent(ConnectionId id) const override;
    void Close(ConnectionId id) override;
    void SetReading(ConnectionId id, bool reading) override;

    // The port actually listened on (the one asked for, or the system's choice for 0).
    uint16_t listeningPort() const;
    // The addresses where this machine can be reached: every address of an
    // interface that is up, loopback and link-local ones left out, IPv4 first.
    static std::vector<std::string> ReachableAddresses();

private:
    ConnectionId Adopt(QTcpSocket* socket);
    // A dialled connection failed before it was up.
    void EndFailedDial(ConnectionId id, QAbstractSocket::SocketError error);
    void OnReadable(ConnectionId id);
    // The far end closed: what it sent is read, then the connection goes.
    void OnFarEndClosed(ConnectionId id);

    QTcpServer* server_ = nullptr;
    ConnectionId nextId_ = 1;
    std::map<ConnectionId, QTcpSocket*> sockets_;
    // Connections not read now (the socket's buffer, then TCP, holds the
    // sender back), and those of them whose far end closed meanwhile.
    std::set<ConnectionId> stopped_;
    std::set<ConnectionId> closedWhileStopped_;
};

} // namespace kestro
