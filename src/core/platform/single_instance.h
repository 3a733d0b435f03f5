#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class QLockFile;

namespace korvane {

class LocalChannel;

// One console per user: the first launch claims the channel (a lock file it holds while it runs)
// and listens on a local socket; any later launch hands over to it and exits — the deep link it
// carries (the browser starts "korvane-admin korvaneadmin://login-callback?code=…"), or, without
// one, a request to raise the window. Only the same user can connect to the socket. The claim
// needs no network library, so the console can take it before its first frame and listen after
// it; a launch in between waits for the listener.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket name for this user; tests pass their own.
    static QString defaultServerName();
    // The first argument after the program name that has the korvaneadmin scheme.
    static std::optional<QUrl> deepLinkFromArguments(const QStringList& arguments);

    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the channel for this process until it ends (or this object goes). False while
    // another console holds it; a claim left by a run that ended is taken over.
    bool claim();
    // Sends link (none: a request to come to the front) to a running console, waiting up to
    // timeoutMs for it to listen and answer. True when it took the link.
    bool handOver(const std::optional<QUrl>& link, int timeoutMs = 2000);
    // Claims the channel and listens for links from later launches. False when another console
    // holds the channel or listens already, or when the network module cannot be loaded.
    bool listen();
    bool isListening() const;

    // claim() and, without the claim, the hand-over: true when this process is the console;
    // false when another console holds the channel and this launch's link (or the request to
    // come to the front) was handed to it: this process should exit, never run as a second
    // console.
    bool claimOrHandOver(const QStringList& arguments);
    // The same, listening at once: the start-up step of a program that does not defer it.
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
    LocalChannel* _channel();
    void _received(const QByteArray& line);
    void _handOverThisLaunch(const QStringList& arguments);

    QString m_serverName;
    std::unique_ptr<QLockFile> m_claim;
    std::unique_ptr<LocalChannel> m_channel;
    int m_handOverTimeoutMs = 2000;
};

} // namespace korvane
