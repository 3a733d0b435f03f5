#include "core/platform/single_instance.h"

#include "core/platform/debug_console.h"
#include "core/platform/local_channel.h"
#include "core/platform/network_module.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>

namespace korvane {

namespace {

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
        if (arg.size() <= kMaxChannelLineBytes && arg.startsWith(QLatin1String("korvaneadmin:"), Qt::CaseInsensitive))
            return QUrl(arg, QUrl::StrictMode);
    }
    return std::nullopt;
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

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

LocalChannel* SingleInstance::_channel()
{
    if (!m_channel) {
        QString why;
        if (const NetworkModule* network = loadNetworkModule(&why))
            m_channel = network->localChannel();
        else
            instanceDebugLine(QStringLiteral("No single-instance channel: ") + why);
    }
    return m_channel.get();
}

bool SingleInstance::handOver(const std::optional<QUrl>& link, int timeoutMs)
{
    // An empty line asks the running console to come to the front.
    LocalChannel* channel = _channel();
    return channel && channel->send(m_serverName, link ? link->toEncoded() : QByteArray(), timeoutMs);
}

bool SingleInstance::isListening() const
{
    return m_channel && m_channel->isListening();
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    if (!claim())
        return false;
    LocalChannel* channel = _channel();
    return channel && channel->listen(m_serverName, [this](const QByteArray& line) { _received(line); });
}

void SingleInstance::_received(const QByteArray& line)
{
    if (line.isEmpty())
        emit activationRequested();
    else
        emit deepLinkReceived(QUrl(QString::fromUtf8(line), QUrl::StrictMode));
}

// This launch only passes its link (or asks for the window) and ends, whether or not the other
// console answers.
void SingleInstance::_handOverThisLaunch(const QStringList& arguments)
{
    if (!handOver(deepLinkFromArguments(arguments), m_handOverTimeoutMs))
        instanceDebugLine(QStringLiteral("The running console did not take this launch's request"));
}

bool SingleInstance::claimOrHandOver(const QStringList& arguments)
{
    if (claim())
        return true;
    _handOverThisLaunch(arguments);
    return false;
}

bool SingleInstance::start(const QStringList& arguments)
{
    if (!claimOrHandOver(arguments))
        return false;
    if (listen())
        return true;
    // A console that listens without the claim (or a channel that cannot be opened): this
    // launch hands over as any later one would.
    _handOverThisLaunch(arguments);
    return false;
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
