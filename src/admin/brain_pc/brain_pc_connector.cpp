#include "admin/brain_pc/brain_pc_connector.h"

#include "core/platform/debug_console.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace korvane {

namespace {

const Json& member(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end())
        throw TypeError(QStringLiteral("Brain PC config: missing \"%1\"").arg(QLatin1String(key)));
    return *it;
}

QString stringMember(const Json& object, const char* key)
{
    const Json& v = member(object, key);
    if (!v.is_string())
        throw TypeError(QStringLiteral("Brain PC config: \"%1\" must be a string").arg(QLatin1String(key)));
    return QString::fromStdString(v.get<std::string>());
}

qint64 integerMember(const Json& object, const char* key)
{
    const Json& v = member(object, key);
    // nlohmann keeps 10 and 10.0 apart; only the former is an integer.
    if (!v.is_number_integer())
        throw TypeError(QStringLiteral("Brain PC config: \"%1\" must be an integer").arg(QLatin1String(key)));
    // 2^63 and above parse as unsigned and would wrap to a negative number.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        throw TypeError(QStringLiteral("Brain PC config: \"%1\" is out of range").arg(QLatin1String(key)));
    return v.get<qint64>();
}

// ssh reads a destination that begins with "-" as an option (-oProxyCommand=...), and white space or
// control characters have no place in a host or user name: refuse them before they reach ssh. A host
// must not hold "@" either: ssh splits the destination at its last "@", so it would change the user.
void requireSafeSshName(const QString& value, const char* key, bool isHost)
{
    bool unsafe = value.startsWith(QLatin1Char('-')) || (isHost && value.contains(QLatin1Char('@')));
    for (QChar c : value) {
        const auto category = c.category();
        if (c.isSpace() || category == QChar::Other_Control || category == QChar::Other_Format)
            unsafe = true;
    }
    if (unsafe) {
        const QString shown = QString::fromStdString(Json(value.toStdString()).dump());
        throw FormatException(QStringLiteral("Brain PC config: \"%1\" must not begin with \"-\" or contain %2white "
                                             "space or control characters: %3")
                                  .arg(QLatin1String(key), isHost ? QStringLiteral("\"@\", ") : QString(), shown));
    }
}

Json readJsonObject(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatException(QStringLiteral("Brain PC config: not valid UTF-8 text"));
    Json root;
    try {
        root = parseJson(text.toStdString());
    } catch (const Json::parse_error& e) {
        throw FormatException(QStringLiteral("Brain PC config: ") + QString::fromUtf8(e.what()));
    }
    if (!root.is_object())
        throw TypeError(QStringLiteral("Brain PC config: the root must be a JSON object"));
    return root;
}

BrainPCConnector connectorFromBytes(const QByteArray& bytes)
{
    return BrainPCConnector(BrainPCConfig::fromJson(readJsonObject(bytes)));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
    // No more than the cap and one byte is read, whatever the file claims to hold.
    const QByteArray bytes = file.read(BrainPCConnector::kMaxConfigBytes + 1);
    if (bytes.size() > BrainPCConnector::kMaxConfigBytes)
        throw FormatException(
            QStringLiteral("Brain PC config: larger than %1 bytes").arg(BrainPCConnector::kMaxConfigBytes));
    return bytes;
}

QByteArray parseMacAddress(const QString& mac)
{
    // Anchored at both ends: "$" alone would also match before a final line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}")));
    if (!pattern.match(mac).hasMatch())
        throw FormatException(QStringLiteral("Invalid MAC address: ") + mac);
    QByteArray bytes;
    for (const QString& group : mac.split(QLatin1Char(':')))
        bytes.append(char(group.toUInt(nullptr, 16)));
    return bytes;
}

QHostAddress parseIpv4(const QString& ip)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})")));
    const auto match = pattern.match(ip);
    bool valid = match.hasMatch();
    for (int i = 1; valid && i <= 4; ++i)
        valid = match.captured(i).toInt() <= 255;
    if (!valid)
        throw FormatException(QStringLiteral("Invalid IPv4 address: ") + ip);
    return QHostAddress(ip);
}

