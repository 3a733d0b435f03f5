// Runs with a D-Bus address that leads nowhere: no secret store answers.

#include "tests/fixtures/auth_emulator/auth_emulator.h"
#include "auth_test_support.h"
#include "core/backend/supabase_client.h"
#include "core/platform/debug_console.h"

#include <QFile>
#include <QSettings>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

class NoSecretStoreTest : public QObject {
    Q_OBJECT

private slots:
    void sessionLivesInMemoryOnlyWithOneDebugLine()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("korvane-no-secret-store-test"));
        QCoreApplication::setApplicationName(QStringLiteral("korvane-no-secret-store-test"));
        AuthEmulator emu;
        QVERIFY(emu.listen());
        emu.addUser(QStringLiteral("admin@example.com"), QStringLiteral("correct-password"));
        DebugConsoleCapture console;

        auto store = std::make_shared<KeychainSessionStore>(QStringLiteral("Korvane Admin Test"));
        SupabaseClient client({emu.url().toString(), emu.anonKey(), store});
        QVERIFY(run(client.initialize(), 30000).value);
        auto out = run(
            client.signInWithPassword(QStringLiteral("admin@example.com"), QStringLiteral("correct-password")), 30000);
        QVERIFY(out.value && out.value->session);
        const QString key = client.storageKey();
        QVERIFY(waitUntil(
            [&] {
                auto r = run(store->read(key));
                return r.value && r.value->has_value();
            },
            30000));
        QVERIFY(store->isMemoryOnly());

        const QStringList lines = console.withPrefix(QStringLiteral("[Auth] No secret store is available ("));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(QStringLiteral("; the session is kept in memory only")));
        for (const QString& line : console.lines())
            QVERIFY(!line.contains(out.value->session->refreshToken) &&
                    !line.contains(out.value->session->accessToken));

        // Memory only: a later run (another store) finds nothing, and nothing went to a file.
        KeychainSessionStore later(QStringLiteral("Korvane Admin Test"));
        auto r = run(later.read(key), 30000);
        QVERIFY(r.value && !r.value->has_value());
        QVERIFY(!QFile::exists(QSettings().fileName()));
    }
};

QTEST_GUILESS_MAIN(NoSecretStoreTest)
#include "no_secret_store_test.moc"
