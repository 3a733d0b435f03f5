#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QTimer;

namespace korvane {

// The longest line a launch hands over; a longer message is dropped.
inline constexpr qsizetype kMaxChannelLineBytes = 4096;

// One console per user: the first launch claims the channel (a lock file it holds while it runs)
// and listens on a local socket beside it; any later launch hands over to it and exits — the
// deep link it carries (the browser starts "korvane-admin korvaneadmin://login-callback?code=…"),
// or, without one, a request to raise the window. The socket and its lock live in a folder only
// the user can write (on Windows the pipe admits only the user), so nobody else can take the
// name first or read what is handed over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What start() found.
    enum class Role {
        Console,     // this process is the console (listening, or without a channel: see the debug line)
        HandedOver,  // a running console took this launch's link or request: exit
        Unreachable, // a console holds the channel but did not answer: say so, then exit
    };

    // The channel for this user: a socket in the user's private runtime folder (owned by the
    // user, mode 0700), on Windows a pipe name bound to the user. Empty when there is no such
    // folder; *why then says why.
    static QString defaultServerName(QString* why = nullptr);
    // The first argument after the program name that has the korvaneadmin scheme.
    static std::optional<QUrl> deepLinkFromArguments(const QStringList& arguments);

    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the channel and listens in one step, or hands this launch over to the console that
    // holds it. Without a usable channel the process runs as the console and says so.
    Role start(const QStringList& arguments);

    // Takes the channel for this process until it ends (or this object goes). False while
    // another console holds it; a claim left by a run that ended is taken over.
    bool claim();
    // Claims the channel and listens for links from later launches. False when another console
    // holds the channel or listens already, or when the socket cannot be bound.
    bool listen();
    bool isListening() const;
    // Sends link (none: a request to come to the front) to a running console, retrying until it
    // answers or timeoutMs has passed. True when it took the link.
    bool handOver(const std::optional<QUrl>& link, int timeoutMs = 2000);

    // How long start() waits for a running console to take a hand-over (2 s; tests shorten it).
    void setHandOverTimeout(int timeoutMs) { m_handOverTimeoutMs = timeoutMs; }
    // How long a connection may take to send its line before it is dropped (2 s).
    void setLineTimeout(int timeoutMs) { m_lineTimeoutMs = timeoutMs; }

    // Registers the korvaneadmin scheme for the user where the program does it itself (Windows:
    // HKCU\Software\Classes); elsewhere a .desktop file installed with the program does it.
    static void registerUrlScheme(const QString& executablePath);

signals:
    void deepLinkReceived(const QUrl& link);
    // A later launch without a link: the console should show its window.
    void activationRequested();

private:
    bool _bind();
    void _accept();
    void _read(QLocalSocket* socket);
    void _checkListening();

    QString m_serverName;
    std::unique_ptr<QLockFile> m_claim;
    QLocalServer* m_server = nullptr;
    QTimer* m_watch = nullptr;
    int m_open = 0; // connections that have not sent their line yet
    int m_handOverTimeoutMs = 2000;
    int m_lineTimeoutMs = 2000;
};

} // namespace korvane