QByteArray magicPacket(const QByteArray& mac)
{
    QByteArray packet(6, char(0xFF));
    for (int i = 0; i < 16; ++i)
        packet.append(mac);
    return packet;
}

// One signal for both ways a process run ends: it finished, or it never started. (QProcess's own
// stateChanged is a private signal, which coroutine signal awaiters cannot take cleanly.)
class ProcessEnd : public QObject {
    Q_OBJECT
public:
    explicit ProcessEnd(QProcess* process)
    {
        connect(process, &QProcess::finished, this, &ProcessEnd::ended);
        connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                emit ended();
        });
    }

signals:
    void ended();
};

// What one ssh run gave.
struct SshOutcome {
    bool succeeded = false;     // exit code 0
    bool timedOut = false;      // stopped at the deadline
    bool authenticated = false; // ssh signed in (and went on to run the command)
    QString output;             // standard output
    QString errors;             // standard error without ssh's own verbose lines
    qint64 deadlineMs = 0;
};

// ssh -v writes its progress to standard error: "debug1: …" lines, its version first and a
// transfer summary last. They tell how far ssh got; the failure text leaves them out.
bool isSshVerboseLine(QStringView line)
{
    return line.startsWith(QLatin1String("debug1: ")) || line.startsWith(QLatin1String("OpenSSH_")) ||
           line.startsWith(QLatin1String("Transferred: sent ")) || line.startsWith(QLatin1String("Bytes per second: "));
}

void readSshErrors(const QString& text, SshOutcome& outcome)
{
    // Every other line is kept as written, line ends included.
    QString kept;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype end = newline < 0 ? text.size() : newline + 1;
        const QStringView segment = QStringView(text).mid(from, end - from);
        QStringView line = segment;
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // OpenSSH's own line once the server accepted the key: "Authenticated to HOST ([ADDR]:PORT)
        // using "publickey"." The command is sent right after it.
        if (line.startsWith(QLatin1String("Authenticated to ")))
            outcome.authenticated = true;
        else if (!isSshVerboseLine(line))
            kept += segment;
        from = end;
    }
    outcome.errors = kept;
}

QCoro::Task<SshOutcome> runSsh(BrainPCConfig config, QString command, int deadlineMarginMs)
{
    const QStringList arguments{
        QStringLiteral("-i"),
        BrainPCConnector::_expandPath(config.sshKeyPath()),
        QStringLiteral("-o"),
        QStringLiteral("ConnectTimeout=") + QString::number(config.connectionTimeout()),
        QStringLiteral("-o"),
        QStringLiteral("StrictHostKeyChecking=yes"),
        // Never a prompt (passphrase, password, askpass window): nobody is there to answer it.
        QStringLiteral("-o"),
        QStringLiteral("BatchMode=yes"),
        // A peer that stops answering (also in the middle of the key exchange) ends the run.
        QStringLiteral("-o"),
        QStringLiteral("ServerAliveInterval=%1").arg(BrainPCConnector::kServerAliveIntervalSeconds),
        QStringLiteral("-o"),
        QStringLiteral("ServerAliveCountMax=%1").arg(BrainPCConnector::kServerAliveCountMax),
        // Verbose: its "Authenticated to" line tells a link dropped by the going-down machine from
        // a connection that never got that far.
        QStringLiteral("-v"),
        config.username() + QLatin1Char('@') + config.host(),
        command,
    };
    // Started directly, without a shell, with the console's own environment.
    QProcess process;
    process.setProgram(QStringLiteral("ssh"));
    process.setArguments(arguments);
    // Nothing is typed into the remote command: its input is empty.
    process.setStandardInputFile(QProcess::nullDevice());
    ProcessEnd end(&process);

    // Whatever the peer does, the run ends: after the connect time-out and a margin for the key
    // exchange, the sign-in and the command, ssh is asked to stop, then killed; either way it is
    // waited for (reaped) before the result is read.
    SshOutcome outcome;
    const qint64 connectMs = std::clamp<qint64>(config.connectionTimeout(), 0, 24 * 3600) * 1000;
    outcome.deadlineMs = connectMs + std::max(0, deadlineMarginMs);
    QTimer deadline;
    deadline.setSingleShot(true);
    QTimer grace;
    grace.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &process, [&] {
        outcome.timedOut = true;
        process.terminate(); // lets ssh end a proxy command it started
        grace.start(BrainPCConnector::kKillGraceMs);
    });
    QObject::connect(&grace, &QTimer::timeout, &process, [&] { process.kill(); });

    process.start();
    if (process.state() != QProcess::NotRunning) {
        deadline.start(int(std::min<qint64>(outcome.deadlineMs, std::numeric_limits<int>::max())));
        co_await qCoro(&end, &ProcessEnd::ended);
    }
    deadline.stop();
    grace.stop();
    if (process.error() == QProcess::FailedToStart)
        throw ProcessException(QStringLiteral("Failed to start ssh: ") + process.errorString());

    outcome.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    readSshErrors(QString::fromLocal8Bit(process.readAllStandardError()), outcome);
    outcome.succeeded = !outcome.timedOut && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    co_return outcome;
}

