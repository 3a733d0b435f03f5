#include "core/platform/local_socket_channel.h"

#include "core/platform/debug_console.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace korvane {

namespace {

constexpr int kReadTimeoutMs = 5000;
constexpr int kProbeTimeoutMs = 2000;
// Between two tries to reach a console that holds the channel but does not listen yet (it starts
// listening once its window is up).
constexpr int kRetryMs = 20;
const QByteArray kAck = "ok\n";

bool nobodyListens(QLocalSocket::LocalSocketError error)
{
    return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
}

} // namespace

LocalSocketChannel::LocalSocketChannel() = default;
LocalSocketChannel::~LocalSocketChannel() = default;

bool LocalSocketChannel::isListening() const
{
    return m_server && m_server->isListening();
}

bool LocalSocketChannel::listen(const QString& name, std::function<void(const QByteArray&)> onLine)
{
    if (isListening())
        return true;
    // Ask first: with restricted access Qt binds the socket elsewhere and moves it into place,
    // which would silently take the name from a running console.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(kProbeTimeoutMs))
            return false;
        // Only a name nobody listens on is free; a console too busy to answer still holds it.
        if (!nobodyListens(probe.error()))
            return false;
    }
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &LocalSocketChannel::_accept);
    }
    // Nobody listens: whatever is left under the name belongs to a run that ended.
    QLocalServer::removeServer(name);
    m_onLine = std::move(onLine);
    return m_server->listen(name);
}

bool LocalSocketChannel::send(const QString& name, const QByteArray& line, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (!nobodyListens(socket.error()) || deadline.hasExpired())
            return false;
        socket.abort();
        QThread::msleep(std::min<qint64>(kRetryMs, deadline.remainingTime()));
    }
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    // The running console answers once it has the line.
    QByteArray answer;
    while (answer.size() < kAck.size() && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.readAll();
    return answer.startsWith(kAck);
}

void LocalSocketChannel::_accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
        timer->start(kReadTimeoutMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->read(kMaxChannelLineBytes + 1 - buffer->size());
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0 && buffer->size() <= kMaxChannelLineBytes)
                return;
            if (end < 0) {
                debugPrint(QStringLiteral("[Auth] Ignored an over-long message from another launch"));
                socket->abort();
                return;
            }
            const QByteArray line = buffer->left(end).trimmed();
            buffer->clear();
            socket->write(kAck);
            socket->flush();
            socket->disconnectFromServer();
            if (m_onLine)
                m_onLine(line);
        });
    }
}

} // namespace korvane
