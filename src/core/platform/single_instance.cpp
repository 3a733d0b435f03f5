#include "core/platform/single_instance.h"

#include "core/platform/debug_console.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace korvane {

namespace {

constexpr int kProbeTimeoutMs = 2000;
// Between two tries to reach a console that holds the channel but does not take the line yet.
constexpr int kRetryMs = 20;
// Connections that have not sent their line yet; more are closed at once, so a burst of silent
// connections cannot use up the console's file handles (Qt closes a server whose accept fails).
constexpr int kMaxOpenConnections = 16;
// How often the console checks that its channel still listens.
constexpr int kWatchMs = 1000;
const QByteArray kAck = "ok\n";

void instanceDebugLine(const QString& text)
{
    debugPrint(QStringLiteral("[Auth] ") + text);
}

bool nobodyListens(QLocalSocket::LocalSocketError error)
{
    return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
}

// Next to the socket when the name is a path; a pipe's in the user's own application folder.
QString lockFilePath(const QString& serverName)
{
    if (QDir::isAbsolutePath(serverName))
        return serverName + QStringLiteral(".lock");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(serverName + QStringLiteral(".lock"));
}

// True when a server answers on name (a console, or one too busy to take the line).
bool someoneAnswers(const QString& name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kProbeTimeoutMs))
        return true;
    return !nobodyListens(probe.error());
}

#ifdef Q_OS_UNIX
// Qt hands out the runtime folder only when it is the user's with mode 0700; checked again here,
// as the channel's safety rests on it.
QString privateFolderProblem(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return QStringLiteral("no private runtime folder");
    if (info.ownerId() != uint(::geteuid()))
        return QStringLiteral("%1 belongs to another user").arg(folder);
    constexpr QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (info.permissions() & others)
        return QStringLiteral("%1 is open to other users").arg(folder);
    return {};
}
#endif

} // namespace

QString SingleInstance::defaultServerName(QString* why)
{
#ifdef Q_OS_WIN
    // Pipe names are machine-wide; the server admits only this user (UserAccessOption).
    Q_UNUSED(why);
    const QByteArray user =
        qEnvironmentVariable("USERDOMAIN").toUtf8() + '\\' + qEnvironmentVariable("USERNAME").toUtf8();
    const QByteArray hash = QCryptographicHash::hash(user, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("korvaneadmin-") + QString::fromLatin1(hash);
#else
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (const QString problem = privateFolderProblem(runtime); !problem.isEmpty()) {
        if (why)
            *why = problem;
        return {};
    }
    return QDir(runtime).filePath(QStringLiteral("korvaneadmin.sock"));
#endif
}

std::optional<QUrl> SingleInstance::deepLinkFromArguments(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg.size() <= kMaxChannelLineBytes && arg.startsWith(QLatin1String("korvaneadmin:"), Qt::CaseInsensitive))
            return QUrl(arg, QUrl::StrictMode);
    }
    return std::nullopt;
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance()
{
    // Its connections count themselves out through this object.
    delete m_server;
}

SingleInstance::Role SingleInstance::start(const QStringList& arguments)
{
    if (m_serverName.isEmpty()) {
        QString why;
        defaultServerName(&why);
        instanceDebugLine(QStringLiteral("Later launches cannot reach this console: ") + why);
        return Role::Console;
    }
    if (claim()) {
        if (listen())
            return Role::Console;
        // The name is ours; nobody answers on it, but it cannot be bound.
        if (!someoneAnswers(m_serverName)) {
            instanceDebugLine(QStringLiteral("Later launches cannot reach this console: ") +
                              (m_server ? m_server->errorString() : QString()));
            return Role::Console;
        }
        // A console that listens without the claim: this launch hands over as any later one would.
    }
    if (handOver(deepLinkFromArguments(arguments), m_handOverTimeoutMs))
        return Role::HandedOver;
    instanceDebugLine(QStringLiteral("The running console did not take this launch's request"));
    return Role::Unreachable;
}