Exception remoteFailure(const SshOutcome& outcome)
{
    QString text = outcome.errors;
    if (outcome.timedOut) {
        const QString note = QStringLiteral("no result within %1 s; ssh was stopped")
                                 .arg(QString::number(double(outcome.deadlineMs) / 1000.0));
        text = text.trimmed().isEmpty() ? note : text.trimmed() + QStringLiteral(" (") + note + QLatin1Char(')');
    }
    return Exception(QStringLiteral("Remote command failed: ") + text);
}

QCoro::Task<QString> runRemoteCommand(BrainPCConfig config, QString command, int deadlineMarginMs)
{
    const SshOutcome outcome = co_await runSsh(std::move(config), std::move(command), deadlineMarginMs);
    if (outcome.succeeded)
        co_return outcome.output.trimmed();
    throw remoteFailure(outcome);
}

QCoro::Task<> runPowerCommand(BrainPCConfig config, QString command, int deadlineMarginMs)
{
    const SshOutcome outcome = co_await runSsh(std::move(config), std::move(command), deadlineMarginMs);
    if (outcome.succeeded)
        co_return;
    // A machine going down drops the ssh link before ssh can report success; that counts only
    // once ssh had signed in and sent the command. Before that (a reset during the key exchange,
    // a refused key) nothing was asked of the machine: a failure.
    // OpenSSH words it "Connection to HOST closed by remote host.".
    const QString& text = outcome.errors;
    const bool linkDropped =
        text.contains(QLatin1String("Connection closed")) || text.contains(QLatin1String("Connection reset")) ||
        text.contains(QLatin1String("Broken pipe")) || text.contains(QLatin1String("closed by remote host"));
    if (outcome.authenticated && !outcome.timedOut && linkDropped)
        co_return;
    throw remoteFailure(outcome);
}

QCoro::Task<BrainPCConnector> loadConnector(QString assetPath, QString workingDirectory)
{
    try {
        co_return connectorFromBytes(readFile(assetPath));
    } catch (...) {
        // The packaged asset is missing or bad: try the working-directory copy; this error is dropped.
    }
    const QString path = QDir::toNativeSeparators(
        QDir(workingDirectory).filePath(QStringLiteral("apps/korvane_admin/assets/brain_pc_config.json")));
    if (!QFile::exists(path))
        throw Exception(QStringLiteral("Brain PC config not found. Tried assets and: ") + path);
    co_return connectorFromBytes(readFile(path));
}

} // namespace

