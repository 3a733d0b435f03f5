#include "tests/fixtures/auth_emulator/auth_emulator.h"
#include "auth_test_support.h"
#include "core/backend/supabase_client.h"
#include "core/platform/debug_console.h"

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

using namespace korvane;
using namespace korvane::test;

namespace {
const QString kEmail = QStringLiteral("admin@example.com");
const QString kPassword = QStringLiteral("correct-password");

std::optional<QByteArray> readKept(SessionStore& store, const QString& key)
{
    auto out = run(store.read(key));
    return out.value ? *out.value : std::nullopt;
}

// Files below folder that contain needle.
QStringList filesContaining(const QString& folder, const QByteArray& needle)
{
    QStringList hits;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.size() < 4 * 1024 * 1024 && f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            hits << f.fileName();
    }
    return hits;
}
} // namespace

class KeptSessionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthEmulator> emu;

    std::unique_ptr<SupabaseClient> makeClient(std::shared_ptr<SessionStore> store, ChangeRecorder** recorder = nullptr)
    {
        auto client =
            std::make_unique<SupabaseClient>(SupabaseClientOptions{emu->url().toString(), emu->anonKey(), store});
        if (recorder)
            *recorder = new ChangeRecorder(*client);
        auto init = run(client->initialize());
        if (init.error)
            qFatal("initialize failed: %s", qPrintable(errorText(init.error)));
        return client;
    }

    AuthSession signIn(SupabaseClient& client)
    {
        auto out = run(client.signInWithPassword(kEmail, kPassword));
        if (!out.value || !out.value->session)
            qFatal("sign-in failed: %s", qPrintable(errorText(out.error)));
        return *out.value->session;
    }

