// Without a D-Bus session bus to reach (no address, no per-user bus socket, no X display to start
// one from) the session store is memory-only from its first operation, and libsecret is never
// loaded. A per-user bus socket alone is enough for the store to try the Secret Service.

#include "auth_test_support.h"
#include "core/platform/debug_console.h"
#include "core/platform/session_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

bool libsecretLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libsecret");
}

} // namespace

class NoSessionBusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void storeIsMemoryOnlyWithoutLoadingLibsecret()
    {
        QVERIFY(!libsecretLoaded());
        DebugConsoleCapture console;
        KeychainSessionStore store(QStringLiteral("Korvane Admin No Bus Test"));
        auto missing = run(store.read(QStringLiteral("sb-127-auth-token")));
        QVERIFY(missing.value && !missing.value->has_value());
        QVERIFY(store.isMemoryOnly());
        QCOMPARE(console.withPrefix(QStringLiteral("[Auth] No secret store")),
                 QStringList{QStringLiteral("[Auth] No secret store is available (no D-Bus session bus); the session "
                                            "is kept in memory only")});

        // Still a working store for the run.
        QVERIFY(run(store.write(QStringLiteral("sb-127-auth-token"), "kept")).finished);
        auto kept = run(store.read(QStringLiteral("sb-127-auth-token")));
        QVERIFY(kept.value && kept.value->has_value());
        QCOMPARE(**kept.value, QByteArray("kept"));
        QVERIFY(run(store.remove(QStringLiteral("sb-127-auth-token"))).finished);
        auto removed = run(store.read(QStringLiteral("sb-127-auth-token")));
        QVERIFY(removed.value && !removed.value->has_value());

        QCOMPARE(console.withPrefix(QStringLiteral("[Auth] No secret store")).size(), 1);
        QVERIFY(!libsecretLoaded());
    }

    void perUserBusSocketIsTried()
    {
        // Not a bus, but where one would be: the store asks the Secret Service and fails there.
        QFile bus(m_runtime.filePath(QStringLiteral("bus")));
        QVERIFY(bus.open(QIODevice::WriteOnly));
        bus.close();
        DebugConsoleCapture console;
        KeychainSessionStore store(QStringLiteral("Korvane Admin No Bus Test"));
        auto missing = run(store.read(QStringLiteral("sb-127-auth-token")), 30000);
        QVERIFY(missing.value && !missing.value->has_value());
        const QStringList lines = console.withPrefix(QStringLiteral("[Auth] No secret store"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(!lines.first().contains(QStringLiteral("(no D-Bus session bus)")), qPrintable(lines.first()));
    }

private:
    QTemporaryDir m_runtime;
};

QTEST_GUILESS_MAIN(NoSessionBusTest)
#include "no_session_bus_test.moc"
