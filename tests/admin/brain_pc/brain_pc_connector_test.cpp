#include "admin/brain_pc/brain_pc_connector.h"

#include "core/platform/debug_console.h"
#include "tests/support/test_env.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/socket.h>
#include <optional>

using namespace korvane;

namespace {

Json validConfig()
{
    return Json::parse(R"({
      "brain_pc": {
        "host": "brain-pc.local",
        "port": 22,
        "username": "admin",
        "ssh_key_path": "~/.ssh/id_ed25519",
        "api_port": 8080,
        "api_protocol": "http",
        "connection_timeout": 10,
        "retry_attempts": 3,
        "retry_delay": 5,
        "mac_address": "00:11:22:33:44:55",
        "broadcast_ip": "127.0.0.1"
      },
      "other": true
    })");
}

// The valid configuration with one member of "brain_pc" replaced by JSON text, or removed when
// the text is empty.
Json configWith(const QString& key, const QString& jsonText)
{
    Json root = validConfig();
    if (jsonText.isEmpty())
        root["brain_pc"].erase(key.toStdString());
    else
        root["brain_pc"][key.toStdString()] = Json::parse(jsonText.toStdString());
    return root;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray dump(const Json& j)
{
    return QByteArray::fromStdString(j.dump(2));
}

// Drives a task to its end on a nested event loop; keeps its value or the text form of its failure.
template <class T> struct Outcome {
    std::optional<T> value;
    QString failure;
    bool done = false;
};

template <class T> QCoro::Task<> driveTask(QCoro::Task<T> task, Outcome<T>* out)
{
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->failure = errorText(std::current_exception());
    }
    out->done = true;
}

inline QCoro::Task<> driveTask(QCoro::Task<> task, Outcome<bool>* out)
{
    try {
        co_await std::move(task);
        out->value = true;
    } catch (...) {
        out->failure = errorText(std::current_exception());
    }
    out->done = true;
}

template <class T> auto run(QCoro::Task<T> task)
{
    using V = std::conditional_t<std::is_void_v<T>, bool, T>;
    Outcome<V> out;
    driveTask(std::move(task), &out);
    if (!test::waitUntil([&] { return out.done; }, 20000))
        qFatal("task did not finish");
    return out;
}

template <class T> T valueOf(QCoro::Task<T> task)
{
    auto out = run(std::move(task));
    if (!out.value)
        qFatal("task failed: %s", qPrintable(out.failure));
    return std::move(*out.value);
}

template <class T> QString failureOf(QCoro::Task<T> task)
{
    return run(std::move(task)).failure;
}

// What ssh -v writes first, and its lines once the server accepted the key and the command went out.
constexpr char kVersionLine[] = "OpenSSH_9.2p1 Debian-2+deb12u6, OpenSSL 3.0.19 27 Jan 2026\r\n";
constexpr char kSignedIn[] = "OpenSSH_9.2p1 Debian-2+deb12u6, OpenSSL 3.0.19 27 Jan 2026\r\n"
                             "debug1: Authenticating to brain-pc.local:22 as 'admin'\r\n"
                             "Authenticated to brain-pc.local ([127.0.0.1]:22) using \"publickey\".\r\n"
                             "debug1: Sending command: sudo reboot\r\n";

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name))
    {
        if (m_wasSet)
            m_value = qgetenv(name);
    }
    ~EnvGuard()
    {
        if (m_wasSet)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_value;
};

} // namespace

class BrainPcConnectorTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_logPath;
    std::unique_ptr<EnvGuard> m_path, m_home, m_profile;

    // The arguments the fake ssh was started with.
    QStringList recordedArguments() const
    {
        QFile f(m_logPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = f.readAll();
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        QStringList args;
        for (const QByteArray& a : bytes.split('\0'))
            args << QString::fromLocal8Bit(a);
        return args;
    }

    void playSsh(int exitCode, const QByteArray& stderrText = {}, const QByteArray& stdoutText = {})
    {
        qputenv("FAKE_SSH_EXIT", QByteArray::number(exitCode));
        qputenv("FAKE_SSH_STDERR", stderrText);
        qputenv("FAKE_SSH_STDOUT", stdoutText);
    }

    static BrainPCConnector connector(const Json& root = validConfig())
    {
        return BrainPCConnector(BrainPCConfig::fromJson(root));
    }

    // The real ssh client, reaching the test's server on 127.0.0.1 at port; the file that will
    // hold the client's process id.
    QString useLoopbackSsh(quint16 port)
    {
        qputenv("PATH", QByteArray(KORVANE_LOOPBACK_SSH_DIR) + ':' + qgetenv("PATH"));
        qputenv("LOOPBACK_SSH_PORT", QByteArray::number(port));
        const QString pidFile = m_dir.filePath(QStringLiteral("ssh-pid"));
        QFile::remove(pidFile);
        qputenv("LOOPBACK_SSH_PID", QFile::encodeName(pidFile));
        return pidFile;
    }
    // Host 127.0.0.1, a 1-second connect time-out and a key file that does not exist.
    BrainPCConnector loopbackConnector() const
    {
        Json root = validConfig();
        root["brain_pc"]["host"] = "127.0.0.1";
        root["brain_pc"]["connection_timeout"] = 1;
        root["brain_pc"]["ssh_key_path"] = m_dir.filePath(QStringLiteral("no-such-key")).toStdString();
        return connector(root);
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_logPath = m_dir.filePath(QStringLiteral("ssh-args"));
        QFile::remove(m_logPath);
        m_path = std::make_unique<EnvGuard>("PATH");
        m_home = std::make_unique<EnvGuard>("HOME");
        m_profile = std::make_unique<EnvGuard>("USERPROFILE");
        qputenv("PATH", QByteArray(KORVANE_FAKE_SSH_DIR) + ':' + qgetenv("PATH"));
        qputenv("FAKE_SSH_LOG", m_logPath.toLocal8Bit());
        playSsh(0);
    }

    void cleanup()
    {
        m_path.reset();
        m_home.reset();
        m_profile.reset();
        qunsetenv("LOOPBACK_SSH_PORT");
        qunsetenv("LOOPBACK_SSH_PID");
    }

    // ------------------------------------------------------------------ configuration

    void fromJsonKeepsTheSixSettings()
    {
        const BrainPCConfig c = BrainPCConfig::fromJson(validConfig());
        QCOMPARE(c.host(), QStringLiteral("brain-pc.local"));
        QCOMPARE(c.username(), QStringLiteral("admin"));
        QCOMPARE(c.sshKeyPath(), QStringLiteral("~/.ssh/id_ed25519"));
        QCOMPARE(c.connectionTimeout(), 10);
        QCOMPARE(c.macAddress(), QStringLiteral("00:11:22:33:44:55"));
        QCOMPARE(c.broadcastIp(), QStringLiteral("127.0.0.1"));
    }

    void fromJsonRejectsUnreadableConfig_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("json"); // empty: the member is removed
        QTest::newRow("port as a string") << "port"
                                          << R"("22")";
        QTest::newRow("timeout with a fraction") << "connection_timeout"
                                                 << "10.0";
        QTest::newRow("retry_delay missing") << "retry_delay"
                                             << "";
        QTest::newRow("api_protocol missing") << "api_protocol"
                                              << "";
        QTest::newRow("host as a number") << "host"
                                          << "1";
        QTest::newRow("username null") << "username"
                                       << "null";
        QTest::newRow("mac as an array") << "mac_address"
                                         << "[0,17]";
        QTest::newRow("broadcast missing") << "broadcast_ip"
                                           << "";
        QTest::newRow("retry_attempts as a boolean") << "retry_attempts"
                                                     << "true";
        // Beyond the 64-bit range: refused, never wrapped to a negative number.
        QTest::newRow("timeout of 2^64 - 1") << "connection_timeout"
                                             << "18446744073709551615";
        QTest::newRow("port of 2^63") << "port"
                                      << "9223372036854775808";
    }

    void fromJsonRejectsUnreadableConfig()
    {
        QFETCH(QString, key);
        QFETCH(QString, json);
        try {
            BrainPCConfig::fromJson(configWith(key, json));
            QFAIL("accepted");
        } catch (const TypeError& e) {
            QVERIFY2(e.message().contains(key), qPrintable(e.message()));
        }
    }

    void fromJsonRejectsBadRoots_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("no brain_pc") << R"({"other": {}})";
        QTest::newRow("brain_pc is an array") << R"({"brain_pc": []})";
        QTest::newRow("root is an array") << "[]";
    }

    void fromJsonRejectsBadRoots()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(TypeError, BrainPCConfig::fromJson(Json::parse(json.toStdString())));
    }

    // Names that ssh would read as an option, or that would split into several words.
    void fromJsonRefusesUnsafeSshNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("host as an option") << "host"
                                           << "-oProxyCommand=touch /tmp/x";
        QTest::newRow("host with a blank") << "host"
                                           << "brain pc";
        QTest::newRow("host with a tab") << "host"
                                         << "brain\tpc";
        QTest::newRow("host with a newline") << "host"
                                             << "brain\npc";
        QTest::newRow("host with a control character") << "host" << QStringLiteral("brain") + QChar(1);
        QTest::newRow("host naming another user") << "host"
                                                  << "root@brain-pc.local";
        QTest::newRow("user as an option") << "username"
                                           << "-lroot";
        QTest::newRow("user with a trailing newline") << "username"
                                                      << "admin\n";
        QTest::newRow("user with a zero-width format character") << "username" << QStringLiteral("ad\u200emin");
    }

    void fromJsonRefusesUnsafeSshNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Json root = validConfig();
        root["brain_pc"][key.toStdString()] = value.toStdString();
        try {
            BrainPCConfig::fromJson(root);
            QFAIL("accepted");
        } catch (const FormatException& e) {
            QVERIFY2(e.toString().startsWith(QStringLiteral("FormatException: Brain PC config: \"") + key +
                                             QStringLiteral("\" must not begin with \"-\"")),
                     qPrintable(e.toString()));
        }
    }

    void fromJsonKeepsTheLargestTimeoutAndAnAtInTheUser()
    {
        Json root = validConfig();
        root["brain_pc"]["connection_timeout"] = Json::parse("9223372036854775807");
        root["brain_pc"]["username"] = "admin@corp";
        const BrainPCConfig c = BrainPCConfig::fromJson(root);
        QCOMPARE(c.connectionTimeout(), std::numeric_limits<qint64>::max());
        QCOMPARE(c.username(), QStringLiteral("admin@corp"));
    }

    void fromJsonAcceptsOrdinaryNames()
    {
        Json root = validConfig();
        root["brain_pc"]["host"] = "brain-pc-01.lab";
        root["brain_pc"]["username"] = "korvane-admin";
        QCOMPARE(BrainPCConfig::fromJson(root).host(), QStringLiteral("brain-pc-01.lab"));
    }

    // ------------------------------------------------------------------ loading

    void loadFromAssetsReadsThePackagedLoopbackConfig()
    {
        const BrainPCConnector c = valueOf(BrainPCConnector::loadFromAssets());
        QCOMPARE(c.config().host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(c.config().broadcastIp(), QStringLiteral("127.255.255.255"));
    }

    void loadFromPrefersTheAssetAndFallsBackSilently()
    {
        QTemporaryDir cwd;
        const QString second = cwd.filePath(QStringLiteral("apps/korvane_admin/assets/brain_pc_config.json"));
        writeFile(second, dump(configWith(QStringLiteral("host"), R"("second")")));
        const QString asset = m_dir.filePath(QStringLiteral("asset.json"));

        writeFile(asset, dump(configWith(QStringLiteral("host"), R"("first")")));
        QCOMPARE(valueOf(BrainPCConnector::loadFrom(asset, cwd.path())).config().host(), QStringLiteral("first"));

        // Not JSON, not an object, not a valid configuration, unsafe, too deep, too large, missing: the
        // second file is used.
        const QList<QByteArray> badAssets{
            "{not json",
            "[1]",
            dump(configWith(QStringLiteral("port"), "22.5")),
            dump(configWith(QStringLiteral("host"), R"("-oX")")),
            QByteArray(100000, '[') + QByteArray(100000, ']'),
            dump(configWith(QStringLiteral("api_protocol"), QStringLiteral("\"%1\"").arg(QString(1024 * 1024, 'h'))))};
        for (const QByteArray& bad : badAssets) {
            writeFile(asset, bad);
            QCOMPARE(valueOf(BrainPCConnector::loadFrom(asset, cwd.path())).config().host(), QStringLiteral("second"));
        }
        QCOMPARE(
            valueOf(BrainPCConnector::loadFrom(m_dir.filePath(QStringLiteral("none")), cwd.path())).config().host(),
            QStringLiteral("second"));
    }

    void loadFromFailsWhenNothingIsFound()
    {
        QTemporaryDir cwd;
        const QString expected =
            QDir::toNativeSeparators(cwd.path() + "/apps/korvane_admin/assets/brain_pc_config.json");
        QCOMPARE(failureOf(BrainPCConnector::loadFrom(m_dir.filePath(QStringLiteral("none")), cwd.path())),
                 QStringLiteral("Exception: Brain PC config not found. Tried assets and: ") + expected);
    }

    // The second file's own error is reported as raised; the asset's error is not.
    void loadFromReportsErrorsOfTheSecondFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("not JSON") << QByteArray("{\"brain_pc\":") << "FormatException: ";
        QTest::newRow("not UTF-8") << QByteArray("{\"brain_pc\": \"\xff\"}") << "FormatException: ";
        QTest::newRow("not an object") << QByteArray("\"text\"") << "TypeError: ";
        QTest::newRow("missing member") << dump(configWith(QStringLiteral("retry_delay"), QString())) << "TypeError: ";
        QTest::newRow("unsafe host") << dump(configWith(QStringLiteral("host"), R"("-F/tmp/cfg")"))
                                     << "FormatException: Brain PC config: \"host\" must not";
        QTest::newRow("nested 100,000 deep")
            << QByteArray(R"({"x":)") + QByteArray(100000, '[') + QByteArray(100000, ']') + QByteArray(R"(,"y":1})")
            << "FormatException: Brain PC config: ";
        QTest::newRow("over 1 MiB") << dump(configWith(QStringLiteral("api_protocol"),
                                                       QStringLiteral("\"%1\"").arg(QString(1024 * 1024, 'h'))))
                                    << "FormatException: Brain PC config: larger than 1048576 bytes";
    }

    void loadFromReportsErrorsOfTheSecondFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, prefix);
        QTemporaryDir cwd;
        writeFile(cwd.filePath(QStringLiteral("apps/korvane_admin/assets/brain_pc_config.json")), contents);
        const QString asset = m_dir.filePath(QStringLiteral("bad-asset.json"));
        writeFile(asset, "{bad");
        const QString failure = failureOf(BrainPCConnector::loadFrom(asset, cwd.path()));
        QVERIFY2(failure.startsWith(prefix), qPrintable(failure));
    }

    // ------------------------------------------------------------------ ssh

    void expandPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home"); // "<unset>" when not set
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("expected");
        const QString unset = QStringLiteral("<unset>");
        QTest::newRow("HOME") << "~/.ssh/id_ed25519"
                              << "/home/admin"
                              << "C:\\Users\\other"
                              << "/home/admin/.ssh/id_ed25519";
        QTest::newRow("USERPROFILE when HOME is unset") << "~/.ssh/id_ed25519" << unset << "C:\\Users\\admin"
                                                        << "C:\\Users\\admin/.ssh/id_ed25519";
        QTest::newRow("neither set") << "~/.ssh/id_ed25519" << unset << unset << "/.ssh/id_ed25519";
        QTest::newRow("only the first tilde") << "~/a/~/b"
                                              << "/h" << unset << "/h/a/~/b";
        QTest::newRow("tilde alone") << "~"
                                     << "/h" << unset << "~";
        QTest::newRow("tilde with a user name") << "~admin/.ssh/key"
                                                << "/h" << unset << "~admin/.ssh/key";
        QTest::newRow("absolute path") << "/etc/ssh/key"
                                       << "/h" << unset << "/etc/ssh/key";
    }

    void expandPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, profile);
        QFETCH(QString, expected);
        const auto set = [](const char* name, const QString& v) {
            if (v == QLatin1String("<unset>"))
                qunsetenv(name);
            else
                qputenv(name, v.toLocal8Bit());
        };
        set("HOME", home);
        set("USERPROFILE", profile);
        QCOMPARE(BrainPCConnector::_expandPath(path), expected);
    }

    void executeRemoteCommandPassesExactlyTheseArguments()
    {
        qputenv("HOME", "/home/operator");
        playSsh(0, "warning on stderr", "  up 3 days\n\n");
        const QString out = valueOf(connector().executeRemoteCommand(QStringLiteral("uptime -p; echo '$HOME'")));
        QCOMPARE(out, QStringLiteral("up 3 days"));
        const QStringList expected{"-i",
                                   "/home/operator/.ssh/id_ed25519",
                                   "-o",
                                   "ConnectTimeout=10",
                                   "-o",
                                   "StrictHostKeyChecking=yes",
                                   "-o",
                                   "BatchMode=yes",
                                   "-o",
                                   "ServerAliveInterval=5",
                                   "-o",
                                   "ServerAliveCountMax=3",
                                   "-v",
                                   "admin@brain-pc.local",
                                   "uptime -p; echo '$HOME'"};
        QCOMPARE(recordedArguments(), expected);
    }

    void executeRemoteCommandFailsWithStderr()
    {
        playSsh(255, "ssh: connect to host brain-pc.local port 22: Connection refused\r\n", "ignored");
        QCOMPARE(failureOf(connector().executeRemoteCommand(QStringLiteral("true"))),
                 QStringLiteral("Exception: Remote command failed: ssh: connect to host brain-pc.local port 22: "
                                "Connection refused\r\n"));
    }

    // ssh -v's own lines tell how far it got; the failure text is ssh's error text without them.
    void failureTextLeavesOutTheVerboseLines()
    {
        playSsh(255, QByteArray(kVersionLine) + "debug1: Reading configuration data /etc/ssh/ssh_config\r\n" +
                         "debug1: Connecting to brain-pc.local [127.0.0.1] port 22.\r\n" +
                         "ssh: connect to host brain-pc.local port 22: Connection refused\r\n" +
                         "Transferred: sent 0, received 0 bytes, in 0.0 seconds\r\n");
        QCOMPARE(failureOf(connector().executeRemoteCommand(QStringLiteral("true"))),
                 QStringLiteral("Exception: Remote command failed: ssh: connect to host brain-pc.local port 22: "
                                "Connection refused\r\n"));
    }

    void executeRemoteCommandWithoutSshClient()
    {
        QTemporaryDir empty;
        qputenv("PATH", empty.path().toLocal8Bit());
        const QString failure = failureOf(connector().executeRemoteCommand(QStringLiteral("true")));
        QVERIFY2(failure.startsWith(QStringLiteral("ProcessException: ")), qPrintable(failure));
    }

    void powerCommands_data()
    {
        QTest::addColumn<bool>("reboot");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("stderrText");
        QTest::addColumn<QString>("failure"); // empty: the operation succeeds
        QTest::newRow("reboot, clean exit") << true << 0 << QByteArray() << QString();
        QTest::newRow("reboot, connection reset") << true << 255 << QByteArray(kSignedIn) + "Connection reset by peer\n"
                                                  << QString();
        QTest::newRow("shutdown, connection closed")
            << false << 255
            << QByteArray(kSignedIn) + "Connection to 127.0.0.1 closed by remote host.\r\nConnection closed\n"
            << QString();
        QTest::newRow("shutdown, broken pipe")
            << false << 255 << QByteArray(kSignedIn) + "client_loop: send disconnect: Broken pipe" << QString();
        QTest::newRow("shutdown, key refused")
            << false << 255 << QByteArray("admin@brain-pc.local: Permission denied (publickey).\n")
            << "Exception: Remote command failed: admin@brain-pc.local: Permission denied (publickey).\n";
        // OpenSSH's own words when the far end goes down under it.
        QTest::newRow("reboot, closed by remote host")
            << true << 255 << QByteArray(kSignedIn) + "Connection to brain-pc.local closed by remote host.\r\n"
            << QString();
        QTest::newRow("shutdown, closed by remote host")
            << false << 255 << QByteArray(kSignedIn) + "Connection to 127.0.0.1 closed by remote host." << QString();
        QTest::newRow("reboot, phrase in other case")
            << true << 1 << QByteArray("connection reset") << "Exception: Remote command failed: connection reset";
        QTest::newRow("reboot, sudo refused") << true << 1 << QByteArray("sudo: a password is required")
                                              << "Exception: Remote command failed: sudo: a password is required";
        // A dropped link before ssh signed in asked nothing of the machine: a failure.
        QTest::newRow("reboot, reset during the key exchange")
            << true << 255
            << QByteArray(kVersionLine) + "debug1: Connecting to brain-pc.local [127.0.0.1] port 22.\r\n" +
                   "kex_exchange_identification: read: Connection reset by peer\r\n" +
                   "Connection reset by 127.0.0.1 port 22\r\n"
            << "Exception: Remote command failed: kex_exchange_identification: read: Connection reset by peer\r\n"
               "Connection reset by 127.0.0.1 port 22\r\n";
        QTest::newRow("shutdown, closed before sign-in")
            << false << 255 << QByteArray("Connection closed by 127.0.0.1 port 22\r\n")
            << "Exception: Remote command failed: Connection closed by 127.0.0.1 port 22\r\n";
        QTest::newRow("reboot, broken pipe before sign-in")
            << true << 255 << QByteArray("kex_exchange_identification: write: Broken pipe\r\n")
            << "Exception: Remote command failed: kex_exchange_identification: write: Broken pipe\r\n";
        // ssh's "Authenticating to" (before the sign-in) is not "Authenticated to".
        QTest::newRow("reboot, reset while signing in")
            << true << 255
            << QByteArray("debug1: Authenticating to brain-pc.local:22 as 'admin'\r\nConnection reset by peer\r\n")
            << "Exception: Remote command failed: Connection reset by peer\r\n";
    }

    void powerCommands()
    {
        QFETCH(bool, reboot);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, stderrText);
        QFETCH(QString, failure);
        playSsh(exitCode, stderrText);
        const BrainPCConnector c = connector();
        QCOMPARE(failureOf(reboot ? c.rebootBrainPC() : c.shutdownBrainPC()), failure);
        const QStringList args = recordedArguments();
        QVERIFY(!args.isEmpty());
        QCOMPARE(args.last(), reboot ? QStringLiteral("sudo reboot") : QStringLiteral("sudo shutdown -h now"));
    }

    // ------------------------------------------------------------------ the real ssh client

    // A peer that sends its banner and then says nothing more: the run ends at the connect
    // time-out plus the margin, ssh is stopped and reaped, and the command fails.
    void stallingPeerIsStoppedAtTheDeadline_data()
    {
        QTest::addColumn<bool>("reboot");
        QTest::newRow("reboot") << true;
        QTest::newRow("shutdown") << false;
    }
    void stallingPeerIsStoppedAtTheDeadline()
    {
        QFETCH(bool, reboot);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* peer = server.nextPendingConnection()) {
                ++connections;
                peer->write("SSH-2.0-OpenSSH_9.2p1 Stalling\r\n");
                connect(peer, &QTcpSocket::readyRead, peer, [peer] { peer->readAll(); });
            }
        });
        const QString pidFile = useLoopbackSsh(server.serverPort());
        BrainPCConnector c = loopbackConnector();
        c.setDeadlineMargin(2500); // room for a busy machine to start ssh and connect

        Outcome<bool> out;
        driveTask(reboot ? c.rebootBrainPC() : c.shutdownBrainPC(), &out);
        QVERIFY2(test::waitUntil([&] { return out.done; }, 60000), "the ssh run never ended");
        QVERIFY(!out.value);
        QVERIFY2(out.failure.startsWith(QStringLiteral("Exception: Remote command failed: ")), qPrintable(out.failure));
        QVERIFY2(out.failure.contains(QStringLiteral("no result within 3.5 s; ssh was stopped")),
                 qPrintable(out.failure));
        QVERIFY2(!out.failure.contains(QStringLiteral("debug1:")), qPrintable(out.failure));
        QCOMPARE(connections, 1);
        // Gone and reaped: a zombie would still take a signal.
        QFile f(pidFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(f.readAll().trimmed().toLongLong());
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), -1);
        QCOMPARE(errno, ESRCH);
    }

    // A peer that resets the connection during the key exchange: "Connection reset" in ssh's
    // words, but ssh never signed in, so nothing was asked of the machine.
    void resetBeforeSignInIsAFailure_data()
    {
        QTest::addColumn<bool>("reboot");
        QTest::newRow("reboot") << true;
        QTest::newRow("shutdown") << false;
    }
    void resetBeforeSignInIsAFailure()
    {
        QFETCH(bool, reboot);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* peer = server.nextPendingConnection()) {
                connect(peer, &QTcpSocket::readyRead, peer, [peer] {
                    if (!peer->readAll().contains("SSH-2.0-"))
                        return;
                    // Closed with a reset (no lingering), once the client has sent its banner.
                    const linger reset{1, 0};
                    ::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    peer->abort();
                });
            }
        });
        useLoopbackSsh(server.serverPort());
        const BrainPCConnector c = loopbackConnector();
        const QString failure = failureOf(reboot ? c.rebootBrainPC() : c.shutdownBrainPC());
        QVERIFY2(failure.startsWith(QStringLiteral("Exception: Remote command failed: ")), qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("Connection reset")), qPrintable(failure));
        QVERIFY2(!failure.contains(QStringLiteral("debug1:")), qPrintable(failure));
    }

    // ------------------------------------------------------------------ Wake-on-LAN

    void wakeUpSendsTheMagicPacketOnce()
    {
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
        DebugConsoleCapture console;
        const BrainPCConnector c = connector(); // broadcast_ip 127.0.0.1
        QVERIFY(valueOf(c.wakeUpBrainPC(receiver.localPort())));
        QVERIFY(test::waitUntil([&] { return receiver.hasPendingDatagrams(); }));

        QByteArray expected(6, char(0xFF));
        for (int i = 0; i < 16; ++i)
            expected.append(QByteArray::fromHex("001122334455"));
        const QNetworkDatagram datagram = receiver.receiveDatagram();
        QCOMPARE(datagram.data().size(), 102);
        QCOMPARE(datagram.data(), expected);
        test::drainEvents();
        QVERIFY(!receiver.hasPendingDatagrams());
        QVERIFY(console.contains(QStringLiteral("[BrainPC] Wake-on-LAN magic packet sent to 00:11:22:33:44:55")));
    }

    void wakeUpAcceptsLowerCaseMac()
    {
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
        const BrainPCConnector c = connector(configWith(QStringLiteral("mac_address"), R"("aa:bb:cc:0d:ee:ff")"));
        QVERIFY(valueOf(c.wakeUpBrainPC(receiver.localPort())));
        QVERIFY(test::waitUntil([&] { return receiver.hasPendingDatagrams(); }));
        QCOMPARE(receiver.receiveDatagram().data().mid(6, 6), QByteArray::fromHex("aabbcc0deeff"));
    }

    void wakeUpFailsOnMalformedAddresses_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("dashed MAC") << "mac_address"
                                    << "AA-BB-CC-DD-EE-FF"
                                    << "[BrainPC] Wake-on-LAN failed: FormatException: Invalid MAC address: "
                                       "AA-BB-CC-DD-EE-FF";
        QTest::newRow("five MAC groups") << "mac_address"
                                         << "00:11:22:33:44"
                                         << "[BrainPC] Wake-on-LAN failed: FormatException: Invalid MAC address: "
                                            "00:11:22:33:44";
        QTest::newRow("one-digit MAC group") << "mac_address"
                                             << "0:11:22:33:44:55"
                                             << "[BrainPC] Wake-on-LAN failed: FormatException: Invalid MAC "
                                                "address: 0:11:22:33:44:55";
        QTest::newRow("broadcast part over 255") << "broadcast_ip"
                                                 << "127.0.0.256"
                                                 << "[BrainPC] Wake-on-LAN failed: FormatException: Invalid IPv4 "
                                                    "address: 127.0.0.256";
        QTest::newRow("short broadcast") << "broadcast_ip"
                                         << "127.1"
                                         << "[BrainPC] Wake-on-LAN failed: FormatException: Invalid IPv4 address: "
                                            "127.1";
        // A pattern's "$" also matches before a final line break; the address ends where the text does.
        QTest::newRow("MAC with a trailing line break")
            << "mac_address"
            << "00:11:22:33:44:55\n"
            << "[BrainPC] Wake-on-LAN failed: FormatException: Invalid MAC address: 00:11:22:33:44:55\n";
        QTest::newRow("broadcast with a trailing line break")
            << "broadcast_ip"
            << "127.0.0.1\n"
            << "[BrainPC] Wake-on-LAN failed: FormatException: Invalid IPv4 address: 127.0.0.1\n";
    }

    void wakeUpFailsOnMalformedAddresses()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, line);
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
        Json root = validConfig();
        root["brain_pc"][key.toStdString()] = value.toStdString();
        DebugConsoleCapture console;
        QVERIFY(!valueOf(connector(root).wakeUpBrainPC(receiver.localPort())));
        QCOMPARE(console.withPrefix(QStringLiteral("[BrainPC] Wake-on-LAN")), QStringList{escapedDebugLine(line)});
        test::drainEvents();
        QVERIFY(!receiver.hasPendingDatagrams());
    }
};

QTEST_GUILESS_MAIN(BrainPcConnectorTest)
#include "brain_pc_connector_test.moc"
