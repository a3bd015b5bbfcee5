/*
 * Carries the modem's calls over TCP sockets, each known to the modem only by a number. Dialled
 * and accepted sockets both pass through Adopt, which enters them in a shared map and wires their
 * signals; received bytes, failures and closes then go out through events(). Being in that map is
 * what makes a connection live: handlers look the number up again before acting, because a queued
 * signal or a callback may find it already removed. Paused connections keep their bytes, and a
 * close that comes meanwhile, until reading resumes.
 */
#include "tcp_network.h"

#include "silent_peer_watch.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kestro {

namespace {

// A closing socket gets this long to send what it still holds.
constexpr int kLingerMs = 5000;
constexpr qint64 kReadChunk = 4096;

// Timeouts, unreachable networks and other errors not named here all come out as Other.
DialFailure FailureOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError: return DialFailure::Unresolved;
    case QAbstractSocket::ConnectionRefusedError: return DialFailure::Refused;
    default: return DialFailure::Other;
    }
}

} // namespace

TcpNetwork::TcpNetwork(QObject* parent) : QObject(parent) {}

TcpNetwork::~TcpNetwork()
{
    // Disconnecting first matters because abort() can emit signals, which would otherwise call
    // back into this half-destroyed object. The sockets themselves are children of this object and
    // are deleted with it.
    for (auto& [id, socket] : sockets_) {
        socket->disconnect(this);
        socket->abort();
    }
}

ConnectionId TcpNetwork::Adopt(QTcpSocket* socket)
{
    const ConnectionId id = nextId_++;
    socket->setParent(this);
    // With the buffer bounded, a connection that is not read stops taking bytes from the system,
    // and TCP then slows the sender.
    socket->setReadBufferSize(kReadBufferSize);
    sockets_[id] = socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { OnReadable(id); });
    // Queued, so that no event reaches the modem from inside one of its calls.
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { OnFarEndClosed(id); }, Qt::QueuedConnection);
    connect(
        socket, &QTcpSocket::errorOccurred, this,
        [this, id](QAbstractSocket::SocketError error) {
            // The signal was queued, so Close or the disconnected handler may have removed the
            // connection since.
            const auto found = sockets_.find(id);
            if (found == sockets_.end()) return;
            // Once up, every error ends the connection: the far end closed or
            // reset it, or went silent (ETIMEDOUT, from the unanswered probes or
            // the limit on unacknowledged data, comes as SocketTimeoutError).
            // This or the disconnected signal, whichever comes first, tells the
            // far end gone, as when it closes.
            if (found->second->property("kestroUp").toBool()) {
                OnFarEndClosed(id);
                return;
            }
            EndFailedDial(id, error);
        },
        Qt::QueuedConnection);
    return id;
}

void TcpNetwork::EndFailedDial(ConnectionId id, QAbstractSocket::SocketError error)
{
    // The lookup is not checked here: the error handler, the one caller, has just found the id.
    const auto found = sockets_.find(id);
    QTcpSocket* socket = found->second;
    // Connected meanwhile: what comes next is told by the connection's events.
    if (socket->state() == QAbstractSocket::ConnectedState) return;
    sockets_.erase(found);
    socket->disconnect(this);
    socket->deleteLater();
    if (events()) events()->OnDialFailed(id, FailureOf(error));
}

void TcpNetwork::OnFarEndClosed(ConnectionId id)
{
    if (sockets_.find(id) == sockets_.end()) return;
    // Takes what is left in the socket's buffer before the close is told. The OnData handler may
    // call Close or pause reading, hence the two checks that follow.
    OnReadable(id);
    if (sockets_.find(id) == sockets_.end()) return;
    // Bytes still wait to be read: the close is told after them.
    if (stopped_.count(id) != 0) {
        closedWhileStopped_.insert(id);
        return;
    }
    QTcpSocket* socket = sockets_[id];
    // Erasing the entry makes the close told once: when both the error and the disconnected signal
    // arrive, the second finds no socket and returns.
    sockets_.erase(id);
    socket->disconnect(this);
    socket->deleteLater();
    if (events()) events()->OnClosed(id);
}

void TcpNetwork::SetReading(ConnectionId id, bool reading)
{
    if (sockets_.find(id) == sockets_.end()) return;
    if (!reading) {
        stopped_.insert(id);
        return;
    }
    // Nothing was paused, so there is nothing to catch up on.
    if (stopped_.erase(id) == 0) return;
    // readyRead is not emitted again for bytes already buffered, so they are read here, from the
    // event loop and not inside the caller's own call. By then reading may be paused again, which
    // leaves both the bytes and a remembered close waiting.
    QTimer::singleShot(0, this, [this, id] {
        if (stopped_.count(id) != 0) return;
        OnReadable(id);
        if (stopped_.count(id) == 0 && closedWhileStopped_.erase(id) != 0) OnFarEndClosed(id);
    });
}