bool SingleInstance::claim()
{
    if (m_claim)
        return true;
    auto lock = std::make_unique<QLockFile>(lockFilePath(m_serverName));
    // Held for the whole run: only a claim whose process has ended is stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_claim = std::move(lock);
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    if (!claim())
        return false;
    // Ask first: with restricted access Qt binds the socket elsewhere and moves it into place,
    // which would silently take the name from a running console.
    if (someoneAnswers(m_serverName))
        return false;
    if (!m_server) {
        m_server = new QLocalServer;
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::_accept);
        m_watch = new QTimer(this);
        m_watch->setInterval(kWatchMs);
        connect(m_watch, &QTimer::timeout, this, &SingleInstance::_checkListening);
    }
    if (!_bind())
        return false;
    m_watch->start();
    return true;
}

bool SingleInstance::_bind()
{
    // Nobody listens and the claim is ours: whatever is left under the name is a run that ended.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

// Qt closes the server when an accept fails (for example with no file handle left): listen again.
void SingleInstance::_checkListening()
{
    if (m_server->isListening())
        return;
    const QString why = m_server->errorString();
    if (_bind())
        instanceDebugLine(QStringLiteral("The single-instance channel stopped (%1); listening again").arg(why));
}

bool SingleInstance::handOver(const std::optional<QUrl>& link, int timeoutMs)
{
    // An empty line asks the running console to come to the front.
    const QByteArray line = (link ? link->toEncoded() : QByteArray()) + '\n';
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(line);
            QByteArray answer;
            if (socket.waitForBytesWritten(int(deadline.remainingTime()))) {
                // The running console answers once it has the line.
                while (answer.size() < kAck.size() && socket.waitForReadyRead(int(deadline.remainingTime())))
                    answer += socket.readAll();
            }
            if (answer.startsWith(kAck))
                return true;
            // Dropped unanswered (a console busy with other connections): try again.
        } else if (!nobodyListens(socket.error())) {
            return false;
        }
        if (deadline.hasExpired())
            return false;
        socket.abort();
        QThread::msleep(std::min<qint64>(kRetryMs, deadline.remainingTime()));
    }
}

void SingleInstance::_accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_open >= kMaxOpenConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
        timer->start(m_lineTimeoutMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _read(socket); });
    }
}

void SingleInstance::_read(QLocalSocket* socket)
{
    if (socket->property("answered").toBool())
        return; // one line per connection
    // The line so far, kept on the connection.
    QByteArray buffer = socket->property("line").toByteArray();
    buffer += socket->read(kMaxChannelLineBytes + 1 - buffer.size());
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0 && buffer.size() <= kMaxChannelLineBytes) {
        socket->setProperty("line", buffer);
        return;
    }
    if (end < 0) {
        instanceDebugLine(QStringLiteral("Ignored an over-long message from another launch"));
        socket->abort();
        return;
    }
    const QByteArray line = buffer.left(end).trimmed();
    socket->setProperty("answered", true);
    socket->write(kAck);
    socket->flush();
    socket->disconnectFromServer();
    if (line.isEmpty())
        emit activationRequested();
    else
        emit deepLinkReceived(QUrl(QString::fromUtf8(line), QUrl::StrictMode));
}

void SingleInstance::registerUrlScheme(const QString& executablePath)
{
#ifdef Q_OS_WIN
    QSettings classes(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\korvaneadmin"), QSettings::NativeFormat);
    classes.setValue(QStringLiteral("."), QStringLiteral("URL:Korvane Admin"));
    classes.setValue(QStringLiteral("URL Protocol"), QString());
    classes.setValue(
        QStringLiteral("shell/open/command/."),
        QStringLiteral("\"%1\" \"%2\"").arg(QDir::toNativeSeparators(executablePath), QStringLiteral("%1")));
#else
    Q_UNUSED(executablePath);
#endif
}

} // namespace korvane
