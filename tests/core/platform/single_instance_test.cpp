#include "core/platform/debug_console.h"
#include "core/platform/single_instance.h"
#include "tests/core/backend/auth_test_support.h"
#include "tests/fixtures/auth_emulator/auth_emulator.h"
#include "tests/support/test_env.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

using namespace korvane;
using namespace korvane::test;

class SingleInstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int serial = 0;
    QString serverName() { return dir.filePath(QStringLiteral("console-%1.sock").arg(++serial)); }

    // Runs the probe (a real second launch) while this process's event loop keeps serving.
    // handOverMs > 0 sets the probe's hand-over time-out; its output goes to *output.
    int runProbe(const QStringList& args, int handOverMs = 0,
                 QProcessEnvironment env = QProcessEnvironment::systemEnvironment(), QByteArray* output = nullptr)
    {
        QProcess probe;
        if (handOverMs > 0)
            env.insert(QStringLiteral("KORVANE_PROBE_HAND_OVER_MS"), QString::number(handOverMs));
        probe.setProcessEnvironment(env);
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(KORVANE_PROBE_PATH), args);
        if (!probe.waitForStarted(korvane::test::waitMs(5000)))
            return -1;
        if (!waitUntil([&] { return probe.state() == QProcess::NotRunning; }, 60000))
            return -2;
        if (output)
            *output = probe.readAll();
        return probe.exitCode();
    }

    // A console probe on name (its auth client at backend, nothing there by default); returns once it
    // says it listens.
    bool startConsole(QProcess& console, QByteArray& said, const QString& name,
                      QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                      const QString& backend = QStringLiteral("http://127.0.0.1:9"),
                      const QString& anonKey = QStringLiteral("key"))
    {
        connect(&console, &QProcess::readyReadStandardOutput, this, [&] { said += console.readAllStandardOutput(); });
        console.setProcessEnvironment(env);
        console.start(QStringLiteral(KORVANE_PROBE_PATH), {QStringLiteral("--console"), name, backend, anonKey});
        return waitUntil([&] { return said.contains("console\n"); }, 20000) && said.contains("listening\n");
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void secondLaunchHandsTheLinkOverAndExits()
    {
        const QString name = serverName();
        SingleInstance running(name);
        QCOMPARE(running.start({QStringLiteral("korvane-admin")}), SingleInstance::Role::Console);
        QVERIFY(running.isListening());
        QSignalSpy received(&running, &SingleInstance::deepLinkReceived);

        const QString link = QStringLiteral("korvaneadmin://login-callback?code=3f1c2a9e-0000-4000-8000-00000000abcd");
        QCOMPARE(runProbe({name, link}), 0);
        QVERIFY(received.count() == 1 || received.wait(korvane::test::waitMs(2000)));
        QCOMPARE(received.first().first().toUrl(), QUrl(link));
    }

    // The first console and later launches, all real processes: a plain second launch raises the
    // first console's window and ends; the Google sign-in the first one starts afterwards is
    // completed by the callback launch the browser makes.
    void laterLaunchesHandOverToTheFirstConsole()
    {
        AuthEmulator emulator;
        QVERIFY(emulator.listen());
        const QString name = serverName();
        QByteArray said; // before the console: a console still running when a check fails is read once more as it goes
        QProcess console;
        QVERIFY2(startConsole(console, said, name, QProcessEnvironment::systemEnvironment(), emulator.url().toString(),
                              emulator.anonKey()),
                 said.constData());
        auto saw = [&](const QByteArray& line) { return waitUntil([&] { return said.contains(line); }, 10000); };

        QCOMPARE(runProbe({name}), 0);
        QVERIFY2(saw("raised\n"), said.constData());

        console.write("google\n");
        QVERIFY2(saw("opened "), said.constData());
        QVERIFY(saw("\n"));
        const qsizetype from = said.indexOf("opened ") + 7;
        const QUrl authorize = QUrl::fromEncoded(said.mid(from, said.indexOf('\n', from) - from));
        const auto visit = rawRequest("GET", authorize); // the browser
        QCOMPARE(visit.status, 302);
        QCOMPARE(runProbe({name, QString::fromUtf8(visit.location)}), 0);
        QVERIFY2(saw("signed in google.admin@example.com\n"), said.constData());
        QVERIFY(!said.contains("ignored link"));
        QCOMPARE(console.state(), QProcess::Running); // the later launches did not disturb it

        console.closeWriteChannel();
        QVERIFY(waitUntil([&] { return console.state() == QProcess::NotRunning; }, 10000));
    }

    // Any local program can launch the console with a callback link. A forged one during a Google
    // sign-in does not end it: the service refuses the code, the console keeps waiting, a second
    // click opens the same flow again, and the browser's genuine callback launch signs in.
    void forgedCallbackLaunchDoesNotEndTheSignIn()
    {
        AuthEmulator emulator;
        QVERIFY(emulator.listen());
        const QString name = serverName();
        QByteArray said; // before the console: a console still running when a check fails is read once more as it goes
        QProcess console;
        QVERIFY2(startConsole(console, said, name, QProcessEnvironment::systemEnvironment(), emulator.url().toString(),
                              emulator.anonKey()),
                 said.constData());
        auto saw = [&](const QByteArray& line) { return waitUntil([&] { return said.contains(line); }, 10000); };
        const auto openedPages = [&] {
            QList<QByteArray> pages;
            for (const QByteArray& line : said.split('\n'))
                if (line.startsWith("opened "))
                    pages << line.mid(7);
            return pages;
        };

        console.write("google\n");
        QVERIFY2(waitUntil([&] { return openedPages().size() == 1; }, 10000), said.constData());
        QCOMPARE(
            runProbe({name, QStringLiteral("korvaneadmin://login-callback?code=3f1c2a9e-0000-4000-8000-00000000abcd")}),
            0);
        QVERIFY(waitUntil([&] { return emulator.requestCount(QStringLiteral("/token")) == 1; }, 10000));
        console.write("google\n"); // nothing seemed to happen: the operator clicks again
        QVERIFY2(waitUntil([&] { return openedPages().size() == 2; }, 10000), said.constData());
        QCOMPARE(openedPages().at(1), openedPages().at(0));

        const auto visit = rawRequest("GET", QUrl::fromEncoded(openedPages().at(0))); // the browser
        QCOMPARE(visit.status, 302);
        QCOMPARE(runProbe({name, QString::fromUtf8(visit.location)}), 0);
        QVERIFY2(saw("signed in google.admin@example.com\n"), said.constData());
        QVERIFY2(!said.contains("sign-in failed") && !said.contains("ignored link"), said.constData());

        console.closeWriteChannel();
        QVERIFY(waitUntil([&] { return console.state() == QProcess::NotRunning; }, 10000));
    }

    // A console claims the channel before its first frame and listens after it: a launch in
    // between waits for the listener instead of giving up or running as a second console.
    void laterLaunchWaitsForAClaimedConsoleToListen()
    {
        const QString name = serverName();
        SingleInstance starting(name);
        QVERIFY(starting.claim());
        QVERIFY(!starting.isListening());
        QSignalSpy received(&starting, &SingleInstance::deepLinkReceived);
        QProcess later;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANE_PROBE_HAND_OVER_MS"), QStringLiteral("20000"));
        later.setProcessEnvironment(env);
        const QString link = QStringLiteral("korvaneadmin://login-callback?code=late");
        later.start(QStringLiteral(KORVANE_PROBE_PATH), {name, link});
        QVERIFY(later.waitForStarted(korvane::test::waitMs(5000)));
        QTest::qWait(300); // the later launch is trying a name nobody listens on yet
        QCOMPARE(later.state(), QProcess::Running);
        QVERIFY(starting.listen());
        QVERIFY(waitUntil([&] { return later.state() == QProcess::NotRunning; }, 20000));
        QCOMPARE(later.exitCode(), 0); // handed over, not run as a console
        QVERIFY(received.count() == 1 || received.wait(korvane::test::waitMs(2000)));
        QCOMPARE(received.first().first().toUrl(), QUrl(link));
    }

    // A console that was killed leaves its claim and its socket behind; the next launch takes
    // both over and runs as the console.
    void aKilledConsolesClaimIsTakenOver()
    {
        const QString name = serverName();
        QByteArray said; // before the console: a console still running when a check fails is read once more as it goes
        QProcess console;
        QVERIFY2(startConsole(console, said, name), said.constData());
        SingleInstance meanwhile(name);
        QVERIFY(!meanwhile.claim());
        console.kill();
        QVERIFY(console.waitForFinished(korvane::test::waitMs(10000)));
        QVERIFY(QFile::exists(name + QStringLiteral(".lock")));
        QCOMPARE(runProbe({name}), 3);
        QVERIFY(meanwhile.listen());
    }

    // A console that holds the channel but does not answer (busy, or hung) is still the console:
    // a later launch says so and ends rather than running beside it.
    void laterLaunchEndsWhenTheConsoleDoesNotAnswer_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("plain") << "";
        QTest::newRow("with a link") << "korvaneadmin://login-callback?code=abc";
    }
    void laterLaunchEndsWhenTheConsoleDoesNotAnswer()
    {
        QFETCH(QString, link);
        const QString name = serverName();
        QLocalServer hung; // accepts and never reads
        hung.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY(hung.listen(name));
        QStringList args{name};
        if (!link.isEmpty())
            args << link;
        QByteArray output;
        // The product's 2 s, shortened: nothing answers anyway.
        QCOMPARE(runProbe(args, 200, QProcessEnvironment::systemEnvironment(), &output), 5);
        QVERIFY2(output.contains("[Auth] The running console did not take this launch's request"), output.constData());
        QVERIFY(hung.isListening());
        QLocalSocket check; // the name still leads to this server
        check.connectToServer(name);
        QVERIFY(check.waitForConnected(korvane::test::waitMs(2000)));
    }

    void launchWithoutARunningConsoleRunsItself()
    {
        const QString name = serverName();
        QCOMPARE(runProbe({name, QStringLiteral("korvaneadmin://login-callback?code=abc")}), 3);
        QCOMPARE(runProbe({name}), 3);
    }

    void aSecondListenerIsRefusedAndAStaleSocketIsReplaced()
    {
        const QString name = serverName();
        {
            SingleInstance first(name);
            QVERIFY(first.listen());
            SingleInstance second(name);
            QVERIFY(!second.listen());
        }
        // A crashed run leaves its socket file behind.
        QFile stale(name);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance next(name);
        QVERIFY(next.listen());
    }

    void overlongOrSilentSendersAreDropped()
    {
        const QString name = serverName();
        SingleInstance running(name);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::deepLinkReceived);
        DebugConsoleCapture console;
        QLocalSocket sender;
        sender.connectToServer(name);
        QVERIFY(sender.waitForConnected(korvane::test::waitMs(2000)));
        sender.write(QByteArray(8192, 'k'));
        QVERIFY(waitUntil([&] { return sender.state() == QLocalSocket::UnconnectedState; }, 3000));
        QCOMPARE(received.count(), 0);
        QVERIFY(console.contains(QStringLiteral("[Auth] Ignored an over-long message from another launch")));
    }

    // With no private runtime folder, the console never falls back to a name anybody could make
    // in the shared temporary folder: a socket and claim planted under such a name neither end
    // this launch nor receive its link; the console runs and says later launches cannot reach it.
    void aSquattedSharedNameNeitherEndsTheConsoleNorGetsItsLink()
    {
        QTemporaryDir shared; // stands for the machine's temporary folder
        QVERIFY(shared.isValid());
        // XDG_RUNTIME_DIR names a file, and so does Qt's own fallback, runtime-<user>.
        const QString userName = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
        for (const QString& file : {QStringLiteral("xdg"), QStringLiteral("runtime-") + userName}) {
            QFile f(shared.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QByteArray user = "squatted-user";
        const QString planted = shared.filePath(
            QStringLiteral("korvaneadmin-") +
            QString::fromLatin1(QCryptographicHash::hash(user, QCryptographicHash::Sha256).toHex().left(16)));
        QLocalServer squatter;
        QVERIFY(squatter.listen(planted));
        QLockFile claim(planted + QStringLiteral(".lock"));
        QVERIFY(claim.tryLock(0));
        int connections = 0;
        connect(&squatter, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket* socket = squatter.nextPendingConnection()) {
                ++connections;
                socket->write("ok\n");
                socket->flush();
            }
        });

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), shared.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), shared.filePath(QStringLiteral("xdg")));
        env.insert(QStringLiteral("USER"), QString::fromLatin1(user));
        QByteArray output;
        QCOMPARE(runProbe({QStringLiteral("-"), QStringLiteral("korvaneadmin://login-callback?code=secret")}, 0, env,
                          &output),
                 3); // runs as the console
        QVERIFY2(output.contains("[Auth] Later launches cannot reach this console: "), output.constData());
        drainEvents();
        QCOMPARE(connections, 0);
    }

    // Connections that never send their line cannot close the channel by using up the console's
    // file handles (Qt closes a server whose accept fails): past a few they are closed at once,
    // and those left are dropped after a while. A later launch's link still arrives.
    void aBurstOfSilentConnectionsDoesNotCloseTheChannel()
    {
        const QString name = serverName();
        QByteArray said; // before the console: a console still running when a check fails is read once more as it goes
        QProcess console;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANE_PROBE_SPARE_FILES"), QStringLiteral("64"));
        QVERIFY2(startConsole(console, said, name, env), said.constData());

        std::vector<std::unique_ptr<QLocalSocket>> burst;
        for (int i = 0; i < 300; ++i) {
            auto socket = std::make_unique<QLocalSocket>();
            socket->connectToServer(name);
            socket->waitForConnected(1000);
            burst.push_back(std::move(socket));
        }
        drainEvents();
        const QString link = QStringLiteral("korvaneadmin://login-callback?code=after-the-burst");
        QCOMPARE(runProbe({name, link}, 30000), 0);
        QVERIFY2(waitUntil([&] { return said.contains("link " + link.toLatin1() + "\n"); }, 30000), said.constData());
        QCOMPARE(console.state(), QProcess::Running);
        console.closeWriteChannel();
        QVERIFY(waitUntil([&] { return console.state() == QProcess::NotRunning; }, 30000));
    }

    void linkFromArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("link");
        QTest::newRow("none") << QStringList{"korvane-admin"} << "";
        QTest::newRow("callback") << QStringList{"korvane-admin", "korvaneadmin://login-callback?code=x"}
                                  << "korvaneadmin://login-callback?code=x";
        QTest::newRow("after other arguments")
            << QStringList{"korvane-admin", "--flag", "KorvaneAdmin://login-callback"}
            << "KorvaneAdmin://login-callback";
        QTest::newRow("program name only looks like one") << QStringList{"korvaneadmin://x"} << "";
        QTest::newRow("other schemes") << QStringList{"korvane-admin", "https://example.com"} << "";
    }
    void linkFromArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, link);
        const auto found = SingleInstance::deepLinkFromArguments(args);
        QCOMPARE(found.has_value(), !link.isEmpty());
        if (found)
            QCOMPARE(found->toString(), QUrl(link).toString());
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