ConnectionId TcpNetwork::Dial(const std::string& host, uint16_t port)
{
    auto* socket = new QTcpSocket(this);
    const ConnectionId id = Adopt(socket);
    connect(
        socket, &QTcpSocket::connected, this,
        [this, id] {
            if (sockets_.count(id) != 0 && events()) events()->OnConnected(id);
        },
        Qt::QueuedConnection);
    // This connection is direct, so the mark is set before the queued handlers run and a later
    // error counts as a close, not a failed dial. Its context is the socket, so it survives the
    // disconnect(this) calls.
    connect(socket, &QTcpSocket::connected, socket, [socket] {
        socket->setProperty("kestroUp", true);
        WatchForSilentPeer(*socket);
    });
    socket->connectToHost(QString::fromStdString(host), port);
    return id;
}

bool TcpNetwork::Listen(uint16_t port)
{
    // A second Listen replaces the first, even when the new port then cannot be opened.
    StopListening();
    server_ = new QTcpServer(this);
    // Any: IPv6 and IPv4 on one socket where the system allows; else IPv4 alone.
    if (!server_->listen(QHostAddress::Any, port) && !server_->listen(QHostAddress::AnyIPv4, port)) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting callers. server_ is tested each round because
        // an OnIncoming handler may call StopListening, which sets it to null.
        while (server_ && server_->hasPendingConnections()) {
            QTcpSocket* socket = server_->nextPendingConnection();
            const ConnectionId id = Adopt(socket);
            socket->setProperty("kestroUp", true);
            WatchForSilentPeer(*socket);
            if (events())
                events()->OnIncoming(id);
            else
                Close(id);
        }
    });
    return true;
}

void TcpNetwork::StopListening()
{
    if (!server_) return;
    server_->close();
    // Deletion waits for the event loop, since this can run inside the server's own newConnection
    // signal.
    server_->deleteLater();
    server_ = nullptr;
}

bool TcpNetwork::listening() const { return server_ && server_->isListening(); }

uint16_t TcpNetwork::listeningPort() const { return listening() ? server_->serverPort() : 0; }

void TcpNetwork::Send(ConnectionId id, const std::string& bytes)
{
    const auto found = sockets_.find(id);
    if (found == sockets_.end() || bytes.empty()) return;
    // write() only queues the bytes; what has not yet gone out shows in Unsent.
    found->second->write(bytes.data(), qint64(bytes.size()));
}

std::size_t TcpNetwork::Unsent(ConnectionId id) const
{
    const auto found = sockets_.find(id);
    return found == sockets_.end() ? 0 : std::size_t(found->second->bytesToWrite());
}

void TcpNetwork::Close(ConnectionId id)
{
    const auto found = sockets_.find(id);
    if (found == sockets_.end()) return;
    QTcpSocket* socket = found->second;
    // The id is forgotten at once, so no further event is told for it while the socket lingers on
    // its own.
    sockets_.erase(found);
    stopped_.erase(id);
    closedWhileStopped_.erase(id);
    socket->disconnect(this);
    // An unconnected socket will emit no disconnected signal to delete it, so that is done here.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // What was written still goes out; then the socket goes.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The socket is the timer's context: if it is deleted earlier, the timer never fires on it.
    QTimer::singleShot(kLingerMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->disconnectFromHost();
    else
        socket->abort();
}

void TcpNetwork::OnReadable(ConnectionId id)
{
    for (;;) {
        // Looked up afresh each round, because OnData may close or pause the connection. With
        // 10000 bytes buffered the rounds give 4096, 4096 and 1808, then an empty read ends the
        // loop.
        const auto found = sockets_.find(id);
        if (found == sockets_.end() || stopped_.count(id) != 0) return;
        const QByteArray bytes = found->second->read(kReadChunk);
        if (bytes.isEmpty()) return;
        if (events()) events()->OnData(id, std::string(bytes.constData(), std::size_t(bytes.size())));
    }
}

std::vector<std::string> TcpNetwork::ReachableAddresses()
{
    std::vector<std::string> v4, v6;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            QHostAddress address = entry.ip();
            if (address.isLoopback() || address.isLinkLocal()) continue;
            // Drops the interface suffix (such as %eth0), which means nothing on another machine.
            address.setScopeId(QString());
            const std::string text = address.toString().toStdString();
            (address.protocol() == QAbstractSocket::IPv4Protocol ? v4 : v6).push_back(text);
        }
    }
    v4.insert(v4.end(), v6.begin(), v6.end());
    return v4;
}

} // namespace kestro
