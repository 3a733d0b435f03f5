#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QLocalServer;

namespace korvane {

// One console per user: the first launch listens on a local socket; any later launch hands over
// to it and exits — the deep link it carries (the browser starts "korvane-admin
// korvaneadmin://login-callback?code=…"), or, without one, a request to raise the window. Only the
// same user can connect to the socket.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket name for this user; tests pass their own.
    static QString defaultServerName();
    // The first argument after the program name that has the korvaneadmin scheme.
    static std::optional<QUrl> deepLinkFromArguments(const QStringList& arguments);

    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Sends link (none: a request to come to the front) to a running console. True when one took
    // it; false when none answers.
    bool handOver(const std::optional<QUrl>& link, int timeoutMs = 2000) const;
    // Starts listening for links from later launches. False when another console listens already.
    bool listen();
    bool isListening() const;

    // The start-up step: listens and answers true; when another console holds the channel, hands
    // this launch's link (or the request to come to the front) to it and answers false: this
    // process should exit, never run as a second console.
    bool start(const QStringList& arguments);
    // How long start() waits on each step of a hand-over (2 s; tests shorten it).
    void setHandOverTimeout(int timeoutMs) { m_handOverTimeoutMs = timeoutMs; }

    // Registers the korvaneadmin scheme for the user where the program does it itself (Windows:
    // HKCU\Software\Classes); elsewhere a .desktop file installed with the program does it.
    static void registerUrlScheme(const QString& executablePath);

signals:
    void deepLinkReceived(const QUrl& link);
    // A later launch without a link: the console should show its window.
    void activationRequested();

private:
    void _accept();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
    int m_handOverTimeoutMs = 2000;
};

} // namespace korvane