private slots:
    void init()
    {
        emu = std::make_unique<AuthEmulator>();
        QVERIFY(emu->listen());
        emu->addUser(kEmail, kPassword, QStringLiteral("Ada Admin"));
    }
    void cleanup() { emu.reset(); }

    // Two runs of the console: the second opens with the session the first kept in the
    // operating system's secret store, and a sign-out removes it there.
    void keptAcrossTwoClientLifetimesInTheSecretService()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a D-Bus session with an unlocked Secret Service (scripts/test.sh sets one up)");
        // A service name of its own keeps parallel tests apart; the fallback file would be named
        // after organisation and application.
        const QString service =
            QStringLiteral("Korvane Admin Test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCoreApplication::setOrganizationName(QStringLiteral("korvane-kept-session-test"));
        QCoreApplication::setApplicationName(service);
        DebugConsoleCapture console;

        QString key;
        AuthSession first;
        {
            auto store = std::make_shared<KeychainSessionStore>(service);
            auto client = makeClient(store);
            key = client->storageKey();
            first = signIn(*client);
            KeychainSessionStore probe(service);
            QVERIFY(waitUntil([&] { return readKept(probe, key).has_value(); }, 10000));
            QVERIFY2(!store->isMemoryOnly(), qPrintable(console.lines().join('\n')));
            QCOMPARE(AuthSession::fromStored(*readKept(probe, key)), first);
        }
        {
            auto store = std::make_shared<KeychainSessionStore>(service);
            ChangeRecorder* rec = nullptr;
            auto client = makeClient(store, &rec);
            std::unique_ptr<ChangeRecorder> owned(rec);
            QCOMPARE(client->currentSession(), first); // before initialise returned
            QVERIFY(rec->waitFor(AuthChangeEvent::InitialSession));
            QCOMPARE(rec->changes.first().session, first);

            QVERIFY(run(client->signOut()).value);
            KeychainSessionStore probe(service);
            QVERIFY(waitUntil([&] { return !readKept(probe, key).has_value(); }, 10000));
        }
        QVERIFY(console.withPrefix(QStringLiteral("[Auth] No secret store")).isEmpty());
        // Never QtKeychain's plaintext fallback.
        const QString fallback = QSettings(QCoreApplication::organizationName(), service).fileName();
        QVERIFY2(!QFile::exists(fallback), qPrintable(fallback));
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QCOMPARE(filesContaining(config + QStringLiteral("/korvane-kept-session-test"), first.refreshToken.toUtf8()),
                 QStringList());
        const QString keyrings =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/keyrings");
        QCOMPARE(filesContaining(keyrings, first.refreshToken.toUtf8()), QStringList());
    }

    void expiredKeptSessionIsRefreshedOrDroppedAfterInitialize_data()
    {
        QTest::addColumn<bool>("serviceStillKnowsIt");
        QTest::newRow("refreshed") << true;
        QTest::newRow("dropped") << false;
    }
    void expiredKeptSessionIsRefreshedOrDroppedAfterInitialize()
    {
        QFETCH(bool, serviceStillKnowsIt);
        auto earlier = std::make_shared<MemorySessionStore>();
        auto firstClient = makeClient(earlier);
        AuthSession kept = signIn(*firstClient);
        if (!serviceStillKnowsIt)
            QVERIFY(run(firstClient->signOut()).value);
        firstClient.reset();
        kept.expiresAt = QDateTime::currentSecsSinceEpoch() - 60;
        auto store = std::make_shared<MemorySessionStore>();
        const QString key = SupabaseClient::storageKeyFor(emu->url());
        store->set(key, kept.toStored());

        ChangeRecorder* rec = nullptr;
        auto client = makeClient(store, &rec);
        std::unique_ptr<ChangeRecorder> owned(rec);
        // Initialise does not wait for the refresh: the kept session is current and announced.
        QCOMPARE(client->currentSession(), kept);
        QVERIFY(rec->waitFor(AuthChangeEvent::InitialSession));
        QCOMPARE(rec->changes.first().session, kept);
        if (serviceStillKnowsIt) {
            QVERIFY(rec->waitFor(AuthChangeEvent::TokenRefreshed));
            QVERIFY(client->currentSession()->expiresAt > QDateTime::currentSecsSinceEpoch());
            QVERIFY(waitUntil([&] { return AuthSession::fromStored(store->value(key)) == *client->currentSession(); }));
        } else {
            QVERIFY(rec->waitFor(AuthChangeEvent::SignedOut));
            QVERIFY(!client->currentSession());
            QVERIFY(waitUntil([&] { return !store->contains(key); }));
        }
    }

    // A kept value that no longer parses is discarded: no session, a debug line without the value.
    void keptSessionThatDoesNotParse_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("garbage") << QByteArray("\x00\xff\xfe garbage secret-ish", 22);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("future version") << QByteArray(
            "{\"v\":2,\"access_token\":\"a\",\"refresh_token\":\"r\",\"expires_at\":1,"
            "\"user\":{\"id\":\"u\"}}");
        QTest::newRow("no refresh token")
            << QByteArray("{\"v\":1,\"access_token\":\"a\",\"expires_at\":1,\"user\":{\"id\":\"u\"}}");
        QTest::newRow("user without id") << QByteArray("{\"v\":1,\"access_token\":\"a\",\"refresh_token\":\"r\","
                                                       "\"expires_at\":1,\"user\":{}}");
        QTest::newRow("wrong types") << QByteArray(
            "{\"v\":1,\"access_token\":7,\"refresh_token\":[],\"expires_at\":\"x\","
            "\"user\":\"u\"}");
        QTest::newRow("huge") << QByteArray(256 * 1024, '{');
    }
    void keptSessionThatDoesNotParse()
    {
        QFETCH(QByteArray, stored);
        auto store = std::make_shared<MemorySessionStore>();
        const QString key = SupabaseClient::storageKeyFor(emu->url());
        store->set(key, stored);
        DebugConsoleCapture console;
        ChangeRecorder* rec = nullptr;
        auto client = makeClient(store, &rec);
        std::unique_ptr<ChangeRecorder> owned(rec);
        QVERIFY(!client->currentSession());
        QVERIFY(rec->waitFor(AuthChangeEvent::InitialSession));
        QVERIFY(!rec->changes.first().session);
        QVERIFY(waitUntil([&] { return !store->contains(key); }));
        QCOMPARE(console.lines(),
                 QStringList{QStringLiteral("[Auth] The kept session could not be read and was discarded")});
        // And the client works on.
        QVERIFY(signIn(*client).user.email == kEmail);
    }
};

QTEST_GUILESS_MAIN(KeptSessionTest)
#include "kept_session_test.moc"