BrainPCConfig::BrainPCConfig(QString host, QString username, QString sshKeyPath, qint64 connectionTimeout,
                             QString macAddress, QString broadcastIp)
    : m_host(std::move(host)), m_username(std::move(username)), m_sshKeyPath(std::move(sshKeyPath)),
      m_connectionTimeout(connectionTimeout), m_macAddress(std::move(macAddress)), m_broadcastIp(std::move(broadcastIp))
{
}

BrainPCConfig BrainPCConfig::fromJson(const Json& root)
{
    if (!root.is_object())
        throw TypeError(QStringLiteral("Brain PC config: the root must be a JSON object"));
    const Json& pc = member(root, "brain_pc");
    if (!pc.is_object())
        throw TypeError(QStringLiteral("Brain PC config: \"brain_pc\" must be an object"));

    // Every member is required, those that are not used included.
    const QString host = stringMember(pc, "host");
    integerMember(pc, "port");
    const QString username = stringMember(pc, "username");
    const QString sshKeyPath = stringMember(pc, "ssh_key_path");
    integerMember(pc, "api_port");
    stringMember(pc, "api_protocol");
    const qint64 connectionTimeout = integerMember(pc, "connection_timeout");
    integerMember(pc, "retry_attempts");
    integerMember(pc, "retry_delay");
    const QString macAddress = stringMember(pc, "mac_address");
    const QString broadcastIp = stringMember(pc, "broadcast_ip");

    requireSafeSshName(host, "host", true);
    requireSafeSshName(username, "username", false);
    return BrainPCConfig(host, username, sshKeyPath, connectionTimeout, macAddress, broadcastIp);
}

QCoro::Task<BrainPCConnector> BrainPCConnector::loadFromAssets()
{
    return loadConnector(QStringLiteral(":/assets/brain_pc_config.json"), QDir::currentPath());
}

QCoro::Task<BrainPCConnector> BrainPCConnector::loadFrom(QString assetPath, QString workingDirectory)
{
    return loadConnector(std::move(assetPath), std::move(workingDirectory));
}

QCoro::Task<QString> BrainPCConnector::executeRemoteCommand(QString command) const
{
    // The coroutine works on a copy, so it may outlive this connector.
    return runRemoteCommand(m_config, std::move(command), m_deadlineMarginMs);
}

QCoro::Task<> BrainPCConnector::shutdownBrainPC() const
{
    return runPowerCommand(m_config, QStringLiteral("sudo shutdown -h now"), m_deadlineMarginMs);
}

QCoro::Task<> BrainPCConnector::rebootBrainPC() const
{
    return runPowerCommand(m_config, QStringLiteral("sudo reboot"), m_deadlineMarginMs);
}

QCoro::Task<bool> BrainPCConnector::wakeUpBrainPC(quint16 port) const
{
    const QString mac = m_config.macAddress();
    const QString broadcastIp = m_config.broadcastIp();
    try {
        const QByteArray packet = magicPacket(parseMacAddress(mac));
        const QHostAddress target = parseIpv4(broadcastIp);
        QUdpSocket socket;
        // Qt enables SO_BROADCAST on every UDP socket it opens.
        if (!socket.bind(QHostAddress::AnyIPv4, 0))
            throw Exception(socket.errorString());
        if (socket.writeDatagram(packet, target, port) != packet.size())
            throw Exception(socket.errorString());
        socket.close();
        debugPrint(QStringLiteral("[BrainPC] Wake-on-LAN magic packet sent to ") + mac);
        co_return true;
    } catch (...) {
        debugPrint(QStringLiteral("[BrainPC] Wake-on-LAN failed: ") + errorText(std::current_exception()));
        co_return false;
    }
}

QString BrainPCConnector::_expandPath(const QString& path)
{
    if (!path.startsWith(QLatin1String("~/")))
        return path;
    QString home;
    if (qEnvironmentVariableIsSet("HOME"))
        home = qEnvironmentVariable("HOME");
    else if (qEnvironmentVariableIsSet("USERPROFILE"))
        home = qEnvironmentVariable("USERPROFILE");
    return home + path.mid(1);
}

} // namespace korvane

#include "brain_pc_connector.moc"
