#include "core/platform/single_instance.h"

#include "core/platform/debug_console.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace korvane {

namespace {

constexpr qsizetype kMaxMessageBytes = 4096;
constexpr int kReadTimeoutMs = 5000;
constexpr int kProbeTimeoutMs = 2000;
constexpr int kLockTimeoutMs = 5000;
const QByteArray kAck = "ok\n";

void instanceDebugLine(const QString& text)
{
    debugPrint(QStringLiteral("[Auth] ") + text);
}

// Next to the socket when the name is a path, else in the temporary folder.
QString lockFilePath(const QString& serverName)
{
    if (QDir::isAbsolutePath(serverName))
        return serverName + QStringLiteral(".lock");
    return QDir(QDir::tempPath()).filePath(serverName + QStringLiteral(".lock"));
}

} // namespace

QString SingleInstance::defaultServerName()
{
    // A socket in the user's private runtime folder (0700) where there is one; elsewhere a name
    // bound to the user. Either way the server only admits the same user.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("korvaneadmin.sock"));
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    const QByteArray hash = QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("korvaneadmin-") + QString::fromLatin1(hash);
}

std::optional<QUrl> SingleInstance::deepLinkFromArguments(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg.size() <= kMaxMessageBytes && arg.startsWith(QLatin1String("korvaneadmin:"), Qt::CaseInsensitive))
            return QUrl(arg, QUrl::StrictMode);
    }
    return std::nullopt;
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOver(const std::optional<QUrl>& link, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // An empty line asks the running console to come to the front.
    socket.write((link ? link->toEncoded() : QByteArray()) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running console answers once it has the link.
    QByteArray answer;
    while (answer.size() < kAck.size() && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer.startsWith(kAck);
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::_accept);
    }
    // Two launches at the same moment must not both find the name free.
    QLockFile lock(lockFilePath(m_serverName));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(kLockTimeoutMs))
        return false;
    // Ask first: with restricted access Qt binds the socket elsewhere and moves it into place,
    // which would silently take the name from a running console.
    {
        QLocalSocket probe;
        probe.connectToServer(m_serverName);
        if (probe.waitForConnected(kProbeTimeoutMs))
            return false;
        // Only a name nobody listens on is free; a console too busy to answer still holds it.
        const auto error = probe.error();
        if (error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError)
            return false;
    }
    // Nobody listens: whatever is left under the name belongs to a run that ended.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

bool SingleInstance::start(const QStringList& arguments)
{
    if (listen())
        return true;
    // Another console holds the channel: this launch only passes its link (or asks for the
    // window) and ends, whether or not the other one answers.
    if (!handOver(deepLinkFromArguments(arguments), m_handOverTimeoutMs))
        instanceDebugLine(QStringLiteral("The running console did not take this launch's request"));
    return false;
}

void SingleInstance::_accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
        timer->start(kReadTimeoutMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->read(kMaxMessageBytes + 1 - buffer->size());
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0 && buffer->size() <= kMaxMessageBytes)
                return;
            if (end < 0) {
                instanceDebugLine(QStringLiteral("Ignored an over-long message from another launch"));
                socket->abort();
                return;
            }
            const QByteArray line = buffer->left(end).trimmed();
            buffer->clear();
            socket->write(kAck);
            socket->flush();
            socket->disconnectFromServer();
            if (line.isEmpty())
                emit activationRequested();
            else
                emit deepLinkReceived(QUrl(QString::fromUtf8(line), QUrl::StrictMode));
        });
    }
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
