#pragma once

#include "core/foundation/errors.h"
#include "core/foundation/json.h"

#include <QCoroTask>
#include <QString>
#include <QtGlobal>

namespace korvane {

// The Brain PC's ssh and Wake-on-LAN settings, as kept from brain_pc_config.json.
class BrainPCConfig {
public:
    BrainPCConfig(QString host, QString username, QString sshKeyPath, qint64 connectionTimeout, QString macAddress,
                  QString broadcastIp);

    // Reads the decoded root object of the configuration file. All eleven members of "brain_pc"
    // are required and must be of their JSON kind; throws TypeError otherwise (also for an integer
    // beyond the 64-bit range). Refuses (FormatException) a host or user name that ssh could take for
    // an option, and a host holding "@".
    static BrainPCConfig fromJson(const Json& root);

    const QString& host() const { return m_host; }
    const QString& username() const { return m_username; }
    const QString& sshKeyPath() const { return m_sshKeyPath; } // as written in the file
    qint64 connectionTimeout() const { return m_connectionTimeout; }
    const QString& macAddress() const { return m_macAddress; }
    const QString& broadcastIp() const { return m_broadcastIp; }

private:
    QString m_host;
    QString m_username;
    QString m_sshKeyPath;
    qint64 m_connectionTimeout;
    QString m_macAddress;
    QString m_broadcastIp;
};

// The ssh client could not be started at all (no executable, no permission).
class ProcessException : public Error {
public:
    using Error::Error;
    QString toString() const override { return QStringLiteral("ProcessException: ") + message(); }
};

// Powers the Brain PC down or up: shutdown and reboot through the system's ssh client, wake-up by
// a Wake-on-LAN magic packet. Holds no connection or socket between calls.
class BrainPCConnector {
public:
    static constexpr quint16 kWakeOnLanPort = 9;
    // Far beyond any real configuration; a larger file is refused unread.
    static constexpr qint64 kMaxConfigBytes = 1024 * 1024;

    // An ssh run ends at the connect time-out plus this margin (key exchange, sign-in and the
    // command itself); ssh is then stopped and the command fails.
    static constexpr int kDeadlineMarginMs = 20000;
    // How long a stopped ssh may take to end before it is killed.
    static constexpr int kKillGraceMs = 1000;
    static constexpr int kServerAliveIntervalSeconds = 5;
    static constexpr int kServerAliveCountMax = 3;

    explicit BrainPCConnector(BrainPCConfig config) : m_config(std::move(config)) {}

    const BrainPCConfig& config() const { return m_config; }
    // The margin after the connect time-out (a seam for tests).
    void setDeadlineMargin(int ms) { m_deadlineMarginMs = ms; }
    int deadlineMargin() const { return m_deadlineMarginMs; }

    // The packaged asset first, then <cwd>/apps/korvane_admin/assets/brain_pc_config.json.
    static QCoro::Task<BrainPCConnector> loadFromAssets();
    // The same search with the two locations given (the packaged one may be a resource path).
    static QCoro::Task<BrainPCConnector> loadFrom(QString assetPath, QString workingDirectory);

    // Runs command on the Brain PC; gives its standard output, trimmed. Throws Exception
    // ("Remote command failed: " + ssh's error text, without its verbose lines) on a non-zero exit
    // or when the run passes its deadline, ProcessException when ssh cannot start.
    QCoro::Task<QString> executeRemoteCommand(QString command) const;
    // Run "sudo shutdown -h now" / "sudo reboot". A link dropped by the machine going down counts
    // as success, but only after ssh signed in and sent the command.
    QCoro::Task<> shutdownBrainPC() const;
    QCoro::Task<> rebootBrainPC() const;
    // True when the magic packet was sent; never throws. The port is a seam for tests.
    QCoro::Task<bool> wakeUpBrainPC(quint16 port = kWakeOnLanPort) const;

    // A leading "~/" becomes HOME (else USERPROFILE, else nothing); any other path is unchanged.
    static QString _expandPath(const QString& path);

private:
    BrainPCConfig m_config;
    int m_deadlineMarginMs = kDeadlineMarginMs;
};

} // namespace korvane
